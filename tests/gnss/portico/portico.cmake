qx_add_gtest(gnss_portico_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FsmToyModules.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AgpsFsmTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AgpsFsmTimerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LbsOsaTraceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PorticoServicesTest.cpp
  LIBS portico qxtest_support)
