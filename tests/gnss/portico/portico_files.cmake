# The open of the daemon's regular files, and the directories it makes with a link swapped in
# (a program of its own: it replaces mkdir for every maker linked into it).
qx_add_gtest(gnss_portico_file_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PorticoFileTest.cpp
  LIBS portico qxtest_support)
qx_add_gtest(gnss_daemon_mkdir_swap_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MakeDirSwapTest.cpp
  LIBS lsim gnm portico qxtest_support)
target_include_directories(gnss_daemon_mkdir_swap_test PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/gnss/lsim)
