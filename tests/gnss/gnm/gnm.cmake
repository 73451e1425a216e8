# GNSS manager: state machine routing, module start-up and the locatord daemon.
qx_add_gtest(gnss_gnm_routing_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutingTest.cpp
  LIBS gnm qxtest_support)
qx_add_gtest(gnss_gnm_init_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnsInitTest.cpp
  LIBS gnsdaemon qxtest_support)
qx_add_gtest(gnss_locatord_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DaemonTest.cpp
  LIBS gnss_chip_sim qxtest_support)
target_compile_definitions(gnss_locatord_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_test locatord)
