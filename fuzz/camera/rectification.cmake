qx_add_fuzzer(camera_rect_setup SOURCES ${CMAKE_CURRENT_LIST_DIR}/rect_setup.cpp
  LIBS qxsim_camera qxcamera)
