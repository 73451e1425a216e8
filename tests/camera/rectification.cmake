qx_add_gtest(camera_rect_fixed_point_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RectFixedPointTest.cpp
  LIBS qxcamera)
qx_add_gtest(camera_rect_setup_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RectSetUpTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
