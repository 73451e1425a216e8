qx_add_benchmark(gnss_portico_fsm_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FsmBench.cpp LIBS portico)
