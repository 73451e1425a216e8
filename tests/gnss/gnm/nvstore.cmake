# The chip's non-volatile data and XO calibration: backups, restores and calibration files with
# the simulated chip through the real chip link.
qx_add_gtest(gnss_gnm_nvstore_test LABELS ns sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NvStoreSimTest.cpp
  LIBS gnsdaemon gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_gnm_nvstore_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../hal)
qx_add_gtest(gnss_gnm_xocalib_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XoCalibTest.cpp
  LIBS gnm qxtest_support)
# The real locatord: the calibration over the client socket, backups after the switch of user.
qx_add_gtest(gnss_locatord_nv_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordNvTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 60)
target_include_directories(gnss_locatord_nv_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../hal ${CMAKE_CURRENT_LIST_DIR}/../server)
target_compile_definitions(gnss_locatord_nv_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_nv_test locatord)
# Kills in the middle of stores and a full file system, in a private mount namespace.
qx_add_gtest(gnss_gnm_nvfile_safety_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NvFileSafetyTest.cpp
  LIBS gnm gnss_chip_sim qxtest_support)
