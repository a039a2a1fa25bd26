// Entry points of the single-thread build: malloc, calloc, free, realloc and
// malloc_usable_size. The common case touches one class cache only.
#include <errno.h>
#include <stdint.h>

#include "arch.h"
#include "copyfill.h"
#include "mapping.h"
#include "st_state.h"

#if !WUQ_MT

using namespace wuq;

namespace wuq {
namespace {

constexpr size_t kMaxRequest = (size_t)PTRDIFF_MAX;
constexpr uint64_t kLargeUnit = 264064;

// A call from a second thread while another call is inside the allocator
// would corrupt the heap: stop with a message instead. Best effort, kept to
// one store on entry and a compare on the way out: every call writes its
// thread pointer to `owner_thread` as it enters and checks on the way out
// that the word still holds it. When another thread enters meanwhile, the
// call that was inside finds the other thread's pointer and stops the
// process; this also catches two threads that enter at the same moment.
// Nested calls of one thread (the set-up's dlsym) write the same word.
[[noreturn]] __attribute__((noinline, cold)) void overlap() {
  static const char kMsg[] =
      "wuqmalloc: the single-thread allocator was called from two threads at once; "
      "use libwuqmallocmt in multi-threaded programs\n";
  die(kMsg, sizeof kMsg - 1);
}

inline void enter(Allocator& a) { __atomic_store_n(&a.owner_thread, thread_self(), __ATOMIC_RELAXED); }
inline void leave(Allocator& a) {
  if (WUQ_UNLIKELY(__atomic_load_n(&a.owner_thread, __ATOMIC_RELAXED) != thread_self())) overlap();
}

class CallGuard {
 public:
  CallGuard() { enter(allocator()); }
  ~CallGuard() { leave(allocator()); }
};

inline void push(Allocator& a, ClassCache* cc, void* p) {
  a.slots[cc->stack_base + cc->count] = p;
  if (++cc->count >= cc->limit) cache_flush(cc);
}

// Class cache of a block in regions 0 to 2, or null.
inline ClassCache* region_class(Allocator& a, uint64_t p) {
  const uint64_t id = (p >> kSlotShift) & 7;
  if (id > 2) return nullptr;
  const AddressRange& r = a.region_range[id];
  const uint64_t off = p - r.base;
  if (off >= r.length) return nullptr;
  const uint8_t c = id < 2 ? a.span_class[id][off / kSpanUnit] : a.run_class[off / kRunUnit];
  return c ? &a.caches[c] : nullptr;
}

// Zeroes the first n bytes of a block: up to 64 bytes with a few
// overlapping stores in place, more through zero_fill.
inline void zero_block(void* p, size_t n) {
  uint8_t* const d = (uint8_t*)p;
  if (n > 64) {
    zero_fill(p, n);
  } else if (n >= 8) {
    *(u64u*)d = 0;
    *(u64u*)(d + n - 8) = 0;
    if (n > 16) {
      *(u64u*)(d + 8) = 0;
      *(u64u*)(d + n - 16) = 0;
      if (n > 32) {
        *(u64u*)(d + 16) = 0;
        *(u64u*)(d + 24) = 0;
        *(u64u*)(d + n - 24) = 0;
        *(u64u*)(d + n - 32) = 0;
      }
    }
  } else if (n >= 4) {
    *(u32u*)d = 0;
    *(u32u*)(d + n - 4) = 0;
  } else if (n > 0) {
    d[0] = 0;
    d[n - 1] = 0;
    d[n / 2] = 0;
  }
}

void* oom() {
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

void* malloc_slow(size_t size) {
  Allocator& a = allocator();
  if (size > kMaxRequest) return oom();
  if (a.state == 0) allocator_setup();
  if (a.state == 1) return small_alloc_forced(size);
  if (WUQ_UNLIKELY(size > kEagerRequestLimit) && size <= kLargestClass && !a.class_table_full) complete_class_table();
  const uint8_t c = a.class_index[((size + 3) >> 2) & kClassTableMask];
  ClassCache* cc = &a.caches[c];
  if (size <= kLargestClass && cc->count >= 1) return a.slots[cc->stack_base + --cc->count];
  if (size <= kSecondaryLimit) {
    ClassCache& sl = a.caches[c & 63];
    if (sl.list_head) {
      void* p = sl.list_head;
      sl.list_head = *(void**)p;
      return p;
    }
  }
  void* p;
  if (size > kLargestClass)
    p = large_alloc(size, false);
  else if (SpanRecord* span = a.classes[c].span_head; span && span->free)
    p = span_refill(cc, span);
  else
    p = class_refill(cc, size);
  return p ? p : oom();
}

size_t usable_size(const void* ptr) {
  Allocator& a = allocator();
  const uint64_t p = (uint64_t)ptr;
  if (ClassCache* cc = region_class(a, p)) return info_of(cc).size;
  const uint64_t id = (p >> kSlotShift) & 7;
  if (id >= 3 && id <= 5) {
    const AllocRegion& r = a.mem.regions[id];
    const uint64_t off = p - r.base;
    if (off < r.length) {
      if (id == 3) return a.run_len3[off / kLargeUnit] * kLargeUnit;
      if (id == 4) return a.run_len4[off / 2176] * 2176ull;
      return a.run_len5[off / 65536] * 65536ull;
    }
  }
  if (LargeBlock* b = large_find(ptr)) return (size_t)(b->mapping + b->length - b->block);
  if (in_small_area(ptr)) return (size_t)a.secondary[a.small_owner[(p - (uint64_t)a.small_area) / 128] & 63].size;
  return 0;
}

void release(void* ptr) {
  Allocator& a = allocator();
  const uint64_t p = (uint64_t)ptr;
  if (ClassCache* cc = region_class(a, p)) {
    push(a, cc, ptr);
    return;
  }
  if (in_small_area(ptr)) {
    small_free(ptr);
    return;
  }
  const uint64_t id = (p >> kSlotShift) & 7;
  if (id >= 3 && id <= 5) {
    AllocRegion& r = a.mem.regions[id];
    const uint64_t off = p - r.base;
    if (off < r.length) {
      if (id == 3) {
        const uint32_t unit = (uint32_t)(off / kLargeUnit);
        region_release_run(&a.mem, &r, unit, a.run_len3[unit], kReleaseShrink | kReleaseGroup);
      } else if (id == 4) {
        const uint32_t unit = (uint32_t)(off / 2176);
        region_release_run(&a.mem, &r, unit, a.run_len4[unit], 0);
      } else {
        const uint32_t unit = (uint32_t)(off / 65536);
        region_release_run(&a.mem, &r, unit, a.run_len5[unit], 0);
      }
      return;
    }
  }
  if (large_free(ptr)) return;
  if (!a.next.free) allocator_setup();
  if (a.next.free) a.next.free(ptr);
}

namespace {

__attribute__((noinline)) void* malloc_slow_leave(size_t size) {
  void* p = malloc_slow(size);
  leave(allocator());
  return p;
}

__attribute__((noinline)) void flush_leave(ClassCache* cc) {
  const int saved = errno;
  cache_flush(cc);
  errno = saved;
  leave(allocator());
}

__attribute__((noinline)) void release_leave(void* ptr) {
  const int saved = errno;
  release(ptr);
  errno = saved;
  leave(allocator());
}

}  // namespace
}  // namespace wuq

extern "C" {

WUQ_EXPORT void* WUQ_API(malloc)(size_t size) {
  Allocator& a = allocator();
  enter(a);
  ClassCache* cc = &a.caches[a.class_index[((size + 3) >> 2) & kClassTableMask]];
  if (WUQ_LIKELY(cc->count >= 1)) {
    if (WUQ_LIKELY(size <= kLargestClass)) {
      void* p = a.slots[cc->stack_base + --cc->count];
      leave(a);
      return p;
    }
  } else if (size <= kSecondaryLimit) {
    // Sizes up to kSecondaryLimit have classes 1 to 63, whose secondary
    // list is the one in their own cache.
    void* p = cc->list_head;
    if (WUQ_LIKELY(p != nullptr)) {
      cc->list_head = *(void**)p;
      leave(a);
      return p;
    }
  }
  return malloc_slow_leave(size);
}

WUQ_EXPORT void WUQ_API(free)(void* ptr) {
  if (!ptr) return;
  Allocator& a = allocator();
  enter(a);
  // The small area lies inside the allocator object, apart from every
  // region, so testing it first changes no outcome; its blocks, which serve
  // the first requests of each small class, then skip the region test.
  const uint64_t g = (uint64_t)ptr - (uint64_t)a.small_area;
  if (g < a.small_cursor) {
    // Granules are carved for classes 1 to 63 only: the byte is the list.
    ClassCache& sl = a.caches[a.small_owner[g >> 7]];
    *(void**)ptr = sl.list_head;
    sl.list_head = ptr;
    leave(a);
    return;
  }
  if (ClassCache* cc = region_class(a, (uint64_t)ptr)) {
    a.slots[cc->stack_base + cc->count] = ptr;
    if (WUQ_LIKELY(++cc->count < cc->limit)) {
      leave(a);
      return;
    }
    return flush_leave(cc);
  }
  return release_leave(ptr);
}

WUQ_EXPORT void* WUQ_API(calloc)(size_t count, size_t size) {
  CallGuard guard;
  Allocator& a = allocator();
  size_t n;
  if (__builtin_mul_overflow(count, size, &n) || n > kMaxRequest) return oom();
  ClassCache* cc = &a.caches[a.class_index[((n + 3) >> 2) & kClassTableMask]];
  if (WUQ_LIKELY(n <= 0x80000)) {
    void* p = nullptr;
    if (cc->count >= 1) {
      p = a.slots[cc->stack_base + --cc->count];
    } else if (n <= kSecondaryLimit && (p = cc->list_head) != nullptr) {
      // The first step of the slow path, taken here: the class's secondary list.
      cc->list_head = *(void**)p;
    }
    if (p) {
      zero_block(p, n);
      return p;
    }
  }
  if (a.state == 0) allocator_setup();
  if (a.state == 1) return small_calloc_forced(1, n);
  void* p;
  if (n > 0x80000 && n <= 0xF0000) {
    const unsigned k = (unsigned)((n + 65535) / 65536);
    if (a.calloc_counts[k] < 255) {
      a.calloc_counts[k]++;
    } else {
      AllocRegion& r = a.mem.regions[kPageRegion];
      uint32_t unit;
      if (region_alloc_runs(&a.mem, &r, k, &unit, 1, true) == 1) {
        a.run_len5[unit] = (uint8_t)k;
        return (void*)(r.base + (uint64_t)unit * 65536);
      }
    }
  }
  if (n > kLargestClass) {
    p = large_alloc(n, true);
    return p ? p : oom();
  }
  p = malloc_slow(n);
  if (p) zero_fill(p, n);
  return p;
}

WUQ_EXPORT size_t WUQ_API(malloc_usable_size)(void* ptr) {
  CallGuard guard;
  Allocator& a = allocator();
  if (!ptr) return 0;
  if (const size_t n = usable_size(ptr)) return n;
  if (!a.next.usable_size) allocator_setup();
  return a.next.usable_size ? a.next.usable_size(ptr) : 0;
}

WUQ_EXPORT void* WUQ_API(realloc)(void* ptr, size_t size) {
  CallGuard guard;
  Allocator& a = allocator();
  if (!ptr) return malloc_slow(size);
  if (size == 0) {
    const int saved = errno;
    release(ptr);
    errno = saved;
    return nullptr;
  }
  if (size > kMaxRequest) return oom();
  const size_t old = usable_size(ptr);
  if (old == 0) {
    if (!a.next.realloc) allocator_setup();
    return a.next.realloc ? a.next.realloc(ptr, size) : nullptr;
  }
  size_t want = size;
  if (old >= size) {
    if (old < 9 || 3 * size >= 2 * old) return ptr;
  } else if (size < 64) {
    want = (size + 3) & ~(size_t)3;
  } else {
    size_t d = 4;
    while (32 * d <= size) d *= 2;
    const size_t step = 2 * d < kHugePage ? 2 * d : kHugePage;
    want = (size + step - 1) / step * step;
  }
  void* q = nullptr;
  if (old < size) {
    const uint64_t p = (uint64_t)ptr;
    const uint64_t id = (p >> kSlotShift) & 7;
    if (ClassCache* cc = region_class(a, p)) {
      if (info_of(cc).kind == 2 && run_grow_in_place(cc, ptr, want)) return ptr;
    } else if (id == 3 && p - a.mem.regions[3].base < a.mem.regions[3].length) {
      if (large_run_grow_in_place(ptr, want)) return ptr;
    } else if (LargeBlock* b = large_find(ptr)) {
      if (large_grow_in_place(b, want)) return ptr;
    }
    q = run_alloc_spaced(want);
  }
  if (!q) q = malloc_slow(want);
  if (!q) return nullptr;
  WUQ_API(memcpy)(q, ptr, old < size ? old : size);
  release(ptr);
  return q;
}

}  // extern "C"

#endif
