qx_add_gtest(camera_asm_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoutineBuilderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RegisterFileConversionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RoutineTextToolsTest.cpp
  LIBS qxcamera)
target_compile_definitions(camera_asm_test PRIVATE
  QX_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures/camera")
