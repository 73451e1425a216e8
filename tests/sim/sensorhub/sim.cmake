# Simulated sensor hubs and motion cameras behind the hub tools' device-I/O seam, and the two
# tools running on them.
add_library(hubsim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimHubNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimV4l2Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimHub.cpp)
target_include_directories(hubsim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hubsim PUBLIC hubcommon Threads::Threads)

add_executable(hubconsole-sim ${CMAKE_CURRENT_LIST_DIR}/hubconsole_sim_main.cpp)
target_link_libraries(hubconsole-sim PRIVATE hubconsolecore hubsim)

add_executable(hubctl-sim ${CMAKE_CURRENT_LIST_DIR}/hubctl_sim_main.cpp)
target_link_libraries(hubctl-sim PRIVATE hubctlcore hubsim)
