# Firmware partition writer and ISP image update on the simulated camera.
qx_add_gtest(updater_fw_loader_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HexRecordLoaderTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera)
qx_add_gtest(updater_fw_writer_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QX7FirmwareWriterTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LscBackupTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera)
# Defines its own kFlashErase beside the writer test's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/LscBackupTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qx_add_gtest(updater_fw_isp_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IspImageTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera)
