# The real locatord against gpsd, fed the same epochs, in one run: latency, CPU and context
# switches per epoch and per delivered report. Needs root (the daemon tests' namespace) and gpsd.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_daemon_vs_gpsd_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DaemonVsGpsdBench.cpp
    LIBS gnsshal gnss_chip_sim qxtest_support util)
  target_include_directories(gnss_daemon_vs_gpsd_bench
    PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal ${CMAKE_SOURCE_DIR}/tests/gnss/server)
  target_compile_definitions(gnss_daemon_vs_gpsd_bench PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
  add_dependencies(gnss_daemon_vs_gpsd_bench locatord)
endif()
