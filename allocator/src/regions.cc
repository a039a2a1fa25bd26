// Region records and the run-taking loop shared by every region user.
#include "region.h"

#include "growth.h"
#include "sort.h"

namespace wuq {

uint64_t release_group(uint32_t unit_size) {
  if (128ull * unit_size > 0x0FFFFFFF) return 128;
  uint64_t p = 256;
  while (p * unit_size <= 0x0FFFFFFF) p *= 2;
  return p;
}

void region_init(MemState* st, unsigned id, uint8_t* bitmap, uint8_t* huge_bitmap,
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
  (void)huge_bitmap;
#else
  r->huge_bitmap = kRegionSpecs[id].huge_allowed ? huge_bitmap : nullptr;
  r->release_group_mask = release_group(r->unit_size) - 1;
#endif
}

int region_alloc_runs(MemState* st, AllocRegion* r, uint32_t n, uint32_t* units_out, int count,
                      bool may_grow) {
  for (;;) {
    if (r->free >= n) {
      if (n > 56) {
        const int64_t u = alloc_run_long(r, n);
        if (u >= 0) {
          units_out[0] = (uint32_t)u;
          return 1;
        }
      } else {
        const int got = st->run_dispatch[n](r, units_out, count);
        if (got > 0) {
          sort_u32_desc(units_out, 0, got - 1);
          return got;
        }
      }
    }
#if WUQ_MT
    (void)may_grow;
    return 0;  // growth of the multi-thread build lives with its set-up
#else
    if (!may_grow || !region_grow(st, r, n)) return 0;
#endif
  }
}

}  // namespace wuq
