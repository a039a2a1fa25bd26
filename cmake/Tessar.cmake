# Build helpers shared by every component.

# The checkout (also when an aarch64 cross build includes this file).
get_filename_component(TESSAR_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Source files are named by their path inside the checkout in __FILE__, in
# debug information and in assertion messages, whatever folder the build runs
# in. The second form covers compiler launchers (ccache with a base folder)
# that hand the compiler paths relative to the build folder.
file(RELATIVE_PATH TESSAR_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${TESSAR_SOURCE_DIR})
string(REGEX REPLACE "/$" "" TESSAR_SOURCE_FROM_BUILD "${TESSAR_SOURCE_FROM_BUILD}")
add_compile_options(-ffile-prefix-map=${TESSAR_SOURCE_DIR}/=)
if(TESSAR_SOURCE_FROM_BUILD)
  add_compile_options(-ffile-prefix-map=${TESSAR_SOURCE_FROM_BUILD}/=)
endif()
# ccache leaves prefix maps out of its hash; this definition keeps it from
# reusing objects that were compiled without them.
add_compile_definitions(TESSAR_PATHS_IN_CHECKOUT)

set(TESSAR_WARNING_FLAGS -Wall -Wextra)
if(TESSAR_WERROR)
  list(APPEND TESSAR_WARNING_FLAGS -Werror)
endif()
# GCC 12 reports -Wrestrict on std::string concatenation and
# -Wmaybe-uninitialized on engaged-flag reads of std::optional falsely in
# optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TESSAR_WARNING_FLAGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>
                                   $<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
endif()
add_compile_options(${TESSAR_WARNING_FLAGS})

set(TESSAR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(TESSAR_SANITIZE)
  add_compile_options(${TESSAR_SANITIZER_FLAGS})
  add_link_options(${TESSAR_SANITIZER_FLAGS})
endif()

# tessar_need_peer(VAR WHAT): a program or library that tests cross-check
# against, looked up into VAR. Without it the tests that need it are left out
# with a message; in CI (CI=true) the configuration fails instead.
function(tessar_need_peer var what)
  if(${var})
    return()
  endif()
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${what} not found, and CI=true requires it (scripts/install-deps test)")
  endif()
  message(STATUS "${what} not found: the tests that need it are left out (scripts/install-deps test)")
endfunction()

# Adds every immediate subdirectory of DIR that has a CMakeLists.txt, then DIR
# itself if it has one of its own (for components that sit directly in DIR).
function(tessar_add_subdirectories dir)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Removes the sanitizer flags from a target: libraries that other programs
# preload cannot carry the sanitizer run time.
function(tessar_unsanitized target)
  get_target_property(copts ${target} COMPILE_OPTIONS)
  get_target_property(lopts ${target} LINK_OPTIONS)
  if(NOT copts)
    set(copts "")
  endif()
  if(NOT lopts)
    set(lopts "")
  endif()
  foreach(flag IN LISTS TESSAR_SANITIZER_FLAGS)
    if(copts)
      list(REMOVE_ITEM copts ${flag})
    endif()
    if(lopts)
      list(REMOVE_ITEM lopts ${flag})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${copts}" LINK_OPTIONS "${lopts}")
endfunction()

# tessar_harness_code(TARGET): the rule for the own code of a test or
# benchmark program. In sanitized builds it carries AddressSanitizer alone:
# the code under test (the libraries it links) carries both sanitizers, and
# UndefinedBehaviorSanitizer's checks on long test bodies cost 40% of their
# compile. The program still links both run times.
set(TESSAR_HARNESS_SANITIZER_FLAGS -fsanitize=address -fno-omit-frame-pointer)
function(tessar_harness_code target)
  if(NOT TESSAR_SANITIZE)
    return()
  endif()
  get_target_property(copts ${target} COMPILE_OPTIONS)
  if(copts)
    list(REMOVE_ITEM copts ${TESSAR_SANITIZER_FLAGS})
  else()
    set(copts "")
  endif()
  list(APPEND copts ${TESSAR_HARNESS_SANITIZER_FLAGS})
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${copts}")
endfunction()

# tessar_test_code(TARGET): the rule for a test program's own code: the
# harness rule above, and no optimisation whatever the build type. Only the
# code under test needs the optimiser; optimising long test bodies costs
# several times the rest of their compile.
function(tessar_test_code target)
  tessar_harness_code(${target})
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# tessar_test(NAME SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered with CTest, one CTest entry per test case.
function(tessar_test name)
  if(NOT TESSAR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GoogleTest's assertion macros expand to if/else: `if (c) EXPECT_EQ(...)`
  # is fine in a test and need not trip -Wdangling-else.
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-dangling-else>)
  tessar_test_code(${name})
  # tests/support/test_env.h finds the corpus and the peers at run time.
  target_include_directories(${name} PRIVATE ${TESSAR_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE TESSAR_SOURCE_DIR="${TESSAR_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}")
endfunction()

# tessar_benchmark(NAME SOURCES ... LIBS ...)
# A Google Benchmark executable; CTest smoke-runs it briefly (label "bench"),
# `make bench` runs it for real in an optimised build.
function(tessar_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  # `benchmarks` builds them all (`make bench`).
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  tessar_harness_code(${name})
  target_include_directories(${name} PRIVATE ${TESSAR_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE TESSAR_SOURCE_DIR="${TESSAR_SOURCE_DIR}")
  if(TESSAR_BUILD_TESTS)
    add_test(NAME bench-smoke.${name}
      COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1)
    set_tests_properties(bench-smoke.${name} PROPERTIES LABELS bench)
  endif()
endfunction()
