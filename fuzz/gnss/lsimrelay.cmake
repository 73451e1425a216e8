# Area-id lists of SUPL sessions against arbitrary mobile information.
qx_add_fuzzer(gnss_lsim_areaid_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimAreaIdFuzz.cpp
  LIBS lsim gnm)
# The data-connection, modem relay and codec entry points and their handlers with arbitrary
# data and lengths.
qx_add_fuzzer(gnss_lsim_relay_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimRelayFuzz.cpp
  LIBS lsim gnm)
