# Geofence geometry: distances against GeographicLib's GeodSolve, area tests and area events.
qx_add_gtest(gnss_gnm_geofence_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceGeometryTest.cpp
  LIBS gnm qxtest_support)
