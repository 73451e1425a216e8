# Helpers shared by the area CMakeLists files.

# Headers precompiled for each kind of program: those that nearly every source of the kind
# includes. A larger set costs more to load than it saves, so headers only a few sources use
# are left out.
set(QX_PCH_HEADERS_test
  <gtest/gtest.h> <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring>
  <fstream> <functional> <memory> <mutex> <string> <thread> <vector>)
set(QX_PCH_HEADERS_bench
  <benchmark/benchmark.h> <chrono> <cstdint> <cstdio> <cstring> <memory> <mutex> <string>
  <vector>)

# qx_add_gtest(<name> LABELS <label>... SOURCES <file>... LIBS <target>...)
# One GoogleTest executable whose cases are registered with CTest one by one.
function(qx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY QX_PROGRAMS_test ${name})
  # Line tables are enough to read where a suite failed; the code under test keeps its full debug
  # information, and the suites' own take a third less time to compile.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  if(FUZZ)
    # Coverage feeds the fuzzers; a suite's own code is never linked into one, and its
    # instrumentation would only slow the compile down.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  list(LENGTH ARG_SOURCES count)
  if(count GREATER 1)
    # The sources of one suite share most of what they compile (GoogleTest's templates, the
    # fixtures' helpers): built as one unit, that is compiled once. A source whose own names
    # clash with another's is marked SKIP_UNITY_BUILD_INCLUSION where the suite is declared.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # GCC takes every source of the unit for a header and warns about fixtures in anonymous
    # namespaces, which are right in a source file.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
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
  set_property(GLOBAL APPEND PROPERTY QX_PROGRAMS_bench ${name})
endfunction()

# The compile definitions (<defs>) and options (<opts>) a target gets from the libraries it
# links, directly or through others, and its own options but warnings: what a precompiled header
# must have been built with to be taken for it.
function(_qx_inherited_flags defs_out opts_out target)
  set(defs "")
  set(opts "")
  get_target_property(own ${target} COMPILE_OPTIONS)
  if(own)
    # Warning options do not change what a header means.
    list(FILTER own EXCLUDE REGEX "-W")
    list(APPEND opts ${own})
  endif()
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(seen "")
  while(todo)
    list(POP_FRONT todo lib)
    # $<LINK_ONLY:...> carries no compile flags; plain linker arguments are no targets.
    if(lib MATCHES "^\\$<" OR NOT TARGET "${lib}" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(value ${lib} INTERFACE_COMPILE_DEFINITIONS)
    if(value)
      list(APPEND defs ${value})
    endif()
    get_target_property(value ${lib} INTERFACE_COMPILE_OPTIONS)
    if(value)
      list(APPEND opts ${value})
    endif()
    get_target_property(value ${lib} INTERFACE_LINK_LIBRARIES)
    if(value)
      list(APPEND todo ${value})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES defs)
  list(SORT defs)
  list(REMOVE_DUPLICATES opts)
  list(SORT opts)
  set(${defs_out} "${defs}" PARENT_SCOPE)
  set(${opts_out} "${opts}" PARENT_SCOPE)
endfunction()

# qx_precompile_headers(<kind>)
# Gives every program declared by qx_add_gtest (kind "test") or qx_add_benchmark ("bench") the
# precompiled headers of its kind. The compilers take a precompiled header only if it was built
# with the same flags, so it is built once for each set of inherited flags (see above) and
# shared by all programs with that set. A program's own compile definitions are not part of the
# set: they name paths and must not change what the shared headers declare. Called once all
# programs of the kind and the libraries they link are declared.
function(qx_precompile_headers kind)
  get_property(programs GLOBAL PROPERTY QX_PROGRAMS_${kind})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/qx_pch_${kind}.cpp)
  # Written only when it changes, so that a new configure run rebuilds nothing.
  file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the headers precompiled for the ${kind} programs.\n")
  set(keys "")
  foreach(program ${programs})
    _qx_inherited_flags(defs opts ${program})
    string(MD5 key "${defs}|${opts}")
    list(FIND keys ${key} index)
    if(index EQUAL -1)
      list(LENGTH keys index)
      list(APPEND keys ${key})
      add_library(qx_pch_${kind}_${index} OBJECT ${source})
      target_compile_definitions(qx_pch_${kind}_${index} PRIVATE ${defs})
      target_compile_options(qx_pch_${kind}_${index} PRIVATE ${opts})
      target_precompile_headers(qx_pch_${kind}_${index} PRIVATE ${QX_PCH_HEADERS_${kind}})
    endif()
    target_precompile_headers(${program} REUSE_FROM qx_pch_${kind}_${index})
  endforeach()
endfunction()
