qx_add_gtest(gnss_dbgmgr_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnssDbgMgrTest.cpp
  LIBS gnsshal qxtest_support)
