// Mapping, unmapping and advice wrappers, the mapping warning line and the
// return of runs to their regions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "region.h"

namespace wuq {

void* map_pages(void* addr, size_t len);
void* map_huge_pages(void* addr, size_t len);
int unmap_pages(void* addr, size_t len);
void map_warning(uint64_t addr, uint64_t len);
int advise_retry(void* addr, size_t len, int advice);

// Flags of region_release_run.
enum : unsigned {
  kReleaseShrink = 1,  // single-thread: the region may shrink afterwards
  kReleaseGroup = 2,   // single-thread: hand a wholly free release group back
  kReleaseArea = 1,    // multi-thread: hand large free areas back
};

void region_release_run(MemState* st, AllocRegion* region, uint32_t u, uint32_t n, unsigned flags);

// Accounting of a new mapping / an unmapping in the process-wide counters.
void count_mapped(MemState* st, uint64_t len);
void count_unmapped(MemState* st, uint64_t len);

}  // namespace wuq
