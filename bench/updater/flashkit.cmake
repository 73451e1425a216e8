qx_add_benchmark(updater_flashkit_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashkitBench.cpp
  LIBS qxupdater updater_fixtures qxsim_camera)
