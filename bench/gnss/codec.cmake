# Zx codec rates on the navigation reports against the serial line rate.
qx_add_benchmark(gnss_codec_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcCodecBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/gnss/hal/PlcRecordGen.cpp
  LIBS gnsshal)
target_include_directories(gnss_codec_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
