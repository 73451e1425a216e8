qx_add_fuzzer(camera_stream_read_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/read_frame.cpp
  LIBS qxcamera)
