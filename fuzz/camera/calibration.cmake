qx_add_fuzzer(camera_calib_block_mem SOURCES ${CMAKE_CURRENT_LIST_DIR}/calib_block_mem.cpp LIBS qxcamera)
qx_add_fuzzer(camera_calib_block_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/calib_block_file.cpp LIBS qxcamera)
qx_add_fuzzer(camera_calib_validation SOURCES ${CMAKE_CURRENT_LIST_DIR}/calib_validation.cpp LIBS qxcamera)
