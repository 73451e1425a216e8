qx_add_gtest(camera_logging_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/QXLoggingTest.cpp LIBS qxcamera qxtest_support)
qx_add_gtest(camera_frame_ring_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataBufferTest.cpp LIBS qxcamera qxtest_support)
qx_add_gtest(camera_frame_check_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DinghyTest.cpp LIBS qxcamera qxtest_support)
