// The record pool of the multi-thread build: runs of 384-byte units of
// region 20 for span-list blocks, separate span bitmaps, fall-back span
// records and the blocks of large-block records, cached per thread by run
// length.
#include <stdlib.h>

#include "mapping.h"
#include "mt_state.h"

#if WUQ_MT

namespace wuq {

void* record_alloc(ThreadCache* tc, size_t n) {
  AllocRegion* r = &g_mt.mem.regions[kRecordPoolRegion];
  if (n <= kRecordMax && tc) {
    const uint32_t k = n == 0 ? 1 : (uint32_t)((n + kRecordUnit - 1) / kRecordUnit);
    RunCacheEntry& e = tc->run_cache[k];
    uint32_t* slots = tc->run_slots + e.stack_base;
    if (e.count == 0) {
      const int want = e.capacity / 2 > 0 ? e.capacity / 2 : 1;
      const int got = region_alloc_runs(&g_mt.mem, r, k, slots, want, true);
      for (int i = 0; i < got; i++) __atomic_store_n(&r->unit_class[slots[i]], (uint8_t)k, __ATOMIC_RELAXED);
      e.count = (uint16_t)got;
    }
    if (e.count > 0) return (void*)(r->base + (uint64_t)slots[--e.count] * kRecordUnit);
  }
  NextAllocator* next = next_allocator();
  void* (*m)(size_t) = __atomic_load_n(&next->malloc, __ATOMIC_ACQUIRE);
  return m ? m(n) : nullptr;
}

void record_free(ThreadCache* tc, void* p) {
  if (!tc || tc->state != 2) abort();
  AllocRegion* r = &g_mt.mem.regions[kRecordPoolRegion];
  if (region_of(&g_mt.mem, (uint64_t)p) != r) {
    NextAllocator* next = next_allocator();
    if (auto f = __atomic_load_n(&next->free, __ATOMIC_ACQUIRE)) f(p);
    return;
  }
  const uint32_t u = region_unit(r, (uint64_t)p);
  const uint32_t k = __atomic_load_n(&r->unit_class[u], __ATOMIC_RELAXED);
  if (k == 0 || k > 56) return;
  RunCacheEntry& e = tc->run_cache[k];
  tc->run_slots[e.stack_base + e.count++] = u;
  if (e.count >= e.capacity) region_free_batch(tc->run_cache, tc->run_slots, &g_mt.mem, k);
}

}  // namespace wuq

#endif
