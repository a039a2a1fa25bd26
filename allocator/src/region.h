// Regions: contiguous anonymous mappings at fixed places in the address space,
// cut into units tracked by one bit each. This header holds the address
// layout, the region record, the process-wide memory state and the lookup of
// an address to its region and unit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "config.h"
#include "spinlock.h"

namespace wuq {

constexpr uint64_t kSlotShift = 37;  // 128 GiB slots
constexpr uint64_t kSlotMask = (1ull << kSlotShift) - 1;
constexpr uint64_t kAddressTop = 0xFFFFFFFFFFFFull;
constexpr uint64_t kHugePage = 2ull << 20;

#if WUQ_MT
constexpr unsigned kRegionCount = 21;
constexpr uint64_t kWindowShift = 42;  // 4 TiB windows
constexpr unsigned kCandidates = 63;
#else
constexpr unsigned kRegionCount = 6;
constexpr uint64_t kWindowShift = 40;  // 1 TiB windows
constexpr unsigned kCandidates = 255;
#endif

// Fixed properties of one region of the build.
struct RegionSpec {
  uint32_t unit_size;
  uint32_t capacity;  // most units
  uint32_t granule;   // growth step (multi-thread) and page-state granule
  bool huge_allowed;  // single-thread: explicit huge pages may back it
};

#if WUQ_MT
constexpr RegionSpec kRegionSpecs[kRegionCount] = {
    {70016, 1962900, 8u << 20, false},  {541312, 200000, 8u << 20, false},
    {1066112, 69000, 8u << 20, false},  {2114432, 64936, 8u << 20, false},
    {4212352, 24250, 8u << 20, false},  {8406656, 16284, 8u << 20, false},
    {16793984, 4290, 16u << 20, false}, {640, 16384, 2u << 20, false},
    {1152, 16384, 2u << 20, false},     {2176, 16384, 2u << 20, false},
    {4224, 16384, 2u << 20, false},     {8320, 16384, 2u << 20, false},
    {16512, 16384, 2u << 20, false},    {32896, 16384, 2u << 20, false},
    {65664, 16384, 4u << 20, false},    {131200, 16384, 8u << 20, false},
    {33574784, 2530, 32u << 20, false}, {262272, 16384, 16u << 20, false},
    {524672, 261888, 32u << 20, false}, {65536, 65536, 2u << 20, false},
    {384, 8388608, 2u << 20, false},
};
#else
constexpr RegionSpec kRegionSpecs[kRegionCount] = {
    {134272, 262144, 2u << 20, true}, {134272, 262144, 2u << 20, true},
    {32896, 2097152, 2u << 20, true}, {264064, 262144, 2u << 20, true},
    {2176, 65536, 2u << 20, false},   {65536, 65536, 2u << 20, false},
};
constexpr unsigned kPageRegion = 5;
constexpr unsigned kRecordRegion = 4;
#endif

// Zero bytes kept behind every bitmap so that word reads near the end stay
// inside the array and meet free bits.
constexpr size_t kBitmapPad = 64;
constexpr size_t bitmap_bytes(uint32_t capacity) { return (capacity + 7) / 8 + kBitmapPad; }

struct AllocRegion {
  uint64_t base;    // first byte of the mapping; 0 until the first reservation
  uint64_t length;  // bytes now mapped
#if WUQ_MT
  uint64_t reciprocal;  // unit_reciprocal(unit_size)
#endif
  uint64_t slot_base;  // id << 37
#if !WUQ_MT
  uint64_t release_group_mask;  // release group size - 1
#endif
  uint8_t* bitmap;
#if WUQ_MT
  void** small_span_records;
  void** span_records;
  uint8_t* unit_class;
  uint8_t* page_state;
  uint64_t min_slack;
  uint32_t granule;
#else
  uint8_t* huge_bitmap;  // one bit per 2 MiB mapped as an explicit huge page
  uint8_t* unit_class;
#endif
  uint32_t unit_size;
  uint32_t release_page;
  uint32_t sys_page;
#if !WUQ_MT
  uint32_t free;
  uint32_t capacity;
#else
  uint32_t capacity;
  uint32_t total;
  uint32_t spans_ready;
  uint32_t free;
#endif
#if !WUQ_MT
  uint32_t total;
#endif
  uint32_t hint;
  uint32_t high_water;
  uint32_t peak_high_water;
  uint32_t start_offset;
#if !WUQ_MT
  uint16_t grow_count;
  uint16_t shrink_count;
#endif
  uint8_t id;
  uint8_t may_grow;
#if WUQ_MT
  uint8_t shrink_enabled;
  uint8_t area_release_enabled;
  alignas(128) SpinLock64 grow_lock;
  alignas(128) SpinLock64 bitmap_lock;
  char pad_[120];
#endif
};

// Fields and bitmap bytes that the multi-thread build reads without the
// bitmap lock (optimistic searches, checked again under the lock) are read
// and written as relaxed atomics: plain loads and stores on the target, and
// visible to ThreadSanitizer. Bitmap words are handled byte by byte under
// ThreadSanitizer, which has no unaligned atomics. The single-thread build
// uses plain accesses.
#if WUQ_MT
template <typename T>
inline T ld_shared(const T& x) {
  return __atomic_load_n(&x, __ATOMIC_RELAXED);
}
template <typename T>
inline void st_shared(T& x, T v) {
  __atomic_store_n(&x, v, __ATOMIC_RELAXED);
}
inline uint8_t bm_byte(const uint8_t* bm, uint64_t i) { return __atomic_load_n(bm + i, __ATOMIC_RELAXED); }
inline void bm_set_byte(uint8_t* bm, uint64_t i, uint8_t v) { __atomic_store_n(bm + i, v, __ATOMIC_RELAXED); }
#else
template <typename T>
inline T ld_shared(const T& x) {
  return x;
}
template <typename T>
inline void st_shared(T& x, T v) {
  x = v;
}
inline uint8_t bm_byte(const uint8_t* bm, uint64_t i) { return bm[i]; }
inline void bm_set_byte(uint8_t* bm, uint64_t i, uint8_t v) { bm[i] = v; }
#endif
#if WUQ_MT && defined(__SANITIZE_THREAD__)
inline uint64_t bm_word(const uint8_t* bm, uint64_t b) {
  uint64_t w = 0;
  for (unsigned i = 0; i < 8; i++) w |= (uint64_t)bm_byte(bm, b + i) << (8 * i);
  return w;
}
inline void bm_or_word(uint8_t* bm, uint64_t b, uint64_t m) {
  for (unsigned i = 0; i < 8; i++)
    if (uint8_t v = (uint8_t)(m >> (8 * i))) __atomic_fetch_or(bm + b + i, v, __ATOMIC_RELAXED);
}
inline void bm_and_word(uint8_t* bm, uint64_t b, uint64_t m) {
  for (unsigned i = 0; i < 8; i++)
    if (uint8_t v = (uint8_t)(m >> (8 * i)); v != 0xFF) __atomic_fetch_and(bm + b + i, v, __ATOMIC_RELAXED);
}
inline void bm_fill(uint8_t* bm, uint64_t b, uint64_t n, uint8_t v) {
  for (uint64_t i = 0; i < n; i++) bm_set_byte(bm, b + i, v);
}
#else
typedef uint64_t bm_u64u __attribute__((aligned(1), may_alias));
inline uint64_t bm_word(const uint8_t* bm, uint64_t b) { return *(const bm_u64u*)(bm + b); }
inline void bm_or_word(uint8_t* bm, uint64_t b, uint64_t m) { *(bm_u64u*)(bm + b) |= m; }
inline void bm_and_word(uint8_t* bm, uint64_t b, uint64_t m) { *(bm_u64u*)(bm + b) &= m; }
void bm_fill(uint8_t* bm, uint64_t b, uint64_t n, uint8_t v);
#endif

// Unit of an offset inside a region without a division: a 64-bit fixed-point
// reciprocal and a 128-bit product. The product cannot overflow (offsets near
// the top of the record pool times its reciprocal exceed 2^64), and with 64
// fraction bits the result is exact for every offset below 2^37, also in the
// last bytes of a unit, where a 44-bit reciprocal rounds up to the next unit.
inline uint64_t unit_reciprocal(uint32_t unit_size) { return ~0ull / unit_size + 1; }
inline uint32_t unit_of_offset(uint64_t offset, uint64_t reciprocal) {
  return (uint32_t)(((unsigned __int128)offset * reciprocal) >> 64);
}

typedef int (*RunAllocFn)(AllocRegion* region, uint32_t* units_out, int count);

// Replaceable system calls: tests inject their own to simulate the kernel.
struct OsOps {
  void* (*mmap)(void* addr, size_t len, int prot, int flags, int fd, long off);
  int (*munmap)(void* addr, size_t len);
  int (*madvise)(void* addr, size_t len, int advice);
  long (*write)(int fd, const void* buf, size_t len);
  int (*getcpu)(unsigned* cpu, unsigned* node);
};
extern OsOps g_os;
void os_ops_reset();  // back to the real system calls

#if WUQ_MT
struct RegionBounds {
  uint64_t base, length;
};
// One length class of a thread's cache of record-pool runs: `count` first
// units of free runs at slots stack_base .. stack_base + count - 1.
struct RunCacheEntry {
  uint32_t stack_base;
  uint16_t capacity;
  uint16_t count;
};
constexpr unsigned kRecordPoolRegion = 20;
constexpr unsigned kPageRegionMt = 19;
constexpr uint64_t kMetaCursorStart = 0x70000B600000ull;
#endif

// Process-wide memory state shared by the region code.
struct MemState {
  AllocRegion regions[kRegionCount];
  RunAllocFn run_dispatch[57];
  uint64_t mapped_bytes;
  uint64_t unmapped_bytes;
  uint64_t peak_bytes;
#if WUQ_MT
  RegionBounds region_bounds[32];
  uint64_t meta_cursor;
  uint8_t shrink_switched;  // once-only flags of the 2 GiB switch
  uint8_t area_switched;
#else
  uint64_t current_bytes;
  uint64_t huge_page_budget;
  uint64_t huge_pages_in_use;
  uint8_t thp_mode;  // 0 never, 1 madvise, 2 always
  // Called after a region's base or length changed (class caches keep copies).
  void (*publish_bounds)(MemState* st, AllocRegion* region);
  void* owner;
#endif
};

// The release group of a single-thread region: the smallest power of two
// p >= 256 units with p * unit_size > 0x0FFFFFFF, or 128 when 128 units
// already exceed that.
uint64_t release_group(uint32_t unit_size);

// Sets up region `id` of `st` on caller-supplied bitmaps (zeroed, sized with
// bitmap_bytes). `capacity` may be smaller than the build's for tests.
// `extra` is the huge-page bitmap (single-thread) or the page-state bytes
// (multi-thread, capacity * unit_size / granule + 2 bytes).
void region_init(MemState* st, unsigned id, uint8_t* bitmap, uint8_t* extra,
                 uint8_t* unit_class, uint32_t capacity, uint32_t sys_page);

// Fills a run dispatch table (entries 0 and 1: the single-unit search).
void fill_run_dispatch(RunAllocFn table[57]);

int alloc_run_1(AllocRegion* region, uint32_t* units_out, int count);
int64_t alloc_run_long(AllocRegion* region, uint32_t n);
RunAllocFn run_allocator(unsigned n);  // n = 1 .. 56

// Takes the run of n units at unit u when it is free and inside `total`, as
// the searches take runs (n > 56: u a multiple of 8, whole bytes marked,
// `free` charged n); false, with nothing taken, otherwise. Multi-thread
// build: the caller holds bitmap_lock.
bool region_take_units(AllocRegion* region, uint32_t u, uint32_t n);

// Takes up to `count` runs of `n` units, first units in units_out in
// non-increasing order; grows the region when allowed. Returns the count.
int region_alloc_runs(MemState* st, AllocRegion* region, uint32_t n, uint32_t* units_out,
                      int count, bool may_grow);

// Region of an address, or null.
#if WUQ_MT
inline AllocRegion* region_of(MemState* st, uint64_t p) {
  const uint64_t id = (p >> kSlotShift) & 31;
  const RegionBounds& b = st->region_bounds[id];
  return p - ld_shared(b.base) < __atomic_load_n(&b.length, __ATOMIC_ACQUIRE) ? &st->regions[id] : nullptr;
}
inline uint32_t region_unit(const AllocRegion* r, uint64_t p) {
  const uint64_t off = p & kSlotMask;
  return r->id == 0 ? (uint32_t)(off / 70016) : unit_of_offset(off, r->reciprocal);
}
// Accounts a mapping that now has `length` bytes (bitmap_lock held).
void region_extend(MemState* st, AllocRegion* region, uint64_t length);
// Marks the granules under new runs as in use.
void region_mark_pages(AllocRegion* region, uint32_t n, const uint32_t* units, int count);
#else
inline AllocRegion* region_of(MemState* st, uint64_t p) {
  const uint64_t id = (p >> kSlotShift) & 7;
  if (id >= kRegionCount) return nullptr;
  AllocRegion* r = &st->regions[id];
  return p - r->base < r->length ? r : nullptr;
}
inline uint32_t region_unit(const AllocRegion* r, uint64_t p) {
  return (uint32_t)((p & kSlotMask) / r->unit_size);
}
#endif

}  // namespace wuq
