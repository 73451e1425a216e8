# Simulated sensor hubs behind the hub tools' device-I/O seam, and hubconsole on them.
add_library(hubsim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimHubNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimHub.cpp)
target_include_directories(hubsim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hubsim PUBLIC hubcommon Threads::Threads)

add_executable(hubconsole-sim ${CMAKE_CURRENT_LIST_DIR}/hubconsole_sim_main.cpp)
target_link_libraries(hubconsole-sim PRIVATE hubconsolecore hubsim)
