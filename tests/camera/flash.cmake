qx_add_gtest(camera_flash_access_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashAccessTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
qx_add_gtest(camera_flash_fs_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashFileSystemTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FlashFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FlashFileModelTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
