# Geofence geometry: distances against GeographicLib's GeodSolve, area tests and area events.
qx_add_gtest(gnss_gnm_geofence_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceGeometryTest.cpp
  LIBS gnm qxtest_support)
# Geofence service: checks, registration, update, removal and the chip's reports.
qx_add_gtest(gnss_gnm_geofence_service_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceServiceTest.cpp
  LIBS gnm qxtest_support)
