qx_add_fuzzer(gnss_hal_chipread_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChipReadFuzz.cpp LIBS gnsshal)
