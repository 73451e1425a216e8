# Zx codec: decoder on arbitrary bytes, and encode-then-decode round trips. The libraries are
# instrumented too, so libFuzzer sees the coverage of the codec itself.
qx_add_fuzzer(gnss_codec_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/plc_decode_fuzz.cpp LIBS gnsshal)
qx_add_fuzzer(gnss_codec_roundtrip SOURCES ${CMAKE_CURRENT_LIST_DIR}/plc_roundtrip_fuzz.cpp
  LIBS gnss_plc_record_gen gnsshal)
