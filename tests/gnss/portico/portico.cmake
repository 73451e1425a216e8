qx_add_gtest(gnss_portico_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FsmToyModules.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AgpsFsmTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AgpsFsmTimerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LbsOsaTraceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PorticoServicesTest.cpp
  LIBS portico qxtest_support)
# Trace files of the real locatord with a FIFO or a link in their place.
qx_add_gtest(gnss_locatord_trace_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocatordTraceFilesTest.cpp
  LIBS gnsshal gnss_chip_sim qxtest_support
  PROPERTIES TIMEOUT 120)
target_include_directories(gnss_locatord_trace_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../server ${CMAKE_CURRENT_LIST_DIR}/../hal)
target_compile_definitions(gnss_locatord_trace_test PRIVATE LOCATORD_PATH="$<TARGET_FILE:locatord>")
add_dependencies(gnss_locatord_trace_test locatord)
