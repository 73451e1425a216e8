# The device's registers, commands, stream intent and flash-stored data against the simulated
# camera through the real transport.
qx_add_gtest(camera_qxreg_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QXDeviceRegistersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceStatusControlsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceFlashDataTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
# Has its own Words, another type than the registers test's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/QXDeviceFlashDataTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
