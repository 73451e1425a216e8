qx_add_benchmark(hub_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/HubctlBench.cpp LIBS hubctlcore)
