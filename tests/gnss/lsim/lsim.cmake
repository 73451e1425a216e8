# LSIM: its state table, sessions, timers and configuration.
qx_add_gtest(gnss_lsim_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimTableTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimSessionsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimTimersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimConfigTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimModuleTest.cpp
  LIBS lsim gnm qxtest_support)
