qx_add_fuzzer(camera_flash_mount SOURCES ${CMAKE_CURRENT_LIST_DIR}/flash_mount.cpp
  LIBS qxsim_camera qxcamera)
