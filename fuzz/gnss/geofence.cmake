# Geofence geometry on arbitrary areas and positions.
qx_add_fuzzer(gnss_gnm_geofence_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceGeometryFuzz.cpp
  LIBS gnm)
# ADD_FENCE payloads through the server's copy and GNM's checks; class F and P reports with live
# sessions (the cache files in the private mount namespace of the GNSS tests).
qx_add_fuzzer(gnss_gnm_geofence_cache_reports_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceCacheReportsFuzz.cpp
  LIBS gnssserver gnm gnss_sandbox)
