# LSIM's configuration handler with arbitrary records.
qx_add_fuzzer(gnss_lsim_setconfig_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimSetConfigFuzz.cpp
  LIBS lsim gnm)
# The assistance entry points and their handlers with arbitrary records and counts.
qx_add_fuzzer(gnss_lsim_asst_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimAsstFuzz.cpp
  LIBS lsim gnm)
# SIB16 times with arbitrary contents through the checks, the conversion and the handler.
qx_add_fuzzer(gnss_lsim_sib16_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimSib16Fuzz.cpp
  LIBS lsim gnm)
# Clock-calibration results and GNM requests in arbitrary order.
qx_add_fuzzer(gnss_lsim_fa_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimFaFuzz.cpp
  LIBS lsim gnm)
# Pulse confirmations against arbitrary stored cell times.
qx_add_fuzzer(gnss_lsim_fta_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimFtaFuzz.cpp
  LIBS lsim gnm)
# Network positioning requests with arbitrary contents, GNM's replies and aid requests.
qx_add_fuzzer(gnss_lsim_locinfo_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimLocInfoFuzz.cpp
  LIBS lsim gnm)
# Notification requests of 264 arbitrary bytes, with answers, time-outs, aborts and the stop.
qx_add_fuzzer(gnss_lsim_notif_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimNotifFuzz.cpp
  LIBS lsim gnm)
# Cell and WLAN records of any content through the client calls, the handler and its traces.
qx_add_fuzzer(gnss_lsim_mobinfo_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LsimMobInfoFuzz.cpp
  LIBS lsim gnm)
