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

#if WUQ_MT
// Locked release; `shrink` applies the shrink rule, `release` the area release.
void region_free_run(MemState* st, AllocRegion* region, uint32_t u, uint32_t n, bool shrink,
                     bool release);
// Returns the highest half of a full batch of record-pool runs of length n.
void region_free_batch(RunCacheEntry* entries, uint32_t* slots, MemState* st, uint32_t n);
// Returns every cached record-pool run (thread exit).
void region_free_all_batches(RunCacheEntry* entries, uint32_t* slots, MemState* st);
#endif

// Accounting of a new mapping / an unmapping in the process-wide counters.
void count_mapped(MemState* st, uint64_t len);
void count_unmapped(MemState* st, uint64_t len);

}  // namespace wuq
