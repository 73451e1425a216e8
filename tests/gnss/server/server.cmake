# Client socket server: frame codec, client table, dispatcher, receive loop and transmitter, and
# the real locatord serving clients in a private mount namespace.
# The stand-in for GNM's calls, linked as objects so that they take the place of GNM's own.
add_library(gnss_server_fake_gnm OBJECT ${CMAKE_CURRENT_LIST_DIR}/FakeGnm.cpp)
target_include_directories(gnss_server_fake_gnm PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gnss_server_fake_gnm PUBLIC gnssserver)
qx_add_gtest(gnss_server_codec_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AgpscodecTest.cpp
  LIBS gnssserver)
qx_add_gtest(gnss_server_clientdb_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientDbTest.cpp
  LIBS gnss_server_fake_gnm gnssserver qxtest_support)
qx_add_gtest(gnss_server_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DispatcherTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ReceiveLoopTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TransmitterTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CommandRowsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FixCallbacksTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CapabilityTest.cpp
  LIBS gnss_server_fake_gnm gnssserver qxtest_support)
find_package(Python3 COMPONENTS Interpreter)
qx_add_gtest(gnss_locatord_server_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordServerTest.cpp
  LIBS gnss_chip_sim qxtest_support)
target_include_directories(gnss_locatord_server_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_locatord_server_test PRIVATE
  LOCATORD_PATH="$<TARGET_FILE:locatord>"
  PYTHON3_PATH="${Python3_EXECUTABLE}"
  GNSS_TEST_CLIENT_PY="${CMAKE_CURRENT_LIST_DIR}/gnss_test_client.py")
add_dependencies(gnss_locatord_server_test locatord)
# Command rows and the test client's raw frames with the real locatord and the chip brought up.
qx_add_gtest(gnss_locatord_rows_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordRowsTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_locatord_rows_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_locatord_rows_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_rows_test locatord)
# Client roles with the real locatord: capability holders, the SIM-information request, and
# reference position and time asked of their holders.
qx_add_gtest(gnss_locatord_capability_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordCapabilityTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_locatord_capability_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal ${CMAKE_SOURCE_DIR}/gnss/gnm)
target_compile_definitions(gnss_locatord_capability_test PRIVATE
  LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_capability_test locatord)
# Files the real locatord keeps after giving up root: the position cache and rotating traces.
qx_add_gtest(gnss_locatord_files_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordFilesTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_locatord_files_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_locatord_files_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_files_test locatord)
# Test-only demo: the chip simulator and the real locatord in a private mount namespace, and a
# client printing the fixes and NMEA sentences it receives.
add_executable(locatord-demo ${CMAKE_CURRENT_LIST_DIR}/LocatordDemo.cpp)
target_link_libraries(locatord-demo PRIVATE gnsshal gnss_chip_sim gnm)
target_include_directories(locatord-demo PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(locatord-demo PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(locatord-demo locatord)
# Geofence and position cache commands.
qx_add_gtest(gnss_server_geofence_cache_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceCacheCmdsTest.cpp
  LIBS gnss_server_fake_gnm gnssserver qxtest_support)
# Geofences over the socket with the real locatord and the simulated chip.
qx_add_gtest(gnss_geofence_socket_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoFenceSocketTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_geofence_socket_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_geofence_socket_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_geofence_socket_test locatord)
