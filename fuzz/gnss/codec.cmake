# Zx codec: decoder on arbitrary bytes, and encode-then-decode round trips. The codec sources
# are compiled into each target, so that libFuzzer sees the coverage of the codec itself.
file(GLOB QX_FUZZ_CODEC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/gnss/hal/plc*.cpp)
qx_add_fuzzer(gnss_codec_decode
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plc_decode_fuzz.cpp ${QX_FUZZ_CODEC_SOURCES})
target_include_directories(gnss_codec_decode PRIVATE ${CMAKE_SOURCE_DIR}/gnss/hal)
qx_add_fuzzer(gnss_codec_roundtrip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plc_roundtrip_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/tests/gnss/hal/PlcRecordGen.cpp ${QX_FUZZ_CODEC_SOURCES})
target_include_directories(gnss_codec_roundtrip
  PRIVATE ${CMAKE_SOURCE_DIR}/gnss/hal ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
