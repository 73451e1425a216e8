# GNSS manager: state machine routing, timers, chip traffic, configuration files, module start-up
# and the locatord daemon.
qx_add_gtest(gnss_gnm_routing_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutingTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_timers_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimersTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_zxsend_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ZxSendTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_rxdata_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RxDataTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_cfgfile_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CfgFileTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_gnm_chiplink_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipLinkTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
target_include_directories(gnss_gnm_chiplink_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
qx_add_gtest(gnss_gnm_init_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnsInitTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support)
target_include_directories(gnss_gnm_init_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
qx_add_gtest(gnss_locatord_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DaemonTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LocatordStopTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_locatord_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal
  ${CMAKE_CURRENT_LIST_DIR}/../server)
target_compile_definitions(gnss_locatord_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_test locatord)
# Triggered services refused by the real LSIM: the client is served locally.
qx_add_gtest(gnss_locatord_triggered_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TriggeredDaemonTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_locatord_triggered_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../hal ${CMAKE_CURRENT_LIST_DIR}/../server)
target_compile_definitions(gnss_locatord_triggered_test PRIVATE
  LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_triggered_test locatord)
# Chip bring-up to Idle, failed starts, fatal statuses and the test mode, with the real chip link.
qx_add_gtest(gnss_gnm_bringup_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BringUpTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_gnm_bringup_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
qx_add_gtest(gnss_gnm_testmode_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestModeTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_locatord_bringup_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordBringUpTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
target_include_directories(gnss_locatord_bringup_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal
  ${CMAKE_CURRENT_LIST_DIR}/../server)
target_compile_definitions(gnss_locatord_bringup_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_bringup_test locatord)
qx_add_gtest(gnss_gnm_nvdir_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NvDirTest.cpp
  LIBS gnm qxtest_support)
# Clock calibration between a scripted LSIM module, GNM and the simulated chip on the real link.
qx_add_gtest(gnss_gnm_clockcalib_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClockCalibTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_gnm_clockcalib_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
# The test log of the real locatord: a client's periodic fix and a position-cache session.
qx_add_gtest(gnss_locatord_testlog_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordTestLogTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_locatord_testlog_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../server ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_locatord_testlog_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_testlog_test locatord)
