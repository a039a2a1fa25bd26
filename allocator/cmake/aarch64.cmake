# The allocator's unit tests on aarch64 (built by ../cross in the shared cross
# build of cmake/Aarch64.cmake), run under qemu-user from CTest.
tessar_aarch64_test(allocator.aarch64-qemu allocator/allocator-tests-aarch64
  LABELS allocator ENVIRONMENT "WUQ_COPY_TABLE_SAMPLE=1")
tessar_aarch64_test(allocator.aarch64-qemu-mt allocator/allocator-mt-tests-aarch64
  LABELS allocator)
tessar_aarch64_test(allocator.aarch64-qemu-mt-first-use allocator/allocator-mt-first-use-tests-aarch64
  LABELS allocator)
