qx_add_fuzzer(gnss_dbgmgr_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/DbgMgrFuzz.cpp LIBS gnsshal)
