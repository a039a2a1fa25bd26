# The components' unit tests cross-built for aarch64 (./aarch64, one external
# project) and run under qemu-user from CTest. Needs Debian's
# g++-aarch64-linux-gnu, qemu-user and the arm64 libraries
# libgtest-dev:arm64, libgmock-dev:arm64 and libsafec-dev:arm64
# (`scripts/install-deps test` installs them).

# Replaced below when the cross tests are on.
function(tessar_aarch64_test)
endfunction()
if(NOT TESSAR_BUILD_TESTS)
  return()
endif()

find_program(TESSAR_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(TESSAR_QEMU_AARCH64 qemu-aarch64)
find_file(TESSAR_AARCH64_GTEST libgtest.a PATHS /usr/lib/aarch64-linux-gnu NO_DEFAULT_PATH)
find_file(TESSAR_AARCH64_SAFEC libsafec.so PATHS /usr/lib/aarch64-linux-gnu NO_DEFAULT_PATH)
tessar_need_peer(TESSAR_AARCH64_CXX "aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu)")
tessar_need_peer(TESSAR_QEMU_AARCH64 "qemu-aarch64 (qemu-user)")
tessar_need_peer(TESSAR_AARCH64_GTEST "arm64 GoogleTest (libgtest-dev:arm64, libgmock-dev:arm64)")
tessar_need_peer(TESSAR_AARCH64_SAFEC "arm64 libsafec (libsafec-dev:arm64)")
if(NOT (TESSAR_AARCH64_CXX AND TESSAR_QEMU_AARCH64 AND TESSAR_AARCH64_GTEST AND TESSAR_AARCH64_SAFEC))
  message(STATUS "aarch64 cross tests left out")
  return()
endif()

include(ExternalProject)
set(TESSAR_AARCH64_DIR ${CMAKE_BINARY_DIR}/aarch64)
ExternalProject_Add(tessar-aarch64-tests
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/aarch64
  BINARY_DIR ${TESSAR_AARCH64_DIR}
  CMAKE_ARGS
    -G ${CMAKE_GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/aarch64/toolchain.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DTESSAR_WERROR=${TESSAR_WERROR}
  # Its own Ninja decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF)

# tessar_aarch64_test(NAME EXECUTABLE [ARGS ...] [LABELS ...] [ENVIRONMENT ...])
# Runs EXECUTABLE (a path below the aarch64 build folder) under qemu-aarch64.
# The programs load the C library of the cross toolchain, which matches its
# loader; where libc6:arm64 is installed too (libsafec3:arm64 brings it), the
# loader would otherwise pick that one, and threads hang on the mismatch.
function(tessar_aarch64_test name executable)
  cmake_parse_arguments(A "" "" "ARGS;LABELS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name}
    COMMAND ${TESSAR_QEMU_AARCH64} -cpu neoverse-n1 -L /usr/aarch64-linux-gnu
            -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib
            ${TESSAR_AARCH64_DIR}/${executable} ${A_ARGS})
  # LeakSanitizer cannot run under qemu-user; the host runs cover leaks.
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS};aarch64"
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;${A_ENVIRONMENT}")
endfunction()
