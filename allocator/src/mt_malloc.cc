// Entry points of the multi-thread build: malloc, calloc, free, realloc,
// aligned_alloc and malloc_usable_size. Their common case touches only the
// calling thread's class cache; everything else goes to the slow paths
// (thread caches, central lists, spans and runs, large blocks, set-up and
// the next allocator), which hold the thread's fork gate.
#include <errno.h>
#include <stdlib.h>

#include "copyfill.h"
#include "mapping.h"
#include "mt_state.h"

#if WUQ_MT

namespace wuq {
namespace {

constexpr size_t kMaxRequest = (size_t)PTRDIFF_MAX;
constexpr uint32_t kPageCallocLow = 524288;
constexpr uint32_t kPageCallocHigh = 983040;
constexpr uint32_t kCallocOwnMapping = 10485760;

void* no_memory() {
  errno = ENOMEM;
  return nullptr;
}

void* next_malloc(size_t n) {
  void* (*m)(size_t) = __atomic_load_n(&next_allocator()->malloc, __ATOMIC_ACQUIRE);
  return m ? m(n) : nullptr;
}

// The malloc slow path for a ready thread.
void* alloc_ready(ThreadCache* tc, size_t n) {
  // Routing is by size. Cached classes refill the thread cache, with the next allocator as
  // fallback. Shared classes skip the thread cache. Larger sizes use the large-run region up to
  // kLargeRunBound and own mappings beyond that.
  void* p;
  if (n <= kMtCacheLimit) {
    p = cache_refill(tc, mt_class_of(n));
    if (!p) p = next_malloc(n);
  } else if (n <= kMtLargestClass) {
    p = class_alloc_shared(tc, mt_class_of(n));
  } else if (n <= kLargeRunBound) {
    p = large_run_alloc(tc, n);
  } else {
    p = large_alloc(tc, n, false);
  }
  return p;
}

void* malloc_slow(size_t n) {
  if (n > kMaxRequest) return no_memory();
  Gate gate;
  // State 0 runs set-up, and state 2 is ready. Any other state is served by the bootstrap
  // allocator.
  if (t_state == 0) allocator_setup();
  void* p = t_state == 2 ? alloc_ready(t_cache, n) : bootstrap_alloc(n);
  return p ? p : no_memory();
}

// Where a pointer lies, for free, realloc and malloc_usable_size.
enum Kind { kForeign, kClass, kCentralOnly, kLargeRun, kPageRun, kRecordRun, kLarge, kBoot };

Kind kind_of(const void* p, unsigned* cls, size_t* usable) {
  const uint64_t a = (uint64_t)p;
  // The region id comes from 5 address bits. The unsigned subtraction rejects addresses below base
  // and at or beyond base+length in one compare.
  const unsigned id = (unsigned)((a >> kSlotShift) & 31);
  const RegionBounds& b = g_mt.mem.region_bounds[id];
  if (a - __atomic_load_n(&b.base, __ATOMIC_RELAXED) < __atomic_load_n(&b.length, __ATOMIC_ACQUIRE) &&
      id < kRegionCount) {
    AllocRegion* r = &g_mt.mem.regions[id];
    const uint32_t u = region_unit(r, a);
    if (id <= 17) {
      const unsigned c = __atomic_load_n(&r->unit_class[u], __ATOMIC_RELAXED);
      *cls = c;
      *usable = g_mt.class_sizes[c];
      // Regions up to 15 hold thread-cached classes. Regions 16 and 17 hold classes served only
      // through the central lists.
      return id <= 15 ? kClass : kCentralOnly;
    }
    if (id == kLargeRunRegion) {
      *cls = __atomic_load_n(&((const uint16_t*)r->unit_class)[u], __ATOMIC_RELAXED);
      *usable = (size_t)*cls * kLargeRunUnit;
      return kLargeRun;
    }
    *cls = __atomic_load_n(&r->unit_class[u], __ATOMIC_RELAXED);
    *usable = (size_t)*cls * r->unit_size;
    return id == kPageRegionMt ? kPageRun : kRecordRun;
  }
  if (bootstrap_owns(p)) {
    *usable = bootstrap_usable(p);
    return kBoot;
  }
  if ((*usable = large_usable(p)) != 0) return kLarge;
  return kForeign;
}

void release_slow(void* p) {
  Gate gate;
  unsigned c = 0;
  size_t usable = 0;
  switch (kind_of(p, &c, &usable)) {
    case kClass: {
      if (t_state == 0) allocator_setup();
      if (t_state != 2) abort();
      ThreadCache* tc = t_cache;
      // An object of a foreign span is not kept in this thread's cache and goes out alone through
      // small_overflow_release.
      if (foreign_span(tc, c, region_unit(&g_mt.mem.regions[0], (uint64_t)p))) {
        uint64_t one = (uint64_t)p;
        small_overflow_release(tc, c, &one, 1);
        return;
      }
      ClassCache* cc = &tc->caches[c];
      // The cache takes the object only while count+1 is below the limit. Otherwise cache_overflow
      // releases about half.
      if (cc->count + 1 < cc->limit) {
        tc->stacks[cc->stack_base + cc->count++] = p;
        return;
      }
      cache_overflow(tc, c, p);
      return;
    }
    case kCentralOnly: {
      void* one[1] = {p};
      central_push_many(t_cache, c, one, 1);
      return;
    }
    case kLargeRun: {
      AllocRegion* r = &g_mt.mem.regions[kLargeRunRegion];
      // For large runs, c holds the run's unit count.
      region_free_run(&g_mt.mem, r, region_unit(r, (uint64_t)p), c, true, true);
      return;
    }
    case kPageRun: {
      AllocRegion* r = &g_mt.mem.regions[kPageRegionMt];
      region_free_run(&g_mt.mem, r, region_unit(r, (uint64_t)p), c, false, false);
      return;
    }
    case kRecordRun:
      return;  // never handed out by the entry points
    case kBoot:
      bootstrap_free(p);
      return;
    case kLarge:
      // When large_free finds no record, the pointer goes to the next allocator.
      if (large_free(p)) return;
      [[fallthrough]];
    case kForeign:
      if (auto f = __atomic_load_n(&next_allocator()->free, __ATOMIC_ACQUIRE)) f(p);
      return;
  }
}

// Rounding of a growing realloc: fewer moves for blocks that keep growing.
size_t grow_rounding(size_t size) {
  // Sizes up to 64 round to 16 bytes. Otherwise c is the smallest power of two from 16 with 8c at
  // least size, and the step is 2c capped at 2 MiB. For example, 1000 gives c=128, step 256 and
  // 1024 bytes.
  if (size <= 64) return (size + 15) & ~(size_t)15;
  size_t c = 16;
  while (8 * c < size) c *= 2;
  const size_t step = 2 * c < (2u << 20) ? 2 * c : (2u << 20);
  return (size + step - 1) / step * step;
}

}  // namespace
}  // namespace wuq

