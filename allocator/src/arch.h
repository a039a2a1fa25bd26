// Processor-specific pieces of the allocator, one place for every CPU
// difference: the cycle counter, the spin-wait hint, population count, the
// cache-line zeroing of large fills and the streaming loads of large copies.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace wuq {

// 16-byte vector usable at any alignment; copying through it never becomes a
// library call.
typedef unsigned char v16 __attribute__((vector_size(16), aligned(1), may_alias));
typedef uint64_t u64u __attribute__((aligned(1), may_alias));
typedef uint32_t u32u __attribute__((aligned(1), may_alias));
typedef uint16_t u16u __attribute__((aligned(1), may_alias));

struct ArchFeatures {
  unsigned zero_block;  // bytes cleared by one cache-line zeroing instruction (0: none usable)
  bool popcnt;          // hardware population count (x86-64)
  bool string_copy;     // fast `rep movsb` for the middle of large copies (x86-64)
};
extern ArchFeatures g_arch;

// Reads the processor features once; cheap and idempotent.
void arch_setup();

#if defined(__aarch64__)

inline uint64_t cycle_counter() {
  uint64_t v;
  __asm__ __volatile__("mrs %0, cntvct_el0" : "=r"(v));
  return v;
}
inline void spin_hint() { __asm__ __volatile__("yield" ::: "memory"); }
inline unsigned popcount64(uint64_t x) { return (unsigned)__builtin_popcountll(x); }

// Zeroes the 64-byte lines [from, to) (both 64-byte aligned) with DC ZVA.
// Returns false when the zeroing block is not 64 bytes; the caller then stores.
inline bool zero_lines(unsigned char* from, unsigned char* to) {
  if (g_arch.zero_block != 64) return false;
  for (; from < to; from += 64) __asm__ __volatile__("dc zva, %0" : : "r"(from) : "memory");
  return true;
}

inline bool copy_middle(unsigned char*, const unsigned char*, size_t) { return false; }

// Two 16-byte loads that bypass the caches.
inline void load32_stream(const unsigned char* p, v16& a, v16& b) {
  __asm__ __volatile__("ldnp %q0, %q1, [%2]" : "=w"(a), "=w"(b) : "r"(p) : "memory");
}

#elif defined(__x86_64__)

inline uint64_t cycle_counter() {
  uint32_t lo, hi;
  __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
  return ((uint64_t)hi << 32) | lo;
}
inline void spin_hint() { __asm__ __volatile__("pause" ::: "memory"); }
inline unsigned popcount64(uint64_t x) {
  if (__builtin_expect(g_arch.popcnt, 1)) {
    uint64_t r;
    __asm__("popcnt %1, %0" : "=r"(r) : "r"(x) : "cc");
    return (unsigned)r;
  }
  return (unsigned)__builtin_popcountll(x);
}

// x86-64 has no line-zeroing instruction; `rep stosb` clears whole lines
// without reading them first on processors with fast string stores.
inline bool zero_lines(unsigned char* from, unsigned char* to) {
  if (to <= from) return true;
  size_t n = (size_t)(to - from);
  __asm__ __volatile__("rep stosb" : "+D"(from), "+c"(n) : "a"(0) : "memory");
  return true;
}

// Copies the middle of a large copy with the processor's string move, which
// runs at full cache-line width on processors with fast string moves. Returns
// false where the caller's own loops serve better.
inline bool copy_middle(unsigned char* d, const unsigned char* s, size_t n) {
  if (!g_arch.string_copy) return false;
  __asm__ __volatile__("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return true;
}

// Streaming read: a non-temporal prefetch well ahead, then plain loads.
inline void load32_stream(const unsigned char* p, v16& a, v16& b) {
  __builtin_prefetch(p + 1024, 0, 0);  // prefetchnta
  a = *(const v16*)p;
  b = *(const v16*)(p + 16);
}

#else

inline uint64_t cycle_counter() { return 0; }
inline void spin_hint() {}
inline unsigned popcount64(uint64_t x) { return (unsigned)__builtin_popcountll(x); }
inline bool zero_lines(unsigned char*, unsigned char*) { return false; }
inline bool copy_middle(unsigned char*, const unsigned char*, size_t) { return false; }
inline void load32_stream(const unsigned char* p, v16& a, v16& b) {
  a = *(const v16*)p;
  b = *(const v16*)(p + 16);
}

#endif

}  // namespace wuq

namespace wuq {
// An identity of the calling thread that costs one instruction to read: the
// thread pointer.
inline uint64_t thread_self() {
#if defined(__aarch64__)
  uint64_t v;
  __asm__("mrs %0, tpidr_el0" : "=r"(v));
  return v;
#elif defined(__x86_64__)
  uint64_t v;
  __asm__("mov %%fs:0, %0" : "=r"(v));
  return v;
#else
  return 1;
#endif
}
}  // namespace wuq
