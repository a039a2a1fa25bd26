// Region records and the run-taking loop shared by every region user.
#include "region.h"

#include "growth.h"
#include "mapping.h"
#include "sort.h"

namespace wuq {

// For unit size 134272, 128 units make 17,186,816 bytes, so the loop doubles from 256 up to 2048,
// whose 274,989,056 bytes pass the limit. 128 is returned only when 128 units alone already pass
// it.
uint64_t release_group(uint32_t unit_size) {
  if (128ull * unit_size > 0x0FFFFFFF) return 128;
  uint64_t p = 256;
  while (p * unit_size <= 0x0FFFFFFF) p *= 2;
  return p;
}

void region_init(MemState* st, unsigned id, uint8_t* bitmap, uint8_t* extra,
                 uint8_t* unit_class, uint32_t capacity, uint32_t sys_page) {
  AllocRegion* r = &st->regions[id];
  *r = AllocRegion{};
  r->id = (uint8_t)id;
  r->slot_base = (uint64_t)id << kSlotShift;
  r->bitmap = bitmap;
  r->unit_class = unit_class;
  r->unit_size = kRegionSpecs[id].unit_size;
  r->capacity = capacity;
  r->sys_page = sys_page;
  r->release_page = sys_page;
  r->may_grow = 1;
#if WUQ_MT
  r->reciprocal = unit_reciprocal(r->unit_size);
  r->granule = kRegionSpecs[id].granule;
  r->page_state = extra;
  r->min_slack = id == 0 ? 0 : 2ull * r->granule;
#else
  r->huge_bitmap = kRegionSpecs[id].huge_allowed ? extra : nullptr;
  r->release_group_mask = release_group(r->unit_size) - 1;
#endif
}

// A pass searches only when enough units are free. Runs longer than 56 units use the whole-byte
// search and yield at most one run, whatever `count` is; shorter runs go through the dispatch
// table. The searches find units in ascending order, hence the sort. A failed pass grows the
// region and tries again.
int region_alloc_runs(MemState* st, AllocRegion* r, uint32_t n, uint32_t* units_out, int count,
                      bool may_grow) {
  for (;;) {
    if (ld_shared(r->free) >= n) {
      if (n > 56) {
        const int64_t u = alloc_run_long(r, n);
        if (u >= 0) {
          units_out[0] = (uint32_t)u;
#if WUQ_MT
          region_mark_pages(r, n, units_out, 1);
#endif
          return 1;
        }
      } else {
        const int got = st->run_dispatch[n](r, units_out, count);
        if (got > 0) {
          sort_u32_desc(units_out, 0, got - 1);
#if WUQ_MT
          region_mark_pages(r, n, units_out, got);
#endif
          return got;
        }
      }
    }
    if (!may_grow || !region_grow(st, r, n)) return 0;
  }
}

#if WUQ_MT

void region_mark_pages(AllocRegion* r, uint32_t n, const uint32_t* units, int count) {
  for (int i = 0; i < count; i++) {
    // Granules from the one holding the run's first byte through the rounded-up end index,
    // inclusive, are set to 3. With unit 640, a 2 MiB granule and a one-unit run at unit 3276, the
    // run ends at byte 2,097,280, so granules 0 to 2 are set, within the two extra page-state
    // bytes.
    const uint64_t first = (uint64_t)units[i] * r->unit_size / r->granule;
    const uint64_t last = ((uint64_t)units[i] + n) * r->unit_size;
    const uint64_t end = (last + r->granule - 1) / r->granule;
    for (uint64_t j = first; j <= end; j++) st_shared(r->page_state[j], (uint8_t)3);
  }
}

void region_extend(MemState* st, AllocRegion* r, uint64_t length) {
  st_shared(r->length, length);
  // Whole units the mapping holds, capped at capacity: an 8 MiB mapping of 70016-byte units gives
  // 119.
  uint64_t t = length / r->unit_size;
  if (t > r->capacity) t = r->capacity;
  const uint32_t new_total = (uint32_t)t;
  st_shared(r->free, r->free + (new_total - r->total));
  st_shared(r->total, new_total);
  void** records = r->small_span_records ? r->small_span_records : r->span_records;
  if (!records || new_total <= r->spans_ready) return;
  // Each new unit needs 128 record bytes, rounded up to whole 2 MiB blocks: 119 new units need
  // 15,232 bytes and take one block.
  const uint64_t size = ((uint64_t)(new_total - r->spans_ready) * 128 + kHugePage - 1) & ~(kHugePage - 1);
  uint64_t c = __atomic_load_n(&st->meta_cursor, __ATOMIC_RELAXED), next;
  do {
    next = ((c + kHugePage - 1) & ~(kHugePage - 1)) + size;
  } while (!__atomic_compare_exchange_n(&st->meta_cursor, &c, next, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_RELAXED));
  uint8_t* block = (uint8_t*)map_pages((void*)next, size);
  // spans_ready stays put on a failed mapping, so a later extend asks again for the same units.
  if (!block) return;
  count_mapped(st, size);
  uint32_t i = r->spans_ready;
  // A slot filled meanwhile with a record from the record pool keeps it.
  for (uint64_t off = 0; i < r->capacity && off + 128 <= size; off += 128, i++)
    if (!__atomic_load_n(&records[i], __ATOMIC_RELAXED))
      __atomic_store_n(&records[i], (void*)(block + off), __ATOMIC_RELEASE);
  // One 2 MiB block holds 16384 records, so spans_ready can run ahead of total, up to capacity.
  r->spans_ready = i;
}

#endif

}  // namespace wuq
