// Reads the processor features that the copy, fill and run-search code use.
#include "arch.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace wuq {

ArchFeatures g_arch = {0, false, false};

void arch_setup() {
#if defined(__aarch64__)
  uint64_t dczid;
  __asm__ __volatile__("mrs %0, dczid_el0" : "=r"(dczid));
  // Bit 4 prohibits DC ZVA; bits 3..0 give log2 of the block size in words.
  g_arch.zero_block = (dczid & 16) ? 0u : (4u << (dczid & 15));
#elif defined(__x86_64__)
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d)) g_arch.popcnt = (c & bit_POPCNT) != 0;
  // Enhanced rep movsb (leaf 7, EBX bit 9).
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) g_arch.string_copy = (b & (1u << 9)) != 0;
#endif
}

namespace {
__attribute__((constructor)) void arch_setup_at_load() { arch_setup(); }
}  // namespace

}  // namespace wuq
