# Zx codec rates on the navigation reports against the serial line rate.
qx_add_benchmark(gnss_codec_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcCodecBench.cpp
  LIBS gnss_plc_record_gen gnsshal)
