# Position cache files of any content, in the private mount namespace of the GNSS tests.
qx_add_fuzzer(gnss_gnm_poscache_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PosCacheFilesFuzz.cpp
          ${CMAKE_SOURCE_DIR}/tests/sim/gnss_chip/GnssSandbox.cpp
  LIBS gnm)
target_include_directories(gnss_gnm_poscache_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/sim/gnss_chip)
