# NMEA encoder.
qx_add_gtest(gnss_gnm_nmea_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NmeaTest.cpp
  LIBS gnm)
