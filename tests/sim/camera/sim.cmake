# The simulated camera: a device-I/O backend with the camera's nodes, extension unit and command
# channel, for every camera and updater test.
file(GLOB QXSIM_CAMERA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(qxsim_camera STATIC ${QXSIM_CAMERA_SOURCES})
target_include_directories(qxsim_camera PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The boot loader model checks partition digests with libcrypto's SHA-256.
target_link_libraries(qxsim_camera PUBLIC qxcamera OpenSSL::Crypto)
