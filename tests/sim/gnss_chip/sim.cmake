# The private mount namespace the GNSS tests and fuzzers run in.
add_library(gnss_sandbox STATIC ${CMAKE_CURRENT_LIST_DIR}/GnssSandbox.cpp)
target_include_directories(gnss_sandbox PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gnss_sandbox PUBLIC Threads::Threads)

# Simulated GNSS chip on a pseudo-terminal, and the harness that runs the real locatord on it.
add_library(gnss_chip_sim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GnssChipSim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocatordHarness.cpp)
target_include_directories(gnss_chip_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gnss_chip_sim PUBLIC gnss_sandbox gnsshal Threads::Threads)
# The harness turns the sanitizer reports of the daemon it ran into failures of the running test.
target_link_libraries(gnss_chip_sim PRIVATE GTest::gtest)
# The chip's class 'N' reports are built from the manager's record layouts.
target_include_directories(gnss_chip_sim PRIVATE ${CMAKE_SOURCE_DIR}/gnss/gnm)
