qx_add_gtest(camera_transport_test LABELS sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NodeLookupTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CamControlTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QXUVCTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CommandBlockTest.cpp
  LIBS qxsim_camera qxcamera qxtest_support)
qx_add_gtest(camera_node_ns_test LABELS ns
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NodeLookupNamespaceTest.cpp
  LIBS qxcamera qxtest_support)
