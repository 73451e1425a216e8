qx_add_gtest(updater_bignum_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/BigNumTest.cpp
             LIBS qxupdater OpenSSL::Crypto)
qx_add_gtest(updater_signature_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignatureTest.cpp
             LIBS qxupdater updater_fixtures)
target_compile_definitions(updater_signature_test PRIVATE
                           QX_CONFIGURED_KEY_BLOCK="${QX_UPDATER_KEY_BLOCK}")
qx_add_gtest(updater_package_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackageTest.cpp
             LIBS qxupdater updater_fixtures)
