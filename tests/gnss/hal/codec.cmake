# Zx codec and message catalogue.
qx_add_gtest(gnss_codec_field_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcFieldTest.cpp
  LIBS gnsshal)
qx_add_gtest(gnss_codec_frame_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcFrameTest.cpp
  LIBS gnsshal)
qx_add_gtest(gnss_codec_catalogue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlcCatalogueTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlcRecordGen.cpp
  LIBS gnsshal)
target_include_directories(gnss_codec_catalogue_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
