qx_add_gtest(gnss_rings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tmBufMgtTest.cpp LIBS gnsshal)
