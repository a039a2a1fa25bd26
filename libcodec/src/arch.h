/*
 * Processor-specific helpers: unaligned big-endian loads and stores. The
 * builtins map to one load plus a byte swap on x86-64 and on AArch64.
 */
#ifndef ORVANE_ARCH_H
#define ORVANE_ARCH_H

#include <stdint.h>
#include <string.h>

static inline uint32_t asn_load_be32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

static inline void asn_store_be32(uint8_t *p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, 4);
}

#endif
