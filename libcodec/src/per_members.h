/* Presence of optional members in C values. */
#ifndef ORVANE_PER_MEMBERS_H
#define ORVANE_PER_MEMBERS_H

#include "asn_codec_types.h"
#include "per_value.h"

static inline int asn_bitmap_get(const void *value, uint32_t k)
{
    return (((const uint8_t *)value)[k >> 3] >> (k & 7u)) & 1u;
}

static inline void asn_bitmap_set(void *value, uint32_t k, int on)
{
    uint8_t *b = (uint8_t *)value + (k >> 3);
    if (on) *b |= (uint8_t)(1u << (k & 7u));
    else *b &= (uint8_t)~(1u << (k & 7u));
}

/* Encoder view: count for ASN_MEM_CNT_OPT, bitmap bit pridx for ASN_MEM_BIT_OPT. */
static inline int asn_member_present(uint16_t attrs, uint16_t pridx, uint64_t offset, const void *value)
{
    if (attrs & ASN_MEM_CNT_OPT) return asn_read_u16((const uint8_t *)value + offset) != 0;
    if (attrs & ASN_MEM_BIT_OPT) return asn_bitmap_get(value, pridx);
    return 0;
}

#endif
