qx_add_fuzzer(updater_hex_head SOURCES ${CMAKE_CURRENT_LIST_DIR}/hex_head.cpp LIBS qxupdater)
qx_add_fuzzer(updater_package_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/package_load.cpp LIBS qxupdater)
qx_add_fuzzer(updater_version_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_files.cpp
              LIBS qxupdater)
qx_add_fuzzer(updater_rsa_differential SOURCES ${CMAKE_CURRENT_LIST_DIR}/rsa_differential.cpp
              LIBS qxupdater OpenSSL::Crypto)
