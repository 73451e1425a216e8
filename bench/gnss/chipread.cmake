# Reader reassembly rate and pty-to-ring latency; the latency needs the simulated chip.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_hal_chipread_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipReadBench.cpp
    LIBS gnsshal gnss_chip_sim)
  target_include_directories(gnss_hal_chipread_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
endif()
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_hal_download_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadBench.cpp
    LIBS gnsshal gnss_chip_sim)
endif()
