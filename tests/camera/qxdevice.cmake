# The device API: construction, stream configuration, depth-processing and imaging controls,
# against the simulated camera through the real transport.
qx_add_gtest(camera_qxdev_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QXDeviceCoreTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceStreamConfigTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceDepthControlsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceImagingControlsTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
