# Position cache files of any content, in the private mount namespace of the GNSS tests.
qx_add_fuzzer(gnss_gnm_poscache_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PosCacheFilesFuzz.cpp
  LIBS gnm gnss_sandbox)
