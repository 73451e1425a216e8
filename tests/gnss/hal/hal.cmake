# Chip link: frame reader, chip identification, and the link against the simulated chip.
qx_add_gtest(gnss_hal_chipread_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipReadTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_hal_revision_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RevisionTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_hal_api_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HalApiTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_hal_link_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HalLinkTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
qx_add_gtest(gnss_hal_chipfiles_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipFilesTest.cpp
  LIBS gnsshal qxtest_support)
qx_add_gtest(gnss_hal_download_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipDownloadTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support)
