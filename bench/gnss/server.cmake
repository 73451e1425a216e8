# Fix delivery through the client server to ten reading clients and one stalled client, against
# plain sends of the same frames.
qx_add_benchmark(gnss_server_fix_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerFixBench.cpp
  LIBS gnssserver)
