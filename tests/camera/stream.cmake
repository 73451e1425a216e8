qx_add_gtest(camera_stream_grabber_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrameGrabberTest.cpp
  LIBS qxcamera)
qx_add_gtest(camera_stream_enum_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceMgrTest.cpp
  LIBS qxsim_camera qxcamera)
qx_add_gtest(camera_stream_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StreamingTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
