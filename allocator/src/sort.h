// In-place sorts into non-increasing order: unit numbers and block addresses.
#pragma once

#include <stdint.h>

namespace wuq {
// Sorts values[lo] .. values[hi] (both included); nothing when hi <= lo.
void sort_u32_desc(uint32_t* values, int32_t lo, int32_t hi);
void sort_u64_desc(uint64_t* values, int32_t lo, int32_t hi);
}  // namespace wuq
