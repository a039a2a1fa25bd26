/*
 * The one door to the bounds-checked memory and string functions. Every copy,
 * move and fill of the library goes through these wrappers; a non-zero result
 * means the operation failed. Zero-length operations succeed without a call.
 */
#ifndef ORVANE_SAFE_MEM_H
#define ORVANE_SAFE_MEM_H

#include <stddef.h>
#include <safeclib/safe_mem_lib.h>
#include <safeclib/safe_str_lib.h>

static inline int asn_copy(void *dst, size_t dmax, const void *src, size_t n)
{
    if (n == 0) return 0;
    return memcpy_s(dst, dmax, src, n) != 0;
}

/* For overlapping areas (open-type shifts, fragment joining and restoring). */
static inline int asn_move(void *dst, size_t dmax, const void *src, size_t n)
{
    if (n == 0) return 0;
    return memmove_s(dst, dmax, src, n) != 0;
}

static inline int asn_fill(void *dst, size_t dmax, int value, size_t n)
{
    if (n == 0) return 0;
    return memset_s(dst, dmax, value, n) != 0;
}

static inline int asn_strcpy(char *dst, size_t dmax, const char *src)
{
    return strcpy_s(dst, dmax, src) != 0;
}

#endif
