qx_add_fuzzer(dinghy_checkup SOURCES ${CMAKE_CURRENT_LIST_DIR}/dinghy_checkup.cpp LIBS qxcamera)
