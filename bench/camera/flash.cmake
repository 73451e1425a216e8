qx_add_benchmark(camera_flash_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashBench.cpp
  LIBS qxsim_camera qxcamera)
