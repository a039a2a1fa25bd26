// Entry points of the test libraries (wuqmalloc-testlib, wuqmallocmt-testlib):
// the allocator's C functions under a wuq_ prefix, so that tests drive them
// next to the C library's own allocator.
#pragma once

#include <stddef.h>

extern "C" {
void* wuq_malloc(size_t);
void* wuq_calloc(size_t, size_t);
void* wuq_realloc(void*, size_t);
void wuq_free(void*);
size_t wuq_malloc_usable_size(void*);
// Multi-thread build only.
void* wuq_aligned_alloc(size_t, size_t);
}
