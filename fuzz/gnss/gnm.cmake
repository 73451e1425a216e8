# GNSS manager: chip frames through the receive path, and configuration file images through the
# readers.
qx_add_fuzzer(gnss_gnm_rx_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmRxFuzz.cpp LIBS gnm)
qx_add_fuzzer(gnss_gnm_cfg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmCfgFuzz.cpp LIBS gnm)
