// Large blocks of the multi-thread build: runs of the large-run region,
// own mappings recorded in a hash of large-block records, released mappings
// of up to 128 MiB kept per mapping length for reuse, and runs of the page
// region for large zeroed requests.
#include "copyfill.h"
#include "growth.h"
#include "mapping.h"
#include "mt_state.h"

#if WUQ_MT

namespace wuq {
namespace {

constexpr uint64_t kTwoMiB = 2ull << 20;
constexpr unsigned kRecordsPerBlock = kRecordMax / sizeof(LargeBlock);

// Records are hashed by address modulo the bucket count.
inline unsigned bucket_of(const void* p) { return (unsigned)((uint64_t)p % kLargeBuckets); }

// The LargeClass whose length is exactly `length`, or null.
LargeClass* class_of_length(uint64_t length) {
  // Only nonzero multiples of 2 MiB up to kLargeClassMax can match a class. The exact test rejects
  // lengths between class lengths. For example, 34 MiB maps to the 36 MiB class and yields null.
  if (length == 0 || length > kLargeClassMax || length % kTwoMiB) return nullptr;
  LargeClass* lc = &g_mt.large_classes[g_mt.large_class_of[length / kTwoMiB]];
  return lc->length == length ? lc : nullptr;
}

// The limit is one cached mapping per 8 live ones, capped at 12 from 104 live. For example, 40
// live gives 5.
void set_cache_limit(LargeClass* lc) { lc->cache_limit = (int8_t)(lc->live < 104 ? lc->live >> 3 : 12); }

void hash_insert_locked(LargeBlock* b) {
  const unsigned h = bucket_of(b->address);
  b->prev = nullptr;
  b->next = g_mt.hash[h];
  if (b->next) b->next->prev = b;
  // Bucket heads are stored atomically because large_free and large_usable peek at them without
  // the lock.
  __atomic_store_n(&g_mt.hash[h], b, __ATOMIC_RELAXED);
}

void hash_unlink_locked(LargeBlock* b) {
  if (b->prev)
    b->prev->next = b->next;
  else
    __atomic_store_n(&g_mt.hash[bucket_of(b->address)], b->next, __ATOMIC_RELAXED);
  if (b->next) b->next->prev = b->prev;
}

LargeBlock* hash_find_locked(const void* p) {
  for (LargeBlock* b = g_mt.hash[bucket_of(p)]; b; b = b->next)
    if (b->address == p) return b;
  return nullptr;
}

// The caller holds large_lock. An empty free list is refilled with a zeroed block of chained
// records, so a fresh record has a null address. The result is null when that block cannot be
// allocated.
LargeBlock* record_take_locked(ThreadCache* tc) {
  if (!g_mt.free_records) {
    auto* block = (LargeBlock*)record_alloc(tc, kRecordMax);
    if (!block) return nullptr;
    zero_fill(block, kRecordMax);
    for (unsigned i = 0; i < kRecordsPerBlock; i++)
      block[i].next = i + 1 < kRecordsPerBlock ? &block[i + 1] : nullptr;
    g_mt.free_records = block;
  }
  LargeBlock* b = g_mt.free_records;
  g_mt.free_records = b->next;
  return b;
}

// The address is kept, and large_alloc may later use it as a mapping hint.
void record_put_locked(LargeBlock* b) {
  b->length = 0;
  b->prev = nullptr;
  b->next = g_mt.free_records;
  g_mt.free_records = b;
}

void class_count_use(LargeClass* lc) {
  lock_yielding(lc->lock);
  lc->live++;
  if ((uint32_t)lc->live > lc->peak_live) lc->peak_live = (uint32_t)lc->live;
  lc->uses++;
  set_cache_limit(lc);
  lc->lock.unlock();
}

uint64_t cursor_take(uint64_t length) {
  uint64_t c = __atomic_load_n(&g_mt.large_cursor, __ATOMIC_RELAXED), at;
  // A compare-and-swap loop moves the shared cursor past length and rounds to kLargeCursorStep. A
  // failed exchange reloads c and recomputes. The new cursor value is the hint.
  do {
    at = (c + length + kLargeCursorStep - 1) / kLargeCursorStep * kLargeCursorStep;
  } while (!__atomic_compare_exchange_n(&g_mt.large_cursor, &c, at, false, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED));
  return at;
}

void* region_run(ThreadCache* tc, size_t n, bool may_grow) {
  (void)tc;
  AllocRegion* r = &g_mt.mem.regions[kLargeRunRegion];
  uint32_t k = (uint32_t)((n + kLargeRunUnit - 1) / kLargeRunUnit);
  // Counts above 56 units are rounded up to a multiple of 8. For example, 57 becomes 64.
  if (k > 56) k = (k + 7) & ~7u;
  uint32_t u = 0;
  if (region_alloc_runs(&g_mt.mem, r, k, &u, 1, may_grow) != 1) return nullptr;
  // The run's unit count goes in a 16-bit entry at its first unit. kind_of reads it back for the
  // usable size, and release_slow reads it for the run length.
  __atomic_store_n(&((uint16_t*)r->unit_class)[u], (uint16_t)k, __ATOMIC_RELAXED);
  return (void*)(r->base + (uint64_t)u * kLargeRunUnit);
}

}  // namespace

void mt_init_large(MtShared* g) {
  for (unsigned i = 0; i < kLargeClassCount; i++) {
    // Lengths are 2 to 32 MiB in 2 MiB steps, then 36 to 64 MiB in 4 MiB steps, then from 72 MiB
    // in 8 MiB steps.
    uint64_t len = i < 16 ? (i + 1) * kTwoMiB : i < 24 ? (32 + (i - 15) * 4) << 20 : (64 + (i - 23) * 8) << 20;
    g->large_classes[i].length = (uint32_t)len;
    g->large_classes[i].pages = (int16_t)(len / kTwoMiB);
  }
  unsigned c = 0;
  for (unsigned pages = 1; pages <= 64; pages++) {
    while (g->large_classes[c].length < pages * kTwoMiB) c++;
    g->large_class_of[pages] = (uint8_t)c;
  }
  const uint64_t start = 0x700000000000ull;
  g->large_cursor = (start + kLargeCursorStep - 1) / kLargeCursorStep * kLargeCursorStep;
}

void* large_run_alloc(ThreadCache* tc, size_t n) {
  void* p = region_run(tc, n, true);
  // If the large-run region cannot serve the request even by growing, an own mapping follows
  // without zeroing.
  return p ? p : large_alloc(tc, n, false);
}

// The order is a cached mapping of the class, then a large-run unit, then a new mapping, then the
// next allocator's calloc.
void* large_alloc(ThreadCache* tc, size_t n, bool zero) {
  LargeClass* lc = nullptr;
  if (n <= kLargeClassMax) {
    // The class comes from the count of 2 MiB pages rounded up. For example, 5 MiB is 3 pages and
    // gets the 6 MiB class.
    lc = &g_mt.large_classes[g_mt.large_class_of[(n + kTwoMiB - 1) / kTwoMiB]];
    if (ld_shared(lc->cached) > 0) {
      LargeBlock* b = nullptr;
      lock_yielding(lc->lock);
      if (lc->cached > 0) {
        b = lc->cache[--lc->cached];
        lc->live++;
        if ((uint32_t)lc->live > lc->peak_live) lc->peak_live = (uint32_t)lc->live;
        lc->uses++;
        set_cache_limit(lc);
      }
      lc->lock.unlock();
      if (b) {
        b->length = lc->length;
        lock_yielding(g_mt.large_lock);
        hash_insert_locked(b);
        g_mt.large_lock.unlock();
        // A reused mapping still holds old contents, so it is zeroed when asked.
        if (zero) zero_fill(b->address, b->length);
        return b->address;
      }
    }
  }
  if (n <= kLargeRunMax) {
    // The region may grow only for requests up to kLargeRunBound.
    if (void* p = region_run(tc, n, n <= kLargeRunBound)) {
      if (zero) zero_fill(p, n);
      return p;
    }
  }
  lock_yielding(g_mt.large_lock);
  LargeBlock* b = record_take_locked(tc);
  g_mt.large_lock.unlock();
  const uint64_t length = lc ? lc->length : (n + kTwoMiB - 1) & ~(kTwoMiB - 1);
  void* m = nullptr;
  if (b) {
    // A recycled record's old address is the hint only for lengths up to one cursor step.
    // Otherwise, and for fresh records, the cursor supplies it.
    const uint64_t hint = b->address && length <= kLargeCursorStep ? (uint64_t)b->address : cursor_take(length);
    m = map_pages((void*)hint, length);
  }
  if (!m) {
    if (b) {
      lock_yielding(g_mt.large_lock);
      record_put_locked(b);
      g_mt.large_lock.unlock();
    }
    // The record goes back, and the request falls to the next allocator's calloc for n bytes.
    NextAllocator* next = next_allocator();
    void* (*cal)(size_t, size_t) = __atomic_load_n(&next->calloc, __ATOMIC_ACQUIRE);
    return cal ? cal(1, n) : nullptr;
  }
  count_mapped(&g_mt.mem, length);
  b->address = (uint8_t*)m;
  b->length = length;
  lock_yielding(g_mt.large_lock);
  hash_insert_locked(b);
  g_mt.large_lock.unlock();
  if (lc) class_count_use(lc);
  return m;
}

bool large_free(void* p) {
  // An empty bucket, checked without the lock, means p is no large block here.
  if (!ld_shared(g_mt.hash[bucket_of(p)])) return false;
  lock_yielding(g_mt.large_lock);
  LargeBlock* b = hash_find_locked(p);
  if (!b) {
    g_mt.large_lock.unlock();
    return false;
  }
  hash_unlink_locked(b);
  // A mapping grown in place by realloc has a length of no class: it is
  // unmapped, never filed under a class of another length.
  LargeClass* lc = class_of_length(b->length);
  const uint64_t length = b->length;
  if (!lc) {
    record_put_locked(b);
    g_mt.large_lock.unlock();
    unmap_pages(p, length);
    count_unmapped(&g_mt.mem, length);
    return true;
  }
  LargeBlock* out[12];
  int outs = 0;
  lock_yielding(lc->lock);
  lc->live--;
  set_cache_limit(lc);
  // The top of the cache holds the newest entry, which large_alloc reuses first. Once the count
  // reaches the limit, the oldest go out. For example, 6 cached with limit 6 keeps 3 and unmaps 3.
  lc->cache[lc->cached++] = b;
  if (lc->cached >= lc->cache_limit) {
    int keep = lc->cached / 2;
    if (keep > lc->cache_limit) keep = lc->cache_limit;
    outs = lc->cached - keep;
    for (int i = 0; i < outs; i++) out[i] = lc->cache[i];
    for (int i = 0; i < keep; i++) lc->cache[i] = lc->cache[outs + i];
    lc->cached = (int8_t)keep;
    for (int i = 0; i < outs; i++) {
      out[i]->length = length;
      record_put_locked(out[i]);
    }
  }
  lc->lock.unlock();
  g_mt.large_lock.unlock();
  // Unmapping happens after both locks are dropped.
  for (int i = 0; i < outs; i++) {
    unmap_pages(out[i]->address, length);
    count_unmapped(&g_mt.mem, length);
  }
  return true;
}

size_t large_usable(const void* p) {
  if (!ld_shared(g_mt.hash[bucket_of(p)])) return 0;
  lock_yielding(g_mt.large_lock);
  LargeBlock* b = hash_find_locked(p);
  // 0 means p is no recorded large block.
  const size_t n = b ? b->length : 0;
  g_mt.large_lock.unlock();
  return n;
}

bool large_grow_in_place(void* p, size_t old_len, size_t size) {
  const uint64_t want = (uint64_t)p + old_len;
  // Maps the bytes just past the block. A mapping placed elsewhere is undone and reported as
  // failure.
  void* m = map_pages((void*)want, size - old_len);
  if (!m) return false;
  count_mapped(&g_mt.mem, size - old_len);
  if ((uint64_t)m != want) {
    unmap_pages(m, size - old_len);
    count_unmapped(&g_mt.mem, size - old_len);
    return false;
  }
  lock_yielding(g_mt.large_lock);
  // The grown length has no class, so large_free unmaps rather than caches it.
  if (LargeBlock* b = hash_find_locked(p)) b->length = size;
  g_mt.large_lock.unlock();
  return true;
}

void* page_region_alloc(ThreadCache* tc, size_t n) {
  (void)tc;
  AllocRegion* r = &g_mt.mem.regions[kPageRegionMt];
  // The region uses 64 KiB units, and the unit count goes at the first unit. For example, 600000
  // bytes is 10 units.
  const uint32_t k = (uint32_t)((n + 65535) / 65536);
  uint32_t u = 0;
  if (region_alloc_runs(&g_mt.mem, r, k, &u, 1, true) != 1) return nullptr;
  __atomic_store_n(&r->unit_class[u], (uint8_t)k, __ATOMIC_RELAXED);
  return (void*)(r->base + (uint64_t)u * 65536);
}

}  // namespace wuq

#endif
