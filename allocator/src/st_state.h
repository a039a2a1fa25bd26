// The single-thread build's one static allocator object and its records.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "classes.h"
#include "config.h"
#include "region.h"

#if !WUQ_MT

namespace wuq {

struct SpanRecord;

// What the fast paths of one class touch, four classes to a cache line: the
// object stack's place, fill and flush limit, and the class's secondary list.
struct ClassCache {
  void* list_head;  // first free block of the secondary list (classes 1 to 63)
  uint32_t stack_base;
  int16_t count;
  int16_t limit;
};
static_assert(sizeof(ClassCache) == 16, "class cache size");

// The rest of a class, read by the slow paths only.
struct ClassInfo {
  SpanRecord* span_head;
  SpanRecord* span_tail;
  uint32_t size;
  uint32_t outstanding;
  int16_t capacity;
  uint16_t units;
  uint8_t class_index;
  int8_t kind;  // -1 class 0; 0 spans in region 0; 1 spans in region 1; 2 runs in region 2
};

// Marks a span that is on no span list (prev of the head is null).
#define WUQ_UNLISTED ((SpanRecord*)1)

struct SpanRecord {
  uint8_t* base;
  uint64_t* bitmap;  // inline_bits, or a record block of region 4
  SpanRecord* prev;
  SpanRecord* next;
  uint32_t size;
  uint32_t free;
  uint32_t total;
  uint32_t search_word;
  uint64_t inline_bits[10];  // 640 objects
};
static_assert(sizeof(SpanRecord) == 128, "span record size");

// The carving state of a secondary list; its head lives in the class cache.
struct SecondaryList {
  uint32_t carved;
  int16_t size;
  int16_t refill_bytes;
};

struct LargeBlock {
  LargeBlock* prev;
  LargeBlock* next;
  uint8_t* mapping;
  uint8_t* block;
  uint64_t length;
  uint64_t huge_pages;
};

struct NextAllocator {
  void* (*malloc)(size_t);
  void* (*calloc)(size_t, size_t);
  void* (*realloc)(void*, size_t);
  void (*free)(void*);
  size_t (*usable_size)(void*);
};

constexpr size_t kSlotCount = 76672;
constexpr size_t kSmallAreaBytes = 4u << 20;
constexpr unsigned kLargeBuckets = 10007;
constexpr size_t kAllocatorBytes = 85983232;
constexpr uint64_t kRegionOffsetMask = 0x1FFFFFFFFFull;

// Base and mapped length of a region, as free tests an address against them.
struct AddressRange {
  uint64_t base;
  uint64_t length;
};

struct AllocatorBody {
  // Read or written by every call: the class caches first (a class's cache
  // is then at a plain multiple of its index), and the words every call
  // reads kept together in one cache line.
  ClassCache caches[kClassCount];
  alignas(64) uint64_t owner_thread;  // thread pointer of the call that entered last
  uint64_t small_cursor;  // bytes used from the start of the small area
  AddressRange region_range[3];  // regions 0 to 2, kept by publish_bounds
  ClassInfo classes[kClassCount];
  uint8_t class_index[kClassTableMask + 1];
  void* slots[kSlotCount];
  MemState mem;
  uint8_t state;         // 0 not set up, 1 being set up, 2 ready
  uint8_t tables_built;  // 0, 1 while being built, 2 done
  uint8_t class_table_full;  // 1 once the class index table is filled beyond its eager part
  uint8_t thp_mode;
  uint32_t page_size;
  uint32_t cpu, node;
  uint64_t large_cursor;
  uint64_t small_start;   // offset of the first used byte of the small area
  NextAllocator next;
  uint8_t calloc_counts[16];
  uint8_t bitmap0[bitmap_bytes(262144)];
  uint8_t bitmap1[bitmap_bytes(262144)];
  uint8_t bitmap2[bitmap_bytes(2097152)];
  uint8_t bitmap3[bitmap_bytes(262144)];
  uint8_t bitmap4[bitmap_bytes(65536)];
  uint8_t bitmap5[bitmap_bytes(65536)];
  uint8_t huge0[4160], huge1[4160], huge2[4160], huge3[4160];
  uint8_t span_class[2][262144];  // class byte per unit of regions 0 and 1
  uint8_t run_class[2097152];     // class byte per unit of region 2
  uint16_t run_len3[262144];
  uint8_t run_len4[65536];
  uint8_t run_len5[65536];
  SpanRecord spans[2][262144];
  LargeBlock* large_hash[kLargeBuckets];
  LargeBlock* free_records;
  SecondaryList secondary[64];
  uint8_t small_owner[kSmallAreaBytes / 128];  // list (class) of each 128-byte granule
  alignas(4096) uint8_t small_area[kSmallAreaBytes];
};

struct alignas(2 << 20) Allocator : AllocatorBody {
  uint8_t reserve_[kAllocatorBytes - sizeof(AllocatorBody)];
};
static_assert(sizeof(Allocator) == kAllocatorBytes, "the_allocator size");

// Hooks for tests: the transparent-huge-page setting file.
extern const char* g_thp_path;
// 0 "[always]", 1 "[madvise]", 2 neither or unreadable.
uint8_t read_thp_mode();
// Budget of WUQMALLOC_HUGE_PAGE_NUM: its value when at least 1, else 0.
uint64_t parse_huge_budget(const char* text);

void allocator_setup();
void ensure_tables();
// Fills the class index table past the part the set-up fills (requests above
// kEagerRequestLimit); the first such request calls it.
void complete_class_table();
void* small_alloc(size_t size, bool force);
void* small_alloc_forced(size_t size);
void* small_calloc_forced(size_t count, size_t size);
void* small_realloc(void* p, size_t size);
void small_free(void* p);
bool in_small_area(const void* p);

void* span_refill(ClassCache* cc, SpanRecord* span);
void* class_refill(ClassCache* cc, size_t size);
void cache_flush(ClassCache* cc);
void* record_alloc(size_t n);
void record_free(void* p);

void* large_alloc(size_t n, bool zero);
bool large_free(void* p);
LargeBlock* large_find(const void* p);
// Extends the own mapping of a large block behind its end so that it offers
// at least `want` bytes; false when the pages behind it cannot be had.
bool large_grow_in_place(LargeBlock* block, size_t want);

// Growth by realloc (want: the rounded new size). A region-2 run of class cc
// at p, or a region-3 run at p, takes the free units behind it; false when
// they are not free or the size needs no more units.
bool run_grow_in_place(ClassCache* cc, void* p, size_t want);
bool large_run_grow_in_place(void* p, size_t want);
// A block of the run class of `want` placed with free units on both sides;
// null when `want` has no run class or no such place is found.
void* run_alloc_spaced(size_t want);

// Usable size of p, or 0 when p is none of the allocator's blocks.
size_t usable_size(const void* p);
// Release of p as free does it (p not null).
void release(void* p);
void* malloc_slow(size_t size);

[[noreturn]] void die(const char* message, size_t len);

}  // namespace wuq

// The object itself is reached through a hidden name (no GOT load on the
// fast paths); `the_allocator` is its exported alias.
extern "C" {
__attribute__((visibility("hidden"))) extern wuq::Allocator wuq_allocator_object;
WUQ_EXPORT extern wuq::Allocator WUQ_API(the_allocator);
}

namespace wuq {
inline Allocator& allocator() { return wuq_allocator_object; }
inline ClassInfo& info_of(const ClassCache* cc) {
  Allocator& a = allocator();
  return a.classes[cc - a.caches];
}
}  // namespace wuq

#endif
