qx_add_gtest(hub_driver_abi_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverAbiTest.cpp
  LIBS hubcommon)
qx_add_gtest(hub_proxy_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UctlProxyTest.cpp ${CMAKE_CURRENT_LIST_DIR}/UctlControlTest.cpp
  LIBS hubconsolecore hubsim)
qx_add_gtest(hub_cmdline_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineConfigurationTest.cpp
  LIBS hubconsolecore)
qx_add_gtest(hub_console_e2e_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HubConsoleE2eTest.cpp
  LIBS qxtest_support)
target_compile_definitions(hub_console_e2e_test PRIVATE
  HUBCONSOLE_SIM="$<TARGET_FILE:hubconsole-sim>")
add_dependencies(hub_console_e2e_test hubconsole-sim)
qx_add_gtest(hub_uctlif_test LABELS sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/UctlifTest.cpp
  LIBS hubctlcore hubsim)
target_compile_definitions(hub_uctlif_test PRIVATE
  HUB_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/sensorhub")
qx_add_gtest(hub_camera_test LABELS sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/V4l2CameraTest.cpp
  LIBS hubctlcore hubsim)
qx_add_gtest(hub_log_test LABELS sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/HubctlLogTest.cpp
  LIBS hubctlcore hubsim)
target_compile_definitions(hub_log_test PRIVATE
  HUB_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/sensorhub")
qx_add_gtest(hub_ctl_e2e_test LABELS e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/HubctlE2eTest.cpp
  LIBS hubctlcore qxtest_support)
target_compile_definitions(hub_ctl_e2e_test PRIVATE
  HUBCTL_SIM="$<TARGET_FILE:hubctl-sim>"
  HUB_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/sensorhub")
add_dependencies(hub_ctl_e2e_test hubctl-sim)
qx_add_gtest(hub_stopped_output_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoppedOutputTest.cpp
  LIBS hubcommon)
