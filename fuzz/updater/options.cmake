qx_add_fuzzer(updater_flashkit_options SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_fuzz.cpp
              LIBS qxupdater)
