# Session instances, the fix registrations, the synchronous calling model and positioning sessions.
qx_add_gtest(gnss_gnm_fixreg_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FixRegistrationTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_instance_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstanceTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_positioning_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PositioningTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_synccall_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SyncCallTest.cpp
  LIBS gnm qxtest_support)
# Client sessions with GNS_Initialize, the real chip link and the simulated chip.
qx_add_gtest(gnss_gnm_session_harness_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionHarnessTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_gnm_session_harness_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
# The data store's merge of the chip's reports and the delivery to client sessions.
qx_add_gtest(gnss_gnm_delivery_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeliveryTest.cpp
  LIBS gnm qxtest_support)
# Fixes from the simulated chip's epochs to the client's callback, with GNS_Initialize.
qx_add_gtest(gnss_gnm_fix_delivery_harness_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FixDeliveryHarnessTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_gnm_fix_delivery_harness_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
# The chip's assistance status and the aid requests, with a scripted LSIM module.
qx_add_gtest(gnss_gnm_aidstatus_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AidStatusTest.cpp
  LIBS gnm qxtest_support)
# Reference position and times from LSIM to the chip.
qx_add_gtest(gnss_gnm_assist_inject_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AssistInjectTest.cpp
  LIBS gnm qxtest_support)
# Network positioning sessions with a stand-in LSIM module.
qx_add_gtest(gnss_gnm_netpos_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetPosTest.cpp
  LIBS gnm qxtest_support)
# Control-plane requests through LSIM and GNM to the simulated chip, with GNS_Initialize.
qx_add_gtest(gnss_gnm_netpos_harness_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetPosHarnessTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_gnm_netpos_harness_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
# Test log lines of sessions and of LSIM's assistance events.
qx_add_gtest(gnss_gnm_testlog_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestLogTest.cpp
  LIBS gnm qxtest_support)
# Triggered services with a stand-in LSIM module.
qx_add_gtest(gnss_gnm_triggered_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TriggeredTest.cpp
  LIBS gnm qxtest_support)
# Mobile-originated location requests and the other-party retrieval, with a scripted LSIM module.
qx_add_gtest(gnss_gnm_mo_session_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MoSessionTest.cpp
  LIBS gnm qxtest_support)
# The assistance refresh, with a scripted LSIM module and injected ticks.
qx_add_gtest(gnss_gnm_assist_refresh_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AssistRefreshTest.cpp
  LIBS gnm qxtest_support)
# A refused MO request in the real locatord on the chip simulator.
qx_add_gtest(gnss_gnm_mo_daemon_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MoDaemonTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_gnm_mo_daemon_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/server
  ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
target_compile_definitions(gnss_gnm_mo_daemon_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_gnm_mo_daemon_test locatord)
