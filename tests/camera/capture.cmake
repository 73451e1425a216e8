# Capture, exposure and gain of the device API against the simulated camera.
qx_add_gtest(camera_capture_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QXDeviceCaptureTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXDeviceExposureTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)

# The capture example: built with the tests, never installed, run by its end-to-end test.
add_executable(camera_capture_example ${CMAKE_CURRENT_LIST_DIR}/examples/CaptureExample.cpp)
target_link_libraries(camera_capture_example PRIVATE qxsim_camera qxcamera Threads::Threads)
qx_add_gtest(camera_capture_e2e_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureExampleE2eTest.cpp)
target_compile_definitions(camera_capture_e2e_test PRIVATE
  CAPTURE_EXAMPLE="$<TARGET_FILE:camera_capture_example>")
add_dependencies(camera_capture_e2e_test camera_capture_example)
