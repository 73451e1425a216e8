qx_add_gtest(camera_calib_block_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibBlockTest.cpp LIBS qxcamera)
qx_add_gtest(camera_calib_conversion_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibConversionTest.cpp LIBS qxcamera)
qx_add_gtest(camera_calib_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibFilesTest.cpp LIBS qxcamera)
qx_add_gtest(camera_calib_validation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibValidationTest.cpp LIBS qxcamera)
