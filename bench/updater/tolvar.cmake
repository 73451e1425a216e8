qx_add_benchmark(updater_tolvar_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TolvarUpdateBench.cpp
  LIBS qxupdater qxsim_camera)
