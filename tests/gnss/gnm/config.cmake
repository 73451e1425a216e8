# GNM configuration: chip and debug configuration messages, record updates with their files and
# LSIM records, and the configuration at chip start with the real chip link.
qx_add_gtest(gnss_gnm_chipcfg_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipCfgTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_cfgrecords_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigRecordsTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_cfgupdate_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigUpdateTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_gnm_cfgbringup_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigBringUpTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_gnm_cfgbringup_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
