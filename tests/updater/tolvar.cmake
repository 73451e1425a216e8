# Depth-chip image update on the simulated camera.
qx_add_gtest(updater_tolvar_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TolvarImageTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera qxtest_support)
qx_add_gtest(updater_tolvar_backup_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TolvarBackupTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera qxtest_support)
target_compile_definitions(updater_tolvar_backup_test PRIVATE
  QX_TOLVAR_BACKUP_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/updater_tolvar_backup")
