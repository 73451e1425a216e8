# Capture, exposure and gain of the device API against the simulated camera.
qx_add_gtest(camera_capture_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QXDeviceCaptureTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceExposureTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
