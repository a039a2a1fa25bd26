// State of the multi-thread build: class records, central lists, thread
// caches, span records and span-list blocks, large blocks and the shared
// allocator record that holds them.
//
// Locks are taken in this order: a thread's slow-path gate stripe first; the
// set-up lock; a ClassRecord, then its CentralList, or a ClassRecord, then a
// span, then a SpanListBlock; the large-block lock before a LargeClass lock;
// region locks last.
#pragma once

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include "config.h"
#include "region.h"
#include "spinlock.h"

#if WUQ_MT

namespace wuq {

constexpr unsigned kMtClassCount = 129;
constexpr unsigned kMtCachedClasses = 121;      // classes 0 .. 120 have thread caches
constexpr unsigned kMtSmallClasses = 48;        // classes 0 .. 47: spans of region 0
// Classes 1 .. 4 (8 to 48 bytes) put several blocks on one cache line: a
// block of such a class that another thread's span holds goes back to its
// span when freed, never onto the freeing thread's stack, so that two
// threads are not handed blocks of one line.
constexpr unsigned kLineSharingClasses = 5;
constexpr uint32_t kMtCacheLimit = 2099200;     // class 120
constexpr uint32_t kMtLargestClass = 4196352;   // class 128
constexpr uint32_t kMtClassTableMask = 0x1FFFFF;
constexpr uint32_t kMtClassTableFilled = kMtLargestClass / 4 + 1;
constexpr uint32_t kSmallSpanUnit = 70016;
constexpr unsigned kStackSlots = 18000;
constexpr unsigned kRunSlots = 3743;
constexpr unsigned kCentralMax = 174;
constexpr unsigned kBlockSpans = 45;
constexpr unsigned kLargeRunRegion = 18;
constexpr uint32_t kLargeRunUnit = 524672;
constexpr uint64_t kLargeRunBound = 0x10030000;   // grows the large-run region up to here
constexpr uint64_t kLargeRunMax = 0x20060000;     // tried in the large-run region up to here
constexpr uint64_t kLargeClassMax = 134217728;    // own mappings kept for reuse up to here
constexpr uint64_t kLargeCursorStep = 0x41200000;
constexpr unsigned kLargeBuckets = 10007;
constexpr unsigned kLargeClassCount = 32;
constexpr unsigned kGateStripes = 64;
constexpr uint64_t kBootstrapBytes = 8u << 20;
constexpr uint32_t kRecordUnit = 384;
constexpr uint32_t kRecordMax = 21504;

void sched_yield_now();

// Spin lock that gives up the processor after a few rounds of back-off: on a
// machine with more runnable threads than cores the holder may be preempted.
template <typename L>
inline void lock_yielding(L& l) {
  for (unsigned i = 0; !l.try_lock(); i++) {
    if (i < 8)
      spin_backoff();
    else
      sched_yield_now();
  }
}

struct SpanListBlock;

// A span of region 0 (classes 0 .. 47): 128 bytes.
struct SmallSpan {
  SpinLock16 lock;
  uint16_t free;
  uint16_t total;  // 0 once released
  uint16_t search_word;
  SpanListBlock* list;  // block that holds the span, or null
  uint8_t* base;
  uint64_t* bitmap;
  uint32_t size;
  int16_t owner;  // thread number of the last taker; 0 once shared
  uint16_t class_index;
  uint64_t inline_bitmap[11];  // 704 bits
};
static_assert(sizeof(SmallSpan) == 128, "small span record is 128 bytes");
constexpr uint32_t kInlineBits = 704;

// A span of regions 1 .. 6 and 16 (classes 48 .. 128): 128 bytes.
struct BigSpan {
  BigSpan* prev;
  BigSpan* next;
  uint8_t* base;
  uint32_t size;
  uint16_t free;
  uint16_t total;  // 0 once released
  uint16_t search_word;
  uint8_t on_list;
  uint8_t pad_[5];
  uint64_t bitmap[11];
};
static_assert(sizeof(BigSpan) == 128, "big span record is 128 bytes");

// A record-pool block of 384 bytes listing spans of one small class.
struct SpanListBlock {
  SpinLock32 lock;
  int32_t count;
  SpanListBlock* prev;
  SpanListBlock* next;
  SmallSpan* spans[kBlockSpans];
};
static_assert(sizeof(SpanListBlock) <= kRecordUnit, "span-list block fits one record unit");

struct alignas(64) ClassRecord {
  SpinLock8 lock;
  uint8_t span_region;
  uint8_t run_region;
  uint8_t run_units;
  int16_t pending_count;
  uint32_t run_allowance;
  uint32_t size;
  uint32_t unit_size;
  uint32_t span_objects;
  uint32_t run_objects;
  uint64_t reciprocal;
  void* partial_head;  // small classes: shared blocks of the lower half
  void* partial_tail;  // small classes: shared blocks of the upper half
  void* pending[8];
};

struct alignas(64) CentralList {
  SpinLock8 lock;
  int16_t count;
  int16_t limit;
  void* objects[kCentralMax];
};

struct ClassCache {
  SpanListBlock* list_head;
  SpanListBlock* list_tail;
  int32_t stack_base;
  int16_t count;
  int16_t capacity;
  int16_t limit;
  uint8_t class_index;
  uint8_t region;
  uint8_t miss_counter;
};

struct MtShared;

// A thread's caches. The record comes from the allocator's own mappings;
// thread-local storage holds only a pointer to it.
struct ThreadCache {
  ClassCache caches[124];
  void* stacks[kStackSlots];
  uint8_t state;
  uint16_t thread_number;
  MtShared* allocator;
  RunCacheEntry run_cache[57];
  uint32_t run_slots[kRunSlots];
  uint8_t calloc_counts[16];  // large calloc requests per 64 KiB multiple
  ThreadCache* next_free;
};

struct LargeBlock {
  uint8_t* address;
  LargeBlock* prev;
  LargeBlock* next;
  uint64_t length;  // 0 while free
};

struct alignas(64) LargeClass {
  SpinLock64 lock;
  uint32_t length;
  int32_t live;
  uint32_t peak_live;
  int32_t uses;
  int16_t pages;
  int8_t cached;
  int8_t cache_limit;
  LargeBlock* cache[12];
};

struct NextAllocator {
  void* (*malloc)(size_t);
  void* (*aligned_alloc)(size_t, size_t);
  void* (*calloc)(size_t, size_t);
  void* (*realloc)(void*, size_t);
  void (*free)(void*);
  size_t (*usable_size)(void*);
};

struct alignas(64) GateStripe {
  SpinLock32 lock;
};

struct MtShared {
  MemState mem;
  ClassRecord classes[kMtClassCount];
  CentralList central[kMtClassCount];
  uint32_t class_sizes[kMtClassCount];
  LargeClass large_classes[kLargeClassCount];
  uint8_t large_class_of[65];
  alignas(64) SpinLock64 large_lock;
  LargeBlock* free_records;
  LargeBlock* hash[kLargeBuckets];
  uint64_t large_cursor;
  alignas(64) SpinLock64 setup_lock;
  uint8_t setup_state;  // 0 not set up, 1 being set up, 2 ready
  uint8_t atfork_done;
  uint16_t thread_counter;
  pthread_key_t key;
  NextAllocator next;
  uint8_t next_found;  // 1 once every slot of `next` has been looked up
  alignas(64) SpinLock32 pool_lock;
  ThreadCache* pool;
  GateStripe gates[kGateStripes];
  uint32_t gate_counter;
};

extern MtShared g_mt;
extern uint8_t g_mt_class_index[kMtClassTableMask + 1];
extern __thread ThreadCache* t_cache __attribute__((tls_model("initial-exec")));
extern __thread uint8_t t_state __attribute__((tls_model("initial-exec")));

// ---- classes (mt_classes.cc)
uint32_t mt_class_size(unsigned c);
int16_t mt_class_capacity(unsigned c);
void mt_build_class_index(uint8_t* table);
void mt_init_class_records(MtShared* g);
inline unsigned mt_class_of(size_t n) { return g_mt_class_index[((n + 3) >> 2) & kMtClassTableMask]; }
// Central-list limit from the class's outstanding objects (ClassRecord fields
// read without its lock: only a hint).
void central_set_limit(MtShared* g, unsigned c);
// Limit growth on a refill or overflow.
inline void limit_growth(ClassCache* cc) {
  if (cc->limit + 1 < cc->capacity) {
    if (cc->miss_counter >= 3) {
      cc->limit++;
      cc->miss_counter = 0;
    } else {
      cc->miss_counter++;
    }
  }
}

// ---- set-up (mt_setup.cc)
void allocator_setup();
void* bootstrap_alloc(size_t n);
bool bootstrap_owns(const void* p);
size_t bootstrap_usable(const void* p);
void bootstrap_free(void* p);
void thread_cache_release(void* tc);
NextAllocator* next_allocator();
// Slow-path gate: held (per thread stripe) by every slow path so that fork
// can wait for all of them; nests.
void gate_enter();
void gate_leave();
struct Gate {
  Gate() { gate_enter(); }
  ~Gate() { gate_leave(); }
};

// ---- record pool (mt_records.cc)
void* record_alloc(ThreadCache* tc, size_t n);
void record_free(ThreadCache* tc, void* p);

// ---- small classes (mt_spans.cc)
// True when c shares cache lines and the span of the region-0 block at
// `unit` is held by another thread.
inline bool foreign_span(const ThreadCache* tc, unsigned c, uint32_t unit) {
  if (c - 1u >= kLineSharingClasses - 1u) return false;
  const SmallSpan* s = (const SmallSpan*)__atomic_load_n(&g_mt.mem.regions[0].small_span_records[unit],
                                                         __ATOMIC_RELAXED);
  return s && __atomic_load_n(&s->owner, __ATOMIC_RELAXED) != (int16_t)tc->thread_number;
}
void* small_refill(ThreadCache* tc, unsigned c);
void small_overflow_release(ThreadCache* tc, unsigned c, uint64_t* objs, int n);
void small_thread_release(ThreadCache* tc);

// ---- central lists (mt_central.cc)
void* central_refill(ThreadCache* tc, unsigned c);
void* class_alloc_shared(ThreadCache* tc, unsigned c);
void central_push_many(ThreadCache* tc, unsigned c, void* const* objs, int n);
void central_drain(ThreadCache* tc, unsigned c);  // list locked; releases it

// ---- thread caches (mt_cache.cc)
void* cache_refill(ThreadCache* tc, unsigned c);
void cache_overflow(ThreadCache* tc, unsigned c, void* p);

// ---- large blocks (mt_large.cc)
void* large_run_alloc(ThreadCache* tc, size_t n);
void* large_alloc(ThreadCache* tc, size_t n, bool zero);
bool large_free(void* p);
size_t large_usable(const void* p);
// Grows the own mapping at p to `size` bytes in place; true on success.
bool large_grow_in_place(void* p, size_t old_len, size_t size);
void* page_region_alloc(ThreadCache* tc, size_t n);
void mt_init_large(MtShared* g);

}  // namespace wuq

#endif
