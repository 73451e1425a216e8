# NMEA encoder.
qx_add_gtest(gnss_gnm_nmea_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NmeaTest.cpp
  LIBS gnm)

# Random chip reports through the records into NMEA, each standard sentence parsed by pynmea2
# (Debian's python3-nmea2, hence the system interpreter).
add_executable(gnss_nmea_random_writer ${CMAKE_CURRENT_LIST_DIR}/NmeaRandomWriter.cpp)
target_link_libraries(gnss_nmea_random_writer PRIVATE gnm)
find_program(QX_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QX_SYSTEM_PYTHON3)
  set(QX_SYSTEM_PYTHON3 python3)
endif()
add_test(NAME gnss_nmea_random_pynmea2
  COMMAND ${QX_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/nmea_check.py
          $<TARGET_FILE:gnss_nmea_random_writer> ${CMAKE_CURRENT_BINARY_DIR}/nmea_random.txt)
set_tests_properties(gnss_nmea_random_pynmea2 PROPERTIES LABELS unit)
if(SANITIZE)
  set_tests_properties(gnss_nmea_random_pynmea2 PROPERTIES
    ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
