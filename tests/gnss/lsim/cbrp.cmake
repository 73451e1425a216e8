# The cell-ID database, its file, and LSIM's adapter to it.
qx_add_gtest(gnss_cbrp_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpDbTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CbrpFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CbrpIndexTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimCbrpTest.cpp
  LIBS lsim gnm qxtest_support)
# The database's file in the real locatord on the chip simulator.
qx_add_gtest(gnss_cbrp_daemon_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpDaemonTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 300)
target_include_directories(gnss_cbrp_daemon_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal
  ${CMAKE_SOURCE_DIR}/tests/gnss/server)
target_compile_definitions(gnss_cbrp_daemon_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_cbrp_daemon_test locatord)
# Where the database's file goes, in a private mount namespace ("/var/log/gnss" on a tmpfs).
qx_add_gtest(gnss_cbrp_dir_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpDirTest.cpp
  LIBS lsim gnm gnss_sandbox qxtest_support)
