# Cross-builds the allocator's unit tests for aarch64 with Debian's
# aarch64-linux-gnu-g++ and runs them under qemu-user from CTest.
find_program(WUQ_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(WUQ_QEMU_AARCH64 qemu-aarch64)
if(NOT WUQ_AARCH64_CXX OR NOT WUQ_QEMU_AARCH64 OR NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(STATUS "allocator: aarch64 cross tests disabled (cross compiler, qemu or gtest sources missing)")
  return()
endif()
include(ExternalProject)
set(WUQ_CROSS_DIR ${CMAKE_CURRENT_BINARY_DIR}/aarch64)
ExternalProject_Add(wuq-aarch64-tests
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/cross
  BINARY_DIR ${WUQ_CROSS_DIR}
  CMAKE_ARGS
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cross/aarch64-toolchain.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DWUQ_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
    -DWUQ_WERROR=${TESSAR_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF)
add_test(NAME allocator.aarch64-qemu
  COMMAND ${WUQ_QEMU_AARCH64} -cpu neoverse-n1 -L /usr/aarch64-linux-gnu
          ${WUQ_CROSS_DIR}/allocator-tests-aarch64)
add_test(NAME allocator.aarch64-qemu-mt
  COMMAND ${WUQ_QEMU_AARCH64} -cpu neoverse-n1 -L /usr/aarch64-linux-gnu
          ${WUQ_CROSS_DIR}/allocator-mt-tests-aarch64)
set_tests_properties(allocator.aarch64-qemu-mt PROPERTIES LABELS "allocator;aarch64")
set_tests_properties(allocator.aarch64-qemu PROPERTIES
  LABELS "allocator;aarch64" ENVIRONMENT "WUQ_COPY_TABLE_SAMPLE=1")
