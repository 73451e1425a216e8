# The cell-ID database, its file, and LSIM's adapter to it.
qx_add_gtest(gnss_cbrp_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpDbTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CbrpFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LsimCbrpTest.cpp
  LIBS lsim gnm qxtest_support)
