qx_add_benchmark(gnss_cbrp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpBench.cpp LIBS lsim gnm)
