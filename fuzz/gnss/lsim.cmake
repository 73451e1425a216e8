# LSIM's configuration handler with arbitrary records.
qx_add_fuzzer(gnss_lsim_setconfig_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimSetConfigFuzz.cpp
  LIBS lsim gnm)
# The assistance entry points and their handlers with arbitrary records and counts.
qx_add_fuzzer(gnss_lsim_asst_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimAsstFuzz.cpp
  LIBS lsim gnm)
