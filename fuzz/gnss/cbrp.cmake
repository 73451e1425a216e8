# The cell-ID database: its loader on arbitrary files, and arbitrary sequences of updates,
# lookups and restarts (in private directories under /tmp).
qx_add_fuzzer(gnss_cbrp_load_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpLoadFuzz.cpp LIBS lsim gnm)
qx_add_fuzzer(gnss_cbrp_ops_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CbrpOpsFuzz.cpp LIBS lsim gnm)
