# Configuration commands: wire records to GNM's requests and back, the configuration capability,
# and the answer to a read, in process with a stand-in GNM and with the real one on the chip
# simulator.
qx_add_gtest(gnss_server_config_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigCommandsTest.cpp
  LIBS gnss_server_fake_gnm gnssserver qxtest_support)
qx_add_gtest(gnss_server_config_gnm_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigOverSocketTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_server_config_gnm_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/tests/gnss/gnm ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
qx_add_gtest(gnss_locatord_config_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordConfigTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_locatord_config_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
target_compile_definitions(gnss_locatord_config_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_config_test locatord)