using namespace wuq;

extern "C" {

WUQ_EXPORT void* WUQ_API(malloc)(size_t size) {
  // The class table is read only once this thread is set up (and so ordered
  // after the table was built).
  ThreadCache* tc = t_cache;
  // t_cache is non-null only on a thread that is set up.
  if (WUQ_LIKELY(size <= kMtCacheLimit && tc != nullptr)) {
    ClassCache* cc = &tc->caches[mt_class_of(size)];
    if (WUQ_LIKELY(cc->count > 0)) return tc->stacks[cc->stack_base + --cc->count];
  }
  return malloc_slow(size);
}

WUQ_EXPORT void WUQ_API(free)(void* ptr) {
  if (!ptr) return;
  const uint64_t a = (uint64_t)ptr;
  const unsigned id = (unsigned)((a >> kSlotShift) & 31);
  ThreadCache* tc = t_cache;
  // Only the thread-cached class regions 0 to 15 have a fast path.
  if (WUQ_LIKELY(id <= 15 && tc != nullptr)) {
    const RegionBounds& b = g_mt.mem.region_bounds[id];
    if (WUQ_LIKELY(a - __atomic_load_n(&b.base, __ATOMIC_RELAXED) < __atomic_load_n(&b.length, __ATOMIC_ACQUIRE))) {
      const AllocRegion* r = &g_mt.mem.regions[id];
      const uint32_t u = region_unit(r, a);
      const unsigned c = __atomic_load_n(&r->unit_class[u], __ATOMIC_RELAXED);
      ClassCache* cc = &tc->caches[c];
      if (WUQ_LIKELY(cc->count + 1 < cc->limit) && !foreign_span(tc, c, u)) {
        tc->stacks[cc->stack_base + cc->count++] = ptr;
        return;
      }
    }
  }
  // errno is saved and restored so free leaves the caller's errno as it was, whatever the slow
  // path calls.
  const int saved = errno;
  release_slow(ptr);
  errno = saved;
}

WUQ_EXPORT void* WUQ_API(calloc)(size_t count, size_t size) {
  size_t n;
  if (__builtin_mul_overflow(count, size, &n) || n > kMaxRequest) return no_memory();
  ThreadCache* tc = t_cache;
  if (n <= kMtCacheLimit && tc != nullptr) {
    ClassCache* cc = &tc->caches[mt_class_of(n)];
    if (cc->count > 0) {
      void* p = tc->stacks[cc->stack_base + --cc->count];
      zero_fill(p, n);
      return p;
    }
  }
  Gate gate;
  if (t_state == 0) allocator_setup();
  if (t_state != 2) {
    void* p = bootstrap_alloc(n);
    zero_fill(p, n);
    return p;
  }
  tc = t_cache;
  void* p = nullptr;
  // For sizes above 512 KiB up to 960 KiB, each thread counts requests per count of 64 KiB units.
  // The first 255 of each count take the normal path, and later ones use the page region.
  if (n > kPageCallocLow && n <= kPageCallocHigh) {
    const unsigned k = (unsigned)((n + 65535) / 65536);
    if (tc->calloc_counts[k] < 255) {
      tc->calloc_counts[k]++;
    } else if ((p = page_region_alloc(tc, n)) != nullptr) {
      return p;
    }
  }
  // Above 10 MiB, large_alloc makes or reuses a mapping and zeroes only where needed.
  if (n > kCallocOwnMapping) {
    p = large_alloc(tc, n, true);
    return p ? p : no_memory();
  }
  p = alloc_ready(tc, n);
  if (!p) return no_memory();
  zero_fill(p, n);
  return p;
}

WUQ_EXPORT size_t WUQ_API(malloc_usable_size)(void* ptr) {
  if (!ptr) return 0;
  unsigned c = 0;
  size_t usable = 0;
  // Any pointer kind_of recognises reports its own usable size. Only foreign ones ask the next
  // allocator.
  if (kind_of(ptr, &c, &usable) != kForeign) return usable;
  Gate gate;
  auto f = __atomic_load_n(&next_allocator()->usable_size, __ATOMIC_ACQUIRE);
  return f ? f(ptr) : 0;
}

WUQ_EXPORT void* WUQ_API(realloc)(void* ptr, size_t size) {
  if (!ptr) return WUQ_API(malloc)(size);
  if (size == 0) {
    WUQ_API(free)(ptr);
    return nullptr;
  }
  if (size > kMaxRequest) return no_memory();
  Gate gate;
  // Set-up runs before kind_of, which reads the shared tables.
  if (t_state == 0) allocator_setup();
  unsigned c = 0;
  size_t a = 0;
  const Kind kind = kind_of(ptr, &c, &a);
  if (kind == kForeign) {
    auto f = __atomic_load_n(&next_allocator()->realloc, __ATOMIC_ACQUIRE);
    return f ? f(ptr, size) : no_memory();
  }
  if (a >= size) {
    // A shrink keeps the block while the new size is at least three quarters of the usable size.
    // For example, usable 1024 keeps 800 but moves 700.
    if (4 * (uint64_t)size >= 3 * (uint64_t)a) return ptr;
  } else {
    size = grow_rounding(size);
    // Only own mappings within one cursor step try to extend in place.
    if (kind == kLarge && size <= kLargeCursorStep && large_grow_in_place(ptr, a, size)) return ptr;
  }
  void* q = t_state == 2 ? alloc_ready(t_cache, size) : bootstrap_alloc(size);
  if (!q) return no_memory();
  // Copies the smaller of the usable size and the new size, then frees the old block.
  WUQ_API(memcpy)(q, ptr, a < size ? a : size);
  WUQ_API(free)(ptr);
  return q;
}

WUQ_EXPORT void* WUQ_API(aligned_alloc)(size_t align, size_t size) {
  // The alignment must be a nonzero power of two.
  if (align == 0 || (align & (align - 1)) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  size_t rounded;
  // rounded & ~(align-1) is size rounded up to a multiple of align, and it must fit kMaxRequest.
  if (__builtin_add_overflow(size, align - 1, &rounded) || (rounded & ~(align - 1)) > kMaxRequest)
    return no_memory();
  if (align > 128) {
    Gate gate;
    auto f = __atomic_load_n(&next_allocator()->aligned_alloc, __ATOMIC_ACQUIRE);
    // Passed as a whole multiple of the alignment, which every C library takes.
    void* p = f ? f(align, rounded & ~(align - 1)) : nullptr;
    return p ? p : no_memory();
  }
  if (align > 4) {
    // A request of 0 bytes is served as one granule: malloc(0) comes from the
    // 8-byte class, whose objects are only 8-aligned.
    const size_t g = align <= 8 ? 8 : align;
    // For example, align 16 and size 20 give 32. Alignments up to 4 pass the size to malloc
    // unchanged.
    size = size == 0 ? g : (size + g - 1) & ~(g - 1);
  }
  return WUQ_API(malloc)(size);
}

}  // extern "C"

#endif
