# Runs on the simulated camera, which is built with the tests.
if(TARGET qxsim_camera)
  qx_add_benchmark(camera_capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureBench.cpp
    LIBS qxsim_camera qxcamera)
endif()
