/* PER CHOICE and ENUMERATED indexes, the empty-container test, UTCTime check. */
#include "per_internal.h"

/* Both routines pass their arguments unchanged to the internal index coders. */
uint32_t AsnPerGetChoice(AsnBitStream *stream, uint8_t *index, uint32_t lb, uint32_t ub,
                         uint8_t aligned, uint8_t ext)
{
    return asn_get_choice(stream, index, lb, ub, aligned, ext);
}

uint32_t AsnPerPutChoice(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    return asn_put_choice(stream, pos, newPos, index, lb, ub, aligned, ext);
}

uint32_t AsnPerGetEnum(AsnBitStream *stream, uint32_t *index, uint32_t lb, uint32_t ub,
                       uint8_t aligned, uint8_t ext)
{
    uint32_t v;
    *index = 0;
    /* Without the extension marker, the index is a plain constrained number. */
    if (ext != 1) return asn_get_int(stream, index, lb, ub, aligned, ext);
    if (asn_get_flag(stream)) {
        /* A set second flag means the larger extension form, which is refused. Otherwise 6 bits
           follow. For example, ub 3 and v 0 give index 4. */
        if (asn_get_flag(stream)) return ASN_ERR_UNSUPPORTED;
        uint32_t r = asn_read_bits(stream, 6, &v);
        if (r) return r;
        *index = ub + 1u + v;
        return 0;
    }
    /* A one-value root reads no bits. */
    if (lb == ub) {
        *index = lb;
        return 0;
    }
    if (lb > ub) return ASN_ERR_DEC_RANGE;
    uint32_t r = asn_read_bits(stream, asn_bitwidth(ub - lb), &v);
    if (r) return r;
    if ((uint64_t)lb + v > ub) return ASN_ERR_DEC_RANGE;
    *index = lb + v;
    return 0;
}

uint32_t AsnPerPutEnum(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                       uint32_t lb, uint32_t ub, uint8_t aligned)
{
    if (index < lb) return ASN_ERR_ENC_RANGE;
    /* Root values go through asn_put_int with the extension bit. */
    if (index <= ub) return asn_put_int(stream, pos, newPos, index, lb, ub, aligned, 1);
    /* Extension values are an extension bit of 1 and a small-form bit of 0, followed by index - ub
       - 1 in 6 bits. For example, ub 3 and index 5 give 0x81. Values more than 62 past ub are
       refused. */
    if (index - ub > 62u) return ASN_ERR_UNSUPPORTED;
    if (asn_put_bits(stream, pos, 8, 0x80u | (index - ub - 1u))) return ASN_ERR_BUF_FULL;
    *newPos = pos + 8;
    return 0;
}

/* Returns 1 only when every member is OPTIONAL and absent. A table with no members also gives 1. */
int64_t AsnPerIsEmptyContainer(const AsnDescriptor *desc, const void *value)
{
    const uint8_t *v = (const uint8_t *)value;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnOtMemberDesc *m = &desc->members.ot[i];
        if (!(m->attrs & ASN_MEM_OPTIONAL)) return 0;
        /* Counted members are absent when their 16-bit count is zero. Others are absent when bit
           pridx is clear in the bitmap at the start of value, counting from the low bit of each
           octet. */
        if (m->attrs & ASN_MEM_CNT_OPT) {
            uint16_t count;
            __builtin_memcpy(&count, v + m->offset, 2);
            if (count) return 0;
        } else if ((v[m->pridx >> 3] >> (m->pridx & 7u)) & 1u) {
            return 0;
        }
    }
    return 1;
}

/* Accepts only two ASCII digits and returns their value. */
static int two(const uint8_t *t, uint32_t *out)
{
    if (t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return 0;
    *out = (uint32_t)(t[0] - '0') * 10u + (uint32_t)(t[1] - '0');
    return 1;
}

uint32_t AsnPerCheckUTCTimeValidity(uint16_t length, const uint8_t *text)
{
    /* Checks YYMMDDhhmm field by field against these bounds. For example, month must be 1 to 12
       and hour 0 to 23. */
    static const uint32_t lo[5] = { 0, 1, 1, 0, 0 }, hi[5] = { 99, 12, 31, 23, 59 };
    uint32_t v;
    if (text == NULL || length < 11 || length > 17) return ASN_ERR_UTCTIME;
    for (uint32_t i = 0; i < 5; i++)
        if (!two(text + 2 * i, &v) || v < lo[i] || v > hi[i]) return ASN_ERR_UTCTIME;
    uint32_t sfx = 10;
    /* Optional seconds, 00 to 59, move the suffix to position 12. */
    if (text[10] >= '0' && text[10] <= '9') {
        if (length < 12 || !two(text + 10, &v) || v > 59) return ASN_ERR_UTCTIME;
        sfx = 12;
    }
    /* Lengths 11 and 13 must end in a single Z. For example, 9912312359Z ends with Z at position
       10. */
    if ((length == 11 || length == 13) && sfx < length && text[sfx] == 'Z' && sfx + 1u == length)
        return 0;
    /* Lengths 15 and 17 must end in + or - followed by two two-digit parts, each at most 59. */
    if ((length == 15 || length == 17) && sfx + 5u == length &&
        (text[sfx] == '+' || text[sfx] == '-') && two(text + sfx + 1, &v) && v <= 59 &&
        two(text + sfx + 3, &v) && v <= 59)
        return 0;
    return ASN_ERR_UTCTIME;
}
