// Large blocks of the single-thread build: runs of region 3 up to 134 MiB,
// above that (or when the region cannot supply) a mapping of their own with
// the block at a random 128-byte offset inside one spare 2 MiB, explicit huge
// pages within the budget.
#include <sys/mman.h>

#include "arch.h"
#include "copyfill.h"
#include "mapping.h"
#include "st_state.h"

#if !WUQ_MT

namespace wuq {
namespace {

// Region 3 hands out runs in units of this many bytes, so n bytes take ceil(n / kLargeUnit) units:
// n = 1,000,000 gives 4 units (1,056,256 bytes).
constexpr uint64_t kLargeUnit = 264064;
// Mappings placed at the cursor move it to the next multiple of this step. Lengths above it never
// reuse a record's old address as a hint, and large_grow_in_place refuses wants above it.
constexpr uint64_t kCursorStep = 0x41200000ull;

// Pops a record from the free list. When the list is empty, it carves 45 records from one
// 2176-byte record_alloc block, pushing them in reverse so block[0] ends up first. Returns null
// only when record_alloc fails.
LargeBlock* take_record() {
  Allocator& a = allocator();
  if (!a.free_records) {
    LargeBlock* block = (LargeBlock*)record_alloc(2176);
    if (!block) return nullptr;
    for (int i = 44; i >= 0; i--) {
      block[i].next = a.free_records;
      // A null mapping marks a record that was never mapped, so large_alloc hints at the cursor
      // for it.
      block[i].mapping = nullptr;
      a.free_records = &block[i];
    }
  }
  LargeBlock* r = a.free_records;
  a.free_records = r->next;
  return r;
}

// Pushes the record back without touching `mapping`, which large_alloc reuses as an address hint
// when the record comes back.
void put_record(LargeBlock* r) {
  Allocator& a = allocator();
  r->next = a.free_records;
  a.free_records = r;
}

}  // namespace

void* large_alloc(size_t n, bool zero) {
  Allocator& a = allocator();
  MemState& m = a.mem;
  if (n <= 0x8600000) {
    // Above 56 units the count is rounded up to a multiple of 8: n = 20,000,000 gives 76 units,
    // then 80.
    uint32_t k = (uint32_t)((n + kLargeUnit - 1) / kLargeUnit);
    if (k > 56) k = (k + 7) & ~7u;
    AllocRegion& r = m.regions[3];
    // Decides whether the region may grow for this request. While the peak stays at 1080 or below,
    // only requests up to 0x2200000 bytes may grow it; otherwise the bound is the peak times 33008
    // bytes, so a peak of 2000 allows 66,016,000.
    const bool grow = r.peak_high_water <= 1080 ? n <= 0x2200000 : n <= (uint64_t)r.peak_high_water * 33008;
    uint32_t unit;
    if (region_alloc_runs(&m, &r, k, &unit, 1, grow) == 1) {
      // usable_size and release read this length to size and free the run.
      a.run_len3[unit] = (uint16_t)k;
      void* p = (void*)(r.base + unit * kLargeUnit);
      if (zero) zero_fill(p, n);
      return p;
    }
  }
  LargeBlock* rec = take_record();
  // Without a record the block cannot be tracked, so the request goes to the next allocator's
  // calloc.
  if (!rec) return a.next.calloc ? a.next.calloc(1, n) : nullptr;
  // Rounds n plus 4 MiB minus one down to a huge-page multiple. With the 2 MiB pages of the
  // header, n = 5 MiB gives 8 MiB, keeping at least 2 MiB spare for the random offset.
  const uint64_t len = (n + (4u << 20) - 1) & ~(kHugePage - 1);
  const uint64_t h = len / kHugePage;
  const bool at_cursor = !(len <= kCursorStep && rec->mapping);
  void* hint = at_cursor ? (void*)a.large_cursor : rec->mapping;
  uint64_t huge = 0;
  void* p = nullptr;
  // Huge pages are used only when the whole count fits the budget; large_free gives the count
  // back.
  if (m.huge_page_budget >= h) {
    p = map_huge_pages(hint, len);
    if (p) {
      huge = h;
      m.huge_page_budget -= h;
      m.huge_pages_in_use += h;
    }
  }
  if (!p) p = map_pages(hint, len);
  if (!p) {
    put_record(rec);
    return a.next.calloc ? a.next.calloc(1, n) : nullptr;
  }
  // The cursor moves only when it served as the hint: it is rounded up past the new mapping to a
  // multiple of kCursorStep.
  if (at_cursor) a.large_cursor = (a.large_cursor + len + kCursorStep - 1) / kCursorStep * kCursorStep;
  count_mapped(&m, len);
  unsigned cpu = a.cpu;
  // a.cpu is trusted only once set-up has finished (state 2); before that the CPU is queried, and
  // 0 is used on failure.
  if (a.state != 2) {
    unsigned node;
    if (g_os.getcpu(&cpu, &node) != 0) cpu = 0;
  }
  // off lies in 0..8190, so the block starts at most 1,048,320 bytes into the mapping.
  const uint64_t off = (cycle_counter() * 556576283ull + (uint64_t)cpu * 151556401ull + 815192561ull) % 8191;
  rec->mapping = (uint8_t*)p;
  rec->block = (uint8_t*)p + 128 * off;
  rec->length = len;
  rec->huge_pages = huge;
  // Records are hashed by block address, which is the key large_find and large_free use. Each
  // record goes at the head of its bucket's doubly linked list.
  LargeBlock*& head = a.large_hash[(uint64_t)rec->block % kLargeBuckets];
  rec->prev = nullptr;
  rec->next = head;
  if (head) head->prev = rec;
  head = rec;
  if (a.thp_mode == 1) advise_retry(p, len, MADV_HUGEPAGE);
  return rec->block;
}

// Grows the mapping by mapping the missing bytes right after its end. Returns false if the new
// length is not larger, or if the kernel places the pages anywhere else.
bool large_grow_in_place(LargeBlock* rec, size_t want) {
  Allocator& a = allocator();
  MemState& m = a.mem;
  if (want > kCursorStep) return false;
  const uint64_t len = (want + (4u << 20) - 1) & ~(kHugePage - 1);
  if (len <= rec->length) return false;
  const uint64_t missing = len - rec->length;
  const uint64_t pages = missing / kHugePage;
  uint8_t* const at = rec->mapping + rec->length;
  bool huge = false;
  void* p = nullptr;
  if (pages > 0 && m.huge_page_budget >= pages) {
    p = map_huge_pages(at, missing);
    if (p == at) {
      huge = true;
    } else if (p) {
      count_mapped(&m, missing);
      unmap_pages(p, missing);
      count_unmapped(&m, missing);
      return false;
    }
  }
  if (!p) p = map_pages(at, missing);
  if (!p) return false;
  count_mapped(&m, missing);
  if (p != at) {
    unmap_pages(p, missing);
    count_unmapped(&m, missing);
    return false;
  }
  // The budget is charged only when the huge mapping landed exactly at `at`.
  if (huge) {
    rec->huge_pages += pages;
    m.huge_page_budget -= pages;
    m.huge_pages_in_use += pages;
  }
  rec->length = len;
  if (a.thp_mode == 1) advise_retry(p, missing, MADV_HUGEPAGE);
  return true;
}

// Only a block's exact start matches; interior pointers give null.
LargeBlock* large_find(const void* p) {
  Allocator& a = allocator();
  for (LargeBlock* r = a.large_hash[(uint64_t)p % kLargeBuckets]; r; r = r->next)
    if (r->block == p) return r;
  return nullptr;
}

bool large_free(void* p) {
  Allocator& a = allocator();
  LargeBlock* r = large_find(p);
  if (!r) return false;
  if (r->prev) r->prev->next = r->next; else a.large_hash[(uint64_t)p % kLargeBuckets] = r->next;
  if (r->next) r->next->prev = r->prev;
  if (r->huge_pages) {
    a.mem.huge_page_budget += r->huge_pages;
    a.mem.huge_pages_in_use -= r->huge_pages;
  }
  // put_record rewrites only `next`, so `mapping` and `length` are still valid for the unmap
  // below.
  put_record(r);
  unmap_pages(r->mapping, r->length);
  count_unmapped(&a.mem, r->length);
  return true;
}

}  // namespace wuq

#endif
