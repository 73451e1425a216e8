qx_add_fuzzer(gnss_hal_ssf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SsfFuzz.cpp LIBS gnsshal)
qx_add_fuzzer(gnss_hal_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplyFuzz.cpp LIBS gnsshal)
