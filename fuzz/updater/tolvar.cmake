qx_add_fuzzer(updater_tolvar_ibin SOURCES ${CMAKE_CURRENT_LIST_DIR}/tolvar_ibin.cpp LIBS qxupdater)
qx_add_fuzzer(updater_tolvar_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tolvar_backup.cpp
              LIBS qxupdater)
