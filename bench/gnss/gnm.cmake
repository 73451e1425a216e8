qx_add_benchmark(gnss_gnm_routing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmRoutingBench.cpp LIBS gnm)
