qx_add_benchmark(gnss_gnm_routing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmRoutingBench.cpp LIBS gnm)
# Acknowledged round trip over the chip link against the line time of its two frames; needs the
# simulated chip.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_gnm_ack_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmAckBench.cpp
    LIBS gnm gnsshal gnss_chip_sim)
  target_include_directories(gnss_gnm_ack_bench
    PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal ${CMAKE_SOURCE_DIR}/tests/gnss/gnm)
endif()
# A synchronous Gnm_* call against a bare post-and-semaphore round trip, same run.
qx_add_benchmark(gnss_gnm_synccall_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmSyncCallBench.cpp
  LIBS gnm)
