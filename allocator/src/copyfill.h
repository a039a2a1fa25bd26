// Block copy and fill: the exported memcpy and memset and the internal fills.
#pragma once

#include <stddef.h>

#include "config.h"

extern "C" {
WUQ_EXPORT void* WUQ_API(memcpy)(void* dst, const void* src, size_t n);
WUQ_EXPORT void* WUQ_API(memset)(void* dst, int c, size_t n);
}

namespace wuq {
void zero_fill(void* p, size_t n);
void fill_ones(void* p, size_t n);
}  // namespace wuq
