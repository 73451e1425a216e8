qx_add_benchmark(frame_ring_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrameRingBench.cpp LIBS qxcamera)
