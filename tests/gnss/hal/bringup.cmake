# Chip bring-up of every family against the simulated chip, and the chip fault reports.
qx_add_gtest(gnss_bringup_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BringUpTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_bringup_fault_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultReportTest.cpp
  LIBS gnsshal qxtest_support)
