qx_add_fuzzer(updater_hex_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/hex_loader.cpp LIBS qxupdater)
