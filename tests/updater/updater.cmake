qx_add_gtest(updater_bignum_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/BigNumTest.cpp
             LIBS qxupdater OpenSSL::Crypto)
qx_add_gtest(updater_signature_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignatureTest.cpp
             LIBS qxupdater updater_fixtures)
target_compile_definitions(updater_signature_test PRIVATE
                           QX_CONFIGURED_KEY_BLOCK="${QX_UPDATER_KEY_BLOCK}")
qx_add_gtest(updater_package_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackageTest.cpp
             LIBS qxupdater updater_fixtures)
target_compile_definitions(updater_package_test PRIVATE
                           QX_PACKAGE_LOAD_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/updater_package_load")
qx_add_gtest(updater_fixture_set_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FixtureSetTest.cpp
             LIBS qxupdater)
target_compile_definitions(updater_fixture_set_test PRIVATE
                           QX_FIXTUREGEN="$<TARGET_FILE:updater_fixturegen>")
add_dependencies(updater_fixture_set_test updater_fixturegen)
