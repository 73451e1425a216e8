qx_add_fuzzer(gnss_bringup_fault_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultReportFuzz.cpp
  LIBS gnsshal)
