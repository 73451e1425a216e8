# Zx codec and message catalogue.
# Random catalogue records, for this suite, the codec benchmark and the round-trip fuzzer.
add_library(gnss_plc_record_gen OBJECT ${CMAKE_CURRENT_LIST_DIR}/PlcRecordGen.cpp)
target_include_directories(gnss_plc_record_gen PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gnss_plc_record_gen PUBLIC gnsshal)
qx_add_gtest(gnss_codec_field_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcFieldTest.cpp
  LIBS gnsshal)
qx_add_gtest(gnss_codec_frame_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcFrameTest.cpp
  LIBS gnsshal)
qx_add_gtest(gnss_codec_catalogue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcCatalogueTest.cpp
  LIBS gnss_plc_record_gen gnsshal)
