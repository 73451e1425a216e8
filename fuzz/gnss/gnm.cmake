# GNM conversions and the NMEA encoder.
qx_add_fuzzer(gnss_gnm_gad_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmGadFuzz.cpp LIBS gnm)
qx_add_fuzzer(gnss_gnm_utcdate_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmUtcDateFuzz.cpp LIBS gnm)
qx_add_fuzzer(gnss_nmea_encode_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/NmeaEncodeFuzz.cpp LIBS gnm)
# Chip frames through the receive path, and configuration file images through the readers.
qx_add_fuzzer(gnss_gnm_rx_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmRxFuzz.cpp LIBS gnm)
qx_add_fuzzer(gnss_gnm_cfg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmCfgFuzz.cpp LIBS gnm)
# Raw test-mode frames through their checks.
qx_add_fuzzer(gnss_gnm_testmode_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmTestModeFuzz.cpp LIBS gnm)
# The fix registrations through their checks, the request record and the chip start's encoding.
qx_add_fuzzer(gnss_gnm_fixreg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmFixRegFuzz.cpp LIBS gnm)
# The chip's non-volatile data: NV and calibration files through the restores, and decoded class
# X records through their dispatcher.
qx_add_fuzzer(gnss_gnm_nvfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmNvFileFuzz.cpp LIBS gnm)
qx_add_fuzzer(gnss_gnm_xmsg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmXMsgFuzz.cpp LIBS gnm)
# Class 'N' report sequences through the receive path, the data store and the fix delivery.
qx_add_fuzzer(gnss_gnm_delivery_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmDeliveryFuzz.cpp LIBS gnm)
# The chip's assistance status with LSIM and sessions waiting, as frames and as records.
qx_add_fuzzer(gnss_gnm_assist_status_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmAssistStatusFuzz.cpp
  LIBS gnm)
# A network session's quality of service into its record and its chip start.
qx_add_fuzzer(gnss_gnm_netpos_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmNetPosFuzz.cpp LIBS gnm)
# LSIM's test-log messages with unterminated texts, and network position reports, into log lines.
qx_add_fuzzer(gnss_gnm_testlog_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmTestLogFuzz.cpp LIBS gnm)
# Network triggered starts with arbitrary parameter blocks and counts.
qx_add_fuzzer(gnss_gnm_trigstart_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmTriggeredStartFuzz.cpp
  LIBS gnm)
