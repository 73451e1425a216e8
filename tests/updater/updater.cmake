qx_add_gtest(updater_bignum_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/BigNumTest.cpp
             LIBS qxupdater OpenSSL::Crypto)
