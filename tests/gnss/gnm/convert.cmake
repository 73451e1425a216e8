# GNM conversion utilities and navigation records.
qx_add_gtest(gnss_gnm_convert_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_records_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordsTest.cpp
  LIBS gnm qxtest_support)
