/*
 * The one door to the bounds-checked memory and string functions. Every copy,
 * move and fill of the library goes through these wrappers; a non-zero result
 * means the operation failed. Zero-length operations succeed without a call.
 */
#ifndef ORVANE_SAFE_MEM_H
#define ORVANE_SAFE_MEM_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <safeclib/safe_mem_lib.h>
#include <safeclib/safe_str_lib.h>

/*
 * The checked functions cost a few calls each, which shows on the many short
 * copies of a message. Calls that pass every check they make (no null
 * pointer, n within dmax, dmax within the library's limit, no overlap for a
 * copy) go straight to the plain function; the others still go to the checked
 * one, which reports them.
 */
static inline int asn_mem_args_ok(void *dst, size_t dmax, const void *src, size_t n)
{
    return dst != NULL && src != NULL && n <= dmax && dmax <= RSIZE_MAX_MEM;
}

static inline int asn_copy(void *dst, size_t dmax, const void *src, size_t n)
{
    if (n == 0) return 0;
    if (asn_mem_args_ok(dst, dmax, src, n)) {
        uintptr_t d = (uintptr_t)dst, s = (uintptr_t)src;
        if (d + n <= s || s + n <= d) {
            memcpy(dst, src, n);
            return 0;
        }
    }
    return memcpy_s(dst, dmax, src, n) != 0;
}

/* For overlapping areas (open-type shifts, fragment joining and restoring). */
static inline int asn_move(void *dst, size_t dmax, const void *src, size_t n)
{
    if (n == 0) return 0;
    if (asn_mem_args_ok(dst, dmax, src, n)) {
        memmove(dst, src, n);
        return 0;
    }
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
