# Depth-chip image update on the simulated camera.
qx_add_gtest(updater_tolvar_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TolvarImageTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera)
