# LSIM: its state table, sessions, timers and configuration.
qx_add_gtest(gnss_lsim_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimTableTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimSessionsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimTimersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimConfigTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimModuleTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimAsstTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimPosnTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimNotifTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimSuplTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimTrigTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimRelayTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimMobInfoTest.cpp
  LIBS lsim gnm qxtest_support)
# LSIM in the real locatord on the chip simulator.
qx_add_gtest(gnss_lsim_daemon_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimDaemonTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 300)
target_include_directories(gnss_lsim_daemon_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/server
  ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
target_compile_definitions(gnss_lsim_daemon_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_lsim_daemon_test locatord)
# MO-LR sessions, SIB16 time, frequency aiding and fine-time assistance beside scripted peers.
qx_add_gtest(gnss_lsim_timeaid_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimMolrTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimClockCalTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimFtaTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimSib16Test.cpp
  LIBS lsim gnm qxtest_support)
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/LsimMolrTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimClockCalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimFtaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimSib16Test.cpp
  TARGET_DIRECTORY gnss_lsim_timeaid_test
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Each of these scripts its own stand-in module under the same names.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/LsimAsstTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimPosnTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimNotifTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimSuplTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimTrigTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimRelayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LsimMobInfoTest.cpp
  TARGET_DIRECTORY gnss_lsim_test
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The SUPL contexts are looked up by name among the program's dynamic symbols.
add_test(NAME gnss_lsim_supl_exported
  COMMAND sh -c "nm -D --defined-only \"$0\" | grep -qw s_LsimupSupl" $<TARGET_FILE:locatord>)
set_tests_properties(gnss_lsim_supl_exported PROPERTIES LABELS unit)
