# Position cache files, in a private mount namespace ("/var/log/gnss" on a tmpfs).
qx_add_gtest(gnss_gnm_poscache_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PosCacheFilesTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
