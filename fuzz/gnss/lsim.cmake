# LSIM's configuration handler with arbitrary records.
qx_add_fuzzer(gnss_lsim_setconfig_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimSetConfigFuzz.cpp
  LIBS lsim gnm)
# The assistance entry points and their handlers with arbitrary records and counts.
qx_add_fuzzer(gnss_lsim_asst_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimAsstFuzz.cpp
  LIBS lsim gnm)
# Network positioning requests with arbitrary contents, GNM's replies and aid requests.
qx_add_fuzzer(gnss_lsim_locinfo_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimLocInfoFuzz.cpp
  LIBS lsim gnm)
# Notification requests of 264 arbitrary bytes, with answers, time-outs, aborts and the stop.
qx_add_fuzzer(gnss_lsim_notif_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimNotifFuzz.cpp
  LIBS lsim gnm)
