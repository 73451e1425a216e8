# Links and FIFOs planted at the real locatord's files.
qx_add_gtest(gnss_locatord_planted_files_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordPlantedFilesTest.cpp
  LIBS gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 180)
target_include_directories(gnss_locatord_planted_files_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../hal ${CMAKE_CURRENT_LIST_DIR}/../server)
target_compile_definitions(gnss_locatord_planted_files_test PRIVATE
  LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_planted_files_test locatord)
