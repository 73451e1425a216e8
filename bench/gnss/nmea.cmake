qx_add_benchmark(gnss_nmea_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/NmeaBench.cpp LIBS gnm)
