# Helpers shared by the area CMakeLists files.

# qx_add_gtest(<name> LABELS <label>... SOURCES <file>... LIBS <target>...)
# One GoogleTest executable whose cases are registered with CTest one by one.
function(qx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(env "")
  if(SANITIZE)
    # For the bounds (memory, speed) that hold only for code built without a sanitizer.
    target_compile_definitions(${name} PRIVATE QX_SANITIZED=1)
    # liblog4cxx 1.0 deletes its rolling policy through the wrong type; that is inside the
    # library, not in code of ours.
    set(env ENVIRONMENT "ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ${env} ${ARG_PROPERTIES})
endfunction()

# qx_add_fuzzer(<name> SOURCES <file>... LIBS <target>...)
# A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>/.
function(qx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
endfunction()

# qx_add_benchmark(<name> SOURCES <file>... LIBS <target>...)
function(qx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
