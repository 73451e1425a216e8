# Client frame codec on arbitrary bytes, and the receive loop of the client socket on a socket
# pair fed in random pieces, checked against a framer of its own.
qx_add_fuzzer(gnss_server_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerDecodeFuzz.cpp
  LIBS gnssserver)
qx_add_fuzzer(gnss_server_recv SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerRecvFuzz.cpp
  LIBS gnssserver)
# The target notes each frame the loop hands to the dispatcher (gnssServer04_00ProcessData).
target_link_options(gnss_server_recv PRIVATE
  -Wl,--wrap=_Z26gnssServer04_00ProcessDataPKhij)
# Configuration wire records to GNM's requests and GNM's replies back.
qx_add_fuzzer(gnss_server_config_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerConfigFuzz.cpp
  LIBS gnssserver)
# Client reference time and location through their rows into location services' entry points.
qx_add_fuzzer(gnss_server_ref_assist_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerRefAssistFuzz.cpp
  LIBS gnssserver)
# Registrations, WLAN and SIM indications of any content from four clients through the
# dispatcher, with the roles' invariants checked after each.
qx_add_fuzzer(gnss_server_roles_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerRolesFuzz.cpp
  LIBS gnssserver)
