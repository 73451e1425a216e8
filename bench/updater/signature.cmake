qx_add_benchmark(updater_signature_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignatureBench.cpp
                 LIBS qxupdater OpenSSL::Crypto)
