qx_add_benchmark(updater_fw_isp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/IspUploadBench.cpp
  LIBS qxupdater qxsim_camera)
