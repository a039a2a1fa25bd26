// Region growth and shrinking.
#pragma once

#include <stdint.h>

#include "region.h"

namespace wuq {

// Makes room for at least n more units; true when the caller should search again.
bool region_grow(MemState* st, AllocRegion* region, uint32_t n);
// Unmaps the unused tail; true when something was cut.
bool region_shrink(MemState* st, AllocRegion* region);

#if WUQ_MT
// The shrink rule after a release (bitmap_lock held): shrinks when enough of
// the tail is unused and grow_lock is free at once.
void region_try_shrink(MemState* st, AllocRegion* region);
#else
// Units taken at the start of region k (0 to 3) by its first reservation.
uint32_t start_offset_for(unsigned cpu, unsigned k, uint32_t unit_size);
#endif

}  // namespace wuq
