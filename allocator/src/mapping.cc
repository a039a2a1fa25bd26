// The allocator's contact with the kernel and the return of runs to regions.
#include "mapping.h"

#include <errno.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "copyfill.h"
#include "growth.h"
#include "sort.h"

namespace wuq {
namespace {

void* sys_mmap(void* addr, size_t len, int prot, int flags, int fd, long off) {
  return mmap(addr, len, prot, flags, fd, (off_t)off);
}
long sys_write(int fd, const void* buf, size_t len) { return (long)write(fd, buf, len); }
int sys_getcpu(unsigned* cpu, unsigned* node) {
  return (int)syscall(SYS_getcpu, cpu, node, nullptr);
}

// Every kernel call goes through g_os, so the table can be swapped; os_ops_reset puts these real
// calls back.
constexpr OsOps kRealOs = {&sys_mmap, &munmap, &madvise, &sys_write, &sys_getcpu};

}  // namespace

OsOps g_os = kRealOs;
void os_ops_reset() { g_os = kRealOs; }

// Without MAP_FIXED the address is only a hint, so callers compare the result with addr;
// MAP_FAILED becomes null.
void* map_pages(void* addr, size_t len) {
  void* p = g_os.mmap(addr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void* map_huge_pages(void* addr, size_t len) {
  void* p = g_os.mmap(addr, len, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

int unmap_pages(void* addr, size_t len) { return g_os.munmap(addr, len); }

// Builds the line in a stack buffer and writes it to fd 2, with no allocation or formatted output;
// the longest line is 104 bytes, within buf.
void map_warning(uint64_t addr, uint64_t len) {
  static const char kHead[] = "WUQMalloc warning: Unable to map virtual memory (address=0x";
  static const char kHex[] = "0123456789ABCDEF";
  char buf[128];
  size_t at = 0;
  for (size_t i = 0; i + 1 < sizeof kHead; i++) buf[at++] = kHead[i];
  // Shifts 60 down to 0 give 16 hex digits, leading zeros included.
  for (int shift = 60; shift >= 0; shift -= 4) buf[at++] = kHex[(addr >> shift) & 15];
  for (const char* s = ", size="; *s; s++) buf[at++] = *s;
  char digits[20];
  int nd = 0;
  // Digits are collected lowest first and copied out in reverse; the do loop prints 0 for a zero
  // length.
  do {
    digits[nd++] = (char)('0' + len % 10);
    len /= 10;
  } while (len != 0);
  while (nd > 0) buf[at++] = digits[--nd];
  buf[at++] = ')';
  buf[at++] = '\n';
  (void)g_os.write(2, buf, at);
}

// Up to three attempts, retrying only while errno is EAGAIN; returns the last result.
int advise_retry(void* addr, size_t len, int advice) {
  int r = 0;
  for (int i = 0; i < 3; i++) {
    r = g_os.madvise(addr, len, advice);
    if (r == 0 || errno != EAGAIN) break;
  }
  return r;
}

void count_mapped(MemState* st, uint64_t len) {
#if WUQ_MT
  // A thread that maps and unmaps between our addition and our read of the
  // unmapped bytes makes the difference fall short, even below zero, where as
  // an unsigned number it would pass for the largest of all and make the
  // process look large: such a difference raises nothing. In one total order
  // of the three operations the difference never overstates what is held.
  const uint64_t mapped = __atomic_add_fetch(&st->mapped_bytes, len, __ATOMIC_SEQ_CST);
  const uint64_t unmapped = __atomic_load_n(&st->unmapped_bytes, __ATOMIC_SEQ_CST);
  if (mapped > unmapped && mapped - unmapped > __atomic_load_n(&st->peak_bytes, __ATOMIC_RELAXED))
    __atomic_store_n(&st->peak_bytes, mapped - unmapped, __ATOMIC_RELAXED);
  // The 2 GiB switch: once the process has been large, regions may shrink
  // and large free areas go back to the system.
  if (__atomic_load_n(&st->peak_bytes, __ATOMIC_RELAXED) > 0x7FFFFFFF) {
    if (!__atomic_load_n(&st->shrink_switched, __ATOMIC_RELAXED)) {
      __atomic_store_n(&st->shrink_switched, 1, __ATOMIC_RELAXED);
      for (unsigned i = 0; i < kRegionCount; i++)
        __atomic_store_n(&st->regions[i].shrink_enabled, 1, __ATOMIC_RELAXED);
    }
    if (!__atomic_load_n(&st->area_switched, __ATOMIC_RELAXED)) {
      __atomic_store_n(&st->area_switched, 1, __ATOMIC_RELAXED);
      for (unsigned i = 0; i < kRegionCount; i++)
        __atomic_store_n(&st->regions[i].area_release_enabled, 1, __ATOMIC_RELAXED);
    }
  }
#else
  st->mapped_bytes += len;
  st->current_bytes = st->mapped_bytes - st->unmapped_bytes;
  if (st->current_bytes > st->peak_bytes) st->peak_bytes = st->current_bytes;
#endif
}

void count_unmapped(MemState* st, uint64_t len) {
#if WUQ_MT
  __atomic_add_fetch(&st->unmapped_bytes, len, __ATOMIC_SEQ_CST);
#else
  st->unmapped_bytes += len;
  st->current_bytes = st->mapped_bytes - st->unmapped_bytes;
#endif
}

namespace {

// Both helpers mask and so need a power-of-two alignment.
inline uint64_t round_up(uint64_t x, uint64_t a) { return (x + a - 1) & ~(a - 1); }
inline uint64_t round_down(uint64_t x, uint64_t a) { return x & ~(a - 1); }

// Lowers high_water to just above the highest bitmap byte that is not zero.
// Returns true when it moved.
bool lower_high_water(AllocRegion* r) {
  // high_water counts units, so its bitmap byte is high_water >> 3; the scan goes down eight bytes
  // at a time, then byte by byte, and the result is a multiple of 8. With high water 100 and
  // highest nonzero byte 5, it becomes 48; an all-zero bitmap gives 0.
  const uint8_t* bm = r->bitmap;
  int64_t h = r->high_water >> 3;
  if (bm[h] != 0) return false;
  int64_t i = h - 1;
  while (i >= 8 && *(const u64u*)(bm + i - 7) == 0) i -= 8;
  while (i >= 0 && bm[i] == 0) i--;
  const uint32_t v = (uint32_t)(8 * (i + 1));
  if (v < r->high_water) {
    r->high_water = v;
    return true;
  }
  return false;
}

#if WUQ_MT
// Hands a large stretch of free units around a released run back with
// MADV_FREE, in whole granules not already returned.
void release_free_area(AllocRegion* r, uint32_t u, uint32_t n) {
  const uint8_t* bm = r->bitmap;
  // The search starts at the byte holding the middle of the released run and falls back to an
  // adjacent zero byte when that one is not zero.
  const uint64_t mid = (uint64_t)u + n / 2;
  const uint64_t top = r->total / 8;
  uint64_t c = mid >> 3;
  if (bm[c] != 0) {
    if (mid >= 8 && bm[c - 1] == 0)
      c = c - 1;
    else if (c < top && bm[c + 1] == 0)
      c = c + 1;
    else
      return;
  }
  uint64_t lo = c, hi = c;
  while (lo > 0 && bm[lo - 1] == 0) lo--;
  while (hi < top && bm[hi + 1] == 0) hi++;
  const uint64_t unit = r->unit_size, granule = r->granule;
  // The free stretch, in whole zero bytes, must exceed 0x1FFFFFF bytes.
  if ((hi - lo + 1) * 8 * unit <= 0x1FFFFFF) return;
  // g1 rounds up and g2 rounds down, so only granules lying wholly inside the stretch are advised;
  // granules already in state 2 at either end are trimmed off first.
  uint64_t g1 = (8 * lo * unit + granule - 1) / granule;
  uint64_t g2 = 8 * (hi + 1) * unit / granule;
  if (g1 >= g2) return;
  while (g1 < g2 && ld_shared(r->page_state[g1]) == 2) g1++;
  while (g2 > g1 && ld_shared(r->page_state[g2 - 1]) == 2) g2--;
  if (g1 >= g2 || (g2 - g1) * granule <= 0x1FFFFFF) return;
  advise_retry((void*)(r->base + g1 * granule), (g2 - g1) * granule, MADV_FREE);
  for (uint64_t g = g1; g < g2; g++) st_shared(r->page_state[g], (uint8_t)2);
}
#endif

}  // namespace

void region_release_run(MemState* st, AllocRegion* r, uint32_t u, uint32_t n, unsigned flags) {
  (void)st;
  (void)flags;
  // Lowering the hint lets the next search start no later than this run.
  if (r->hint > u) st_shared(r->hint, u);
  st_shared(r->free, r->free + n);
#if WUQ_MT
  const bool page_region = r->id == kPageRegionMt;
#else
  const bool page_region = r->id == kPageRegion;
#endif
  if (page_region) {
    const uint64_t start = round_up(r->base + (uint64_t)u * r->unit_size, r->release_page);
    uint64_t end = round_down(r->base + (uint64_t)(u + n) * r->unit_size, r->release_page);
#if WUQ_MT
    if (end > r->base + r->length) end = r->base + r->length;
#endif
    // Whole pages inside a released page-region run are dropped; if the advice fails they are
    // zeroed instead.
    if (start < end && advise_retry((void*)start, end - start, MADV_DONTNEED) != 0)
      zero_fill((void*)start, end - start);
  }
  // A run of up to 56 bits starting at bit u & 7 fits in one 64-bit AND at byte u >> 3; longer
  // runs clear (n + 7) / 8 whole bytes, so u = 64 and n = 100 clear bytes 8 to 20.
  if (n <= 56) {
    bm_and_word(r->bitmap, u >> 3, ~(((1ull << n) - 1) << (u & 7)));
  } else {
    bm_fill(r->bitmap, u >> 3, (n + 7) / 8, 0);
  }
  // The peak is recorded before the high water can be lowered.
  if (r->peak_high_water < r->high_water) r->peak_high_water = r->high_water;
  const bool lowered = lower_high_water(r);
#if WUQ_MT
  (void)lowered;
  if ((flags & kReleaseArea) && ld_shared(r->area_release_enabled) && r->length > 0x1FFFFFF)
    release_free_area(r, u, n);
#else
  // A cut that succeeds ends the release; the group check below is skipped.
  if ((flags & kReleaseShrink) && st->current_bytes > 0x60000000 && lowered) {
    if (region_shrink(st, r)) return;
  }
  if ((flags & kReleaseGroup) && r->id != kPageRegion) {
    // The run is widened to its aligned group: mask 63, u = 70 and n = 10 give units 64 to 128. If
    // every bitmap byte in that range is zero, the whole pages within it are freed with MADV_FREE;
    // a group reaching past total is left alone.
    const uint64_t group = r->release_group_mask + 1;
    const uint64_t lo = u & ~r->release_group_mask;
    const uint64_t hi = round_up((uint64_t)u + n, group);
    if (hi > r->total) return;
    const uint8_t* bm = r->bitmap;
    uint64_t i = lo >> 3;
    const uint64_t last = hi >> 3;
    for (; i + 8 <= last; i += 8)
      if (*(const u64u*)(bm + i) != 0) return;
    for (; i < last; i++)
      if (bm[i] != 0) return;
    const uint64_t start = round_up(r->base + lo * r->unit_size, r->release_page);
    const uint64_t end = round_down(r->base + hi * r->unit_size, r->release_page);
    if (start < end) advise_retry((void*)start, end - start, MADV_FREE);
  }
#endif
}

}  // namespace wuq

#if WUQ_MT
namespace wuq {

void region_free_run(MemState* st, AllocRegion* r, uint32_t u, uint32_t n, bool shrink, bool release) {
  // bitmap_lock covers both the release and the shrink attempt, as region_try_shrink requires.
  r->bitmap_lock.lock();
  region_release_run(st, r, u, n, release ? (unsigned)kReleaseArea : 0u);
  if (shrink && ld_shared(r->shrink_enabled)) region_try_shrink(st, r);
  r->bitmap_lock.unlock();
}

void region_free_batch(RunCacheEntry* entries, uint32_t* slots, MemState* st, uint32_t n) {
  // Entries are indexed by run length n. The stack is sorted highest unit first, the first half
  // goes back to the record-pool region and the rest moves to the bottom: a count of 5 gives back
  // 2 runs and keeps 3.
  RunCacheEntry& e = entries[n];
  if (e.count <= 1) return;
  uint32_t* runs = slots + e.stack_base;
  sort_u32_desc(runs, 0, e.count - 1);
  const uint32_t give = e.count / 2;
  AllocRegion* r = &st->regions[kRecordPoolRegion];
  r->bitmap_lock.lock();
  for (uint32_t i = 0; i < give; i++) region_release_run(st, r, runs[i], n, 0);
  r->bitmap_lock.unlock();
  for (uint32_t i = give; i < e.count; i++) runs[i - give] = runs[i];
  e.count = (uint16_t)(e.count - give);
}

void region_free_all_batches(RunCacheEntry* entries, uint32_t* slots, MemState* st) {
  bool any = false;
  // The lock is taken only when some length from 1 to 56 has cached runs; every one of them is
  // then released.
  for (uint32_t n = 1; n <= 56; n++) any |= entries[n].count != 0;
  if (!any) return;
  AllocRegion* r = &st->regions[kRecordPoolRegion];
  r->bitmap_lock.lock();
  for (uint32_t n = 1; n <= 56; n++) {
    for (uint32_t i = 0; i < entries[n].count; i++)
      region_release_run(st, r, slots[entries[n].stack_base + i], n, 0);
    entries[n].count = 0;
  }
  r->bitmap_lock.unlock();
}

}  // namespace wuq
#endif
