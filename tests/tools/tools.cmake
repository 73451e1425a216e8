# Test firmware generator: a library for the suites and a program that writes a full set.
add_library(updater_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/FirmwareFixtures.cpp)
target_include_directories(updater_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(updater_fixtures PUBLIC qxupdater OpenSSL::Crypto)
add_executable(updater_fixturegen ${CMAKE_CURRENT_LIST_DIR}/FixtureGen.cpp)
target_link_libraries(updater_fixturegen PRIVATE updater_fixtures)
# The package seed of the package loader's fuzz target (fuzz/corpus/updater_package_load/loads).
add_executable(updater_package_seedgen ${CMAKE_CURRENT_LIST_DIR}/PackageSeedGen.cpp)
target_link_libraries(updater_package_seedgen PRIVATE updater_fixtures)
