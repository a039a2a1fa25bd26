/*
 * Processor-specific helpers: unaligned big-endian loads and stores. The
 * builtins map to one load plus a byte swap on x86-64 and on AArch64.
 */
#ifndef ORVANE_ARCH_H
#define ORVANE_ARCH_H

#include <stdint.h>
#include <string.h>

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ASN_BE32(v) __builtin_bswap32(v)
#define ASN_BE64(v) __builtin_bswap64(v)
#else
#define ASN_BE32(v) (v)
#define ASN_BE64(v) (v)
#endif

static inline uint32_t asn_load_be32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return ASN_BE32(v);
}

static inline void asn_store_be32(uint8_t *p, uint32_t v)
{
    v = ASN_BE32(v);
    memcpy(p, &v, 4);
}

static inline uint64_t asn_load_be64(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return ASN_BE64(v);
}

static inline void asn_store_be64(uint8_t *p, uint64_t v)
{
    v = ASN_BE64(v);
    memcpy(p, &v, 8);
}

#endif
