# flashkit end to end: the same run linked with the simulated camera, driven as a process.
# One label per suite: the helper hands its test properties on as one flat list.
add_executable(flashkit-sim ${CMAKE_CURRENT_LIST_DIR}/flashkit/FlashkitSim.cpp)
target_link_libraries(flashkit-sim PRIVATE qxupdater qxsim_camera)

qx_add_gtest(updater_flashkit_cmdline_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashkit/FlashkitCommandLineTest.cpp
  LIBS qxupdater)
target_include_directories(updater_flashkit_cmdline_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flashkit)
target_compile_definitions(updater_flashkit_cmdline_test PRIVATE FLASHKIT="$<TARGET_FILE:flashkit>")
add_dependencies(updater_flashkit_cmdline_test flashkit)

qx_add_gtest(updater_flashkit_sim_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashkit/FlashkitRunTest.cpp
  LIBS qxupdater updater_fixtures qxsim_camera qxtest_support)
target_include_directories(updater_flashkit_sim_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flashkit)
target_compile_definitions(updater_flashkit_sim_test PRIVATE
  FLASHKIT_SIM="$<TARGET_FILE:flashkit-sim>")
add_dependencies(updater_flashkit_sim_test flashkit-sim)

qx_add_gtest(updater_flashkit_options_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashkit/UpdaterOptionsTest.cpp
  LIBS qxupdater)

qx_add_gtest(updater_log_file_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashkit/LogFileGuardTest.cpp
  LIBS qxupdater)
target_include_directories(updater_log_file_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flashkit)

# A camera state and firmware files for watching a full update from the shell.
add_executable(flashkit-demo-setup ${CMAKE_CURRENT_LIST_DIR}/flashkit/FlashkitDemoSetup.cpp)
target_link_libraries(flashkit-demo-setup PRIVATE updater_fixtures qxsim_camera)

# Power cuts after the writes of a full update on both firmware roads, each followed by a plain
# run. FLASHKIT_SWEEP_EVERY_WRITE=1 in the environment cuts after every write.
qx_add_gtest(updater_flashkit_powercut_test LABELS e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashkit/FlashkitPowerCutTest.cpp
  LIBS updater_fixtures qxsim_camera)
target_include_directories(updater_flashkit_powercut_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flashkit)
target_compile_definitions(updater_flashkit_powercut_test PRIVATE
  FLASHKIT_SIM="$<TARGET_FILE:flashkit-sim>"
  FLASHKIT_DEMO_SETUP="$<TARGET_FILE:flashkit-demo-setup>")
add_dependencies(updater_flashkit_powercut_test flashkit-sim flashkit-demo-setup)
