qx_add_fuzzer(hub_console_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hub_console_fuzz.cpp
  LIBS hubconsolecore hubsim)
qx_add_fuzzer(hubctl_driver_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hubctl_driver_fuzz.cpp
  LIBS hubctlcore hubsim)
