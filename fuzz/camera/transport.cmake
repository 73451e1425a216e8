qx_add_fuzzer(camera_node_lookup SOURCES ${CMAKE_CURRENT_LIST_DIR}/node_lookup.cpp LIBS qxcamera)
