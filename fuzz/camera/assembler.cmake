qx_add_fuzzer(camera_asm_register_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/register_file.cpp LIBS qxcamera)
