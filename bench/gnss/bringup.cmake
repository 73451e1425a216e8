# Whole chip bring-up time against the line time of the bytes exchanged; needs the simulated chip.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_bringup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/BringUpBench.cpp
    LIBS gnsshal gnss_chip_sim)
  target_include_directories(gnss_bringup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
endif()
