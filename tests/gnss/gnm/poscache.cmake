# Position cache files, in a private mount namespace ("/var/log/gnss" on a tmpfs).
qx_add_gtest(gnss_gnm_poscache_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PosCacheFilesTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
# Position cache service: checks, registration, removal and record requests, notifications.
qx_add_gtest(gnss_gnm_poscache_service_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PosCacheServiceTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
