# Geofence geometry on arbitrary areas and positions.
qx_add_fuzzer(gnss_gnm_geofence_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceGeometryFuzz.cpp
  LIBS gnm)
