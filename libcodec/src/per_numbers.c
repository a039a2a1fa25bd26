/* PER whole numbers and length determinants, aligned and unaligned. */
#include "per_internal.h"

/* Reads n <= 64 bits. */
static uint32_t get_bits64(AsnBitStream *s, uint32_t n, uint64_t *out)
{
    *out = 0;
    /* Zero bits give 0 without reading. */
    if (n == 0) return 0;
    return AsnPerGetLLNBit(s, (uint8_t)n, out);
}

static uint32_t put_bits64(AsnBitStream *s, uint32_t *pos, uint32_t n, uint64_t v)
{
    /* The position moves only after a successful write. */
    if (AsnPerPutLLNBit(s, *pos, n, v) != 0) return ASN_ERR_BUF_FULL;
    *pos += n;
    return 0;
}

/* ---- constrained whole numbers ----------------------------------------- */

static uint32_t put_int_aligned(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                                uint32_t lb, uint32_t ub, uint8_t ext)
{
    /* The value is checked against [lb, ub] before anything is written. */
    if (value < lb || value > ub) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos;
    /* An extensible number in the root gets a 0 extension bit first. */
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    uint32_t range = ub - lb, v = value - lb;
    /* A single possible value takes no bits. */
    if (range == 0) {
        /* nothing on the wire */
    } else if (range <= 254) {
        uint32_t n = asn_bitwidth(range);
        if (asn_put_bits(stream, p, n, v)) return ASN_ERR_BUF_FULL;
        p += n;
    } else if (range <= 65535) {
        /* Range 255 takes one aligned octet, and ranges 256 to 65535 take two aligned octets. */
        uint32_t n = range == 255 ? 8 : 16;
        if (asn_put_align(stream, &p, 1) || asn_put_bits(stream, p, n, v)) return ASN_ERR_BUF_FULL;
        p += n;
    } else {
        /* For larger ranges, a length field holds octets minus one; e.g. range 2^20-1 needs 3
           octets, so 2 length bits, and v 300 is written as 1 in them, then padding, then 16 bits. */
        uint32_t lenBits = asn_bitwidth((asn_bitwidth(range) + 7u) / 8u - 1u);
        uint32_t l = asn_octets(v);
        if (asn_put_bits(stream, p, lenBits, l - 1u)) return ASN_ERR_BUF_FULL;
        p += lenBits;
        if (asn_put_align(stream, &p, 1) || asn_put_bits(stream, p, 8u * l, v))
            return ASN_ERR_BUF_FULL;
        p += 8u * l;
    }
    *newPos = p;
    return 0;
}

static uint32_t get_int_aligned(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub, uint8_t ext)
{
    *out = 0;
    /* A set extension bit fails with ASN_ERR_UNSUPPORTED on the aligned path. */
    if (ext == 1 && asn_get_flag(stream)) return ASN_ERR_UNSUPPORTED;
    uint32_t range = ub - lb, v = 0, r;
    if (lb > ub) return ASN_ERR_DEC_RANGE;
    if (range == 0) {
        *out = lb;
        return 0;
    } else if (range <= 254) {
        /* Ranges up to 254 use bit-fields without padding; e.g. range 10 takes 4 bits. */
        r = asn_read_bits(stream, asn_bitwidth(range), &v);
    } else if (range <= 65535) {
        r = asn_get_align(stream, 1);
        if (!r) r = asn_read_bits(stream, range == 255 ? 8 : 16, &v);
    } else {
        /* The length field is sized from the range exactly as the writer sizes it. */
        uint32_t lenBits = asn_bitwidth((asn_bitwidth(range) + 7u) / 8u - 1u), l;
        r = asn_read_bits(stream, lenBits, &l);
        if (r) return r;
        l += 1;
        /* More than four octets cannot hold a 32-bit value. */
        if (l > 4) return ASN_ERR_DEC_RANGE;
        r = asn_get_align(stream, 1);
        if (!r) r = asn_read_bits(stream, 8u * l, &v);
    }
    if (r) return r;
    /* The sum is taken in 64 bits so that lb + v cannot wrap past ub. */
    if ((uint64_t)lb + v > ub) return ASN_ERR_DEC_RANGE;
    *out = lb + v;
    return 0;
}

uint32_t asn_put_int_slow(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                          uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    /* Aligned values may need padding or a length field, which put_int_aligned handles. */
    if (aligned == 1) return put_int_aligned(stream, pos, newPos, value, lb, ub, ext);
    if (value < lb || value > ub) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos;
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    /* Unaligned values are a bit-field of the range's width, whatever its size; e.g. lb 5, ub 20:
       range 15 takes 4 bits, and value 12 is written as 7. */
    if (lb != ub) {
        uint32_t n = asn_bitwidth(ub - lb);
        if (asn_put_bits(stream, p, n, value - lb)) return ASN_ERR_BUF_FULL;
        p += n;
    }
    *newPos = p;
    return 0;
}

uint32_t asn_get_int_slow(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                          uint8_t aligned, uint8_t ext)
{
    /* asn_get_int's one group in the last four octets of the input */
    uint32_t pos = stream->bitPos, e = ext == 1, w = 0;
    uint32_t n = lb <= ub ? asn_int_field_bits(pos, ub - lb, aligned, e, &w) : 0;
    /* The inline group again, near the end of the input: it only has to check that the n bits fit,
       not 32. */
    if (n - 1u < 25u && (uint64_t)pos + n <= asn_end_bits(stream)) {
        /* The top 32 bits of the tail load form the same window asn_get_int reads, with the bits
           past the input read as zero. */
        uint32_t window = (uint32_t)(asn_load_tail(stream, pos >> 3) >> 32);
        uint32_t r = asn_int_group(stream, out, lb, ub, pos, n, w, e, window);
        if (r != ASN_INT_GROUP_EXTENDED) return r;
    }
    if (aligned == 1) return get_int_aligned(stream, out, lb, ub, ext);
    *out = 0;
    /* A set extension bit fails with ASN_ERR_DEC_RANGE here, unlike the aligned path. */
    if (ext == 1 && asn_get_flag(stream)) return ASN_ERR_DEC_RANGE;
    if (lb > ub) return ASN_ERR_DEC_RANGE;
    if (lb == ub) {
        *out = lb;
        return 0;
    }
    uint32_t v, r = asn_read_bits(stream, asn_bitwidth(ub - lb), &v);
    if (r) return r;
    if ((uint64_t)lb + v > ub) return ASN_ERR_DEC_RANGE;
    *out = lb + v;
    return 0;
}

uint32_t AsnPerPutIntAligned(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                             uint32_t lb, uint32_t ub, uint8_t ext)
{
    /* The aligned entry points fix aligned to 1 and go through the inline paths. */
    return asn_put_int(stream, pos, newPos, value, lb, ub, 1, ext);
}

uint32_t AsnPerGetIntAligned(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                             uint8_t ext)
{
    return asn_get_int(stream, out, lb, ub, 1, ext);
}

uint32_t AsnPerPutInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                      uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    return asn_put_int(stream, pos, newPos, value, lb, ub, aligned, ext);
}

uint32_t AsnPerGetInt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                      uint8_t aligned, uint8_t ext)
{
    return asn_get_int(stream, out, lb, ub, aligned, ext);
}

uint32_t AsnPerGetNormalSmallInt(AsnBitStream *stream, uint32_t *out, uint8_t aligned)
{
    (void)aligned;
    *out = 0;
    /* A set first bit fails; otherwise 6 bits follow, and the aligned argument is ignored. */
    if (asn_get_flag(stream)) return ASN_ERR_UNSUPPORTED;
    return asn_read_bits(stream, 6, out);
}

/* ---- extensible constrained INTEGER ------------------------------------ */

uint32_t AsnPerPutIntExt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    /* A root value is written in the ordinary form, with an extension bit when ext is 1. */
    if (value >= lb && value <= ub) return AsnPerPutInt(stream, pos, newPos, value, lb, ub, aligned, ext);
    /* A value outside the root can only be written when the type is extensible. */
    if (ext != 1) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos;
    if (asn_put_flag(stream, p, 1)) return ASN_ERR_BUF_FULL;
    p++;
    /* After the extension bit, padding follows only when aligned is 1. */
    if (asn_put_align(stream, &p, aligned)) return ASN_ERR_BUF_FULL;
    uint32_t n = (asn_bitwidth(value) + 7u) / 8u;
    /* A zero octet is put in front when the top bit is set, so the value reads as non-negative;
       e.g. 200 takes 1 octet but has bit 7 set, so it goes out as the length 2 and the octets 00
       C8. */
    if ((value >> (8u * n - 1u)) & 1u) n++;
    /* The length octet; the value octets follow at once. */
    if (asn_put_bits(stream, p, 8, n)) return ASN_ERR_BUF_FULL;
    p += 8;
    uint64_t v = value;
    /* Up to five octets, so the 64-bit writer is used. */
    if (put_bits64(stream, &p, 8u * n, v)) return ASN_ERR_BUF_FULL;
    *newPos = p;
    return 0;
}

/* The extension value after its bit: a length octet and that many octets of
 * two's complement. The writer puts a zero octet in front of a value whose
 * top bit is set, so everything it writes reads as non-negative; a peer's
 * negative value (X.691's signed form) reads as negative. Five octets are the
 * writer's form of a full 32-bit value (after a zero octet, read unsigned). */
uint32_t asn_get_int_ext_value(AsnBitStream *stream, uint8_t aligned, int64_t *out)
{
    uint32_t r = asn_get_align(stream, aligned), l, z, v;
    *out = 0;
    if (!r) r = asn_read_bits(stream, 8, &l);
    if (r) return r;
    /* A zero length is refused. */
    if (l == 0) return ASN_ERR_DEC_RANGE;
    /* Five octets must begin with a zero octet, followed by a 32-bit value read unsigned. */
    if (l == 5) {
        r = asn_read_bits(stream, 8, &z);
        if (r) return r;
        if (z != 0) return ASN_ERR_UNSUPPORTED;
        r = asn_read_bits(stream, 32, &v);
        if (!r) *out = v;
        return r;
    }
    if (l > 4) return ASN_ERR_UNSUPPORTED;
    r = asn_read_bits(stream, 8u * l, &v);
    if (r) return r;
    /* The sign bit of an l-octet value; e.g. l 1 and v 0xFF give 255 - 256 = -1. */
    uint64_t top = (uint64_t)1 << (8u * l - 1u);
    *out = (v & top) ? (int64_t)v - (int64_t)(top << 1) : (int64_t)v;
    return 0;
}

uint32_t AsnPerGetIntExt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                         uint8_t aligned)
{
    *out = 0;
    /* Without an extension bit the root value follows, read with ext 0 because that bit has
       already been consumed. */
    if (!asn_get_flag(stream)) return AsnPerGetInt(stream, out, lb, ub, aligned, 0);
    int64_t v;
    uint32_t r = asn_get_int_ext_value(stream, aligned, &v);
    if (r) return r;
    /* a negative value has no place in the unsigned number handed out */
    if (v < 0) return ASN_ERR_DEC_RANGE;
    *out = (uint32_t)v;
    return 0;
}

/* ---- 64-bit constrained ------------------------------------------------- */

uint32_t AsnPerPutInt64(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t value,
                        uint64_t lb, uint64_t ub, uint8_t aligned, uint8_t ext)
{
    /* The value is checked against [lb, ub] before anything is written. */
    if (value < lb || value > ub) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos;
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    uint64_t range = ub - lb, v = value - lb;
    if (aligned == 1) {
        /* The length field holds octets minus one, sized from the range; e.g. a range of 2^40
           takes 6 octets, so 3 length bits. */
        uint32_t lenBits = asn_bitwidth(asn_octets(range) - 1u);
        uint32_t l = asn_octets(v);
        if (asn_put_bits(stream, p, lenBits, l - 1u)) return ASN_ERR_BUF_FULL;
        p += lenBits;
        /* Padding comes between the length field and the value octets. */
        if (asn_put_align(stream, &p, 1) || put_bits64(stream, &p, 8u * l, v)) return ASN_ERR_BUF_FULL;
    } else {
        uint8_t n;
        /* Unaligned values take as many bits as AsnPerGetBitWidth64 gives for the range. */
        AsnPerGetBitWidth64(range, &n);
        if (put_bits64(stream, &p, n, v)) return ASN_ERR_BUF_FULL;
    }
    *newPos = p;
    return 0;
}

uint32_t AsnPerGetInt64(AsnBitStream *stream, uint64_t *out, uint64_t lb, uint64_t ub,
                        uint8_t aligned, uint8_t ext)
{
    *out = 0;
    /* A set extension bit fails with ASN_ERR_UNSUPPORTED. */
    if (ext == 1 && asn_get_flag(stream)) return ASN_ERR_UNSUPPORTED;
    uint64_t range = ub - lb, v;
    uint32_t r;
    if (aligned == 1) {
        uint32_t lenBits = asn_bitwidth(asn_octets(range) - 1u), l;
        r = asn_read_bits(stream, lenBits, &l);
        if (!r) r = asn_get_align(stream, 1);
        /* The length field gives the number of octets minus one. */
        if (!r) r = get_bits64(stream, 8u * (l + 1u), &v);
        if (r) return r;
        /* Bounds are checked only after reading; on the aligned path a failure is
           ASN_ERR_UNSUPPORTED, on the unaligned one ASN_ERR_DEC_RANGE. */
        if (lb > ub || v > range) return ASN_ERR_UNSUPPORTED;
    } else {
        uint8_t n;
        AsnPerGetBitWidth64(range, &n);
        r = get_bits64(stream, n, &v);
        if (r) return r;
        if (lb > ub || v > range) return ASN_ERR_DEC_RANGE;
    }
    *out = lb + v;
    return 0;
}

/* ---- semi-constrained and unconstrained -------------------------------- */

uint32_t AsnPerPutInt64Sc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t lb,
                          int64_t value, uint8_t aligned)
{
    /* The value is compared as signed against lb. */
    if (value < (int64_t)lb) return ASN_ERR_ENC_RANGE;
    uint64_t d = (uint64_t)value - lb;
    /* The offset from lb in the fewest octets, at least one; e.g. lb 0 and value 1000 take 2
       octets. */
    uint32_t n = asn_octets(d), p = pos;
    /* The length octet is written before the padding, and the value octets after it. */
    if (asn_put_bits(stream, p, 8, n)) return ASN_ERR_BUF_FULL;
    p += 8;
    if (asn_put_align(stream, &p, aligned) || put_bits64(stream, &p, 8u * n, d)) return ASN_ERR_BUF_FULL;
    *newPos = p;
    return 0;
}

uint32_t AsnPerGetInt64Sc(AsnBitStream *stream, uint64_t lb, uint64_t *out, uint8_t aligned)
{
    uint32_t l;
    uint64_t v;
    *out = 0;
    uint32_t r = asn_read_bits(stream, 8, &l);
    if (r) return r;
    /* More than 8 octets do not fit 64 bits. */
    if (l > 8) return ASN_ERR_DEC_RANGE;
    r = asn_get_align(stream, aligned);
    /* A length of 0 reads no octets and gives lb. */
    if (!r) r = get_bits64(stream, 8u * l, &v);
    if (r) return r;
    *out = lb + v;
    return 0;
}

uint32_t AsnPerGet16IntSc(AsnBitStream *stream, uint16_t lb, uint16_t *out, uint8_t aligned)
{
    uint32_t l;
    uint64_t v;
    *out = 0;
    uint32_t r = asn_read_bits(stream, 8, &l);
    if (!r) r = asn_get_align(stream, aligned);
    /* The length is taken modulo 32, and the bits are capped at 64; e.g. l 10 reads 64 bits, and l
       33 reads one octet. The result is cut to 16 bits. */
    if (!r) r = get_bits64(stream, (l % 32u) * 8u > 64u ? 64u : (l % 32u) * 8u, &v);
    if (r) return r;
    *out = (uint16_t)(lb + v);
    return 0;
}

uint32_t AsnPerPutInt64Uc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, int64_t value,
                          uint8_t aligned)
{
    uint32_t n = 1, p = pos;
    /* The fewest octets, from 1 to 7, whose two's complement range holds the value, else 8; e.g.
       -129 does not fit one octet (-128..127), so it takes 2. */
    while (n < 8) {
        int64_t lo = -((int64_t)1 << (8u * n - 1u)), hi = ((int64_t)1 << (8u * n - 1u)) - 1;
        if (value >= lo && value <= hi) break;
        n++;
    }
    /* Here the padding comes before the length octet, unlike the semi-constrained form. */
    if (asn_put_align(stream, &p, aligned) || asn_put_bits(stream, p, 8, n)) return ASN_ERR_BUF_FULL;
    p += 8;
    uint64_t bits = (uint64_t)value;
    /* Only the low n octets of two's complement are kept; e.g. -129 becomes 0xFF7F. */
    if (n < 8) bits &= (1ull << (8u * n)) - 1u;
    if (put_bits64(stream, &p, 8u * n, bits)) return ASN_ERR_BUF_FULL;
    *newPos = p;
    return 0;
}

uint32_t AsnPerGetInt64Uc(AsnBitStream *stream, int64_t *out, uint8_t aligned)
{
    uint32_t n;
    uint64_t v;
    *out = 0;
    uint32_t r = asn_get_align(stream, aligned);
    if (!r) r = asn_read_bits(stream, 8, &n);
    if (r) return r;
    if (n > 8) return ASN_ERR_DEC_RANGE;
    /* A length of 0 reads as the value 0. */
    if (n == 0) return 0;
    r = get_bits64(stream, 8u * n, &v);
    if (r) return r;
    /* Sign extension from the top bit of the n octets; e.g. n 2 and 0xFF7F give -129. */
    if (n < 8 && (v >> (8u * n - 1u)) & 1u) v |= ~0ull << (8u * n);
    *out = (int64_t)v;
    return 0;
}

/* ---- length determinants ----------------------------------------------- */

uint32_t AsnPerGetGeneralLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out)
{
    uint32_t b, b2;
    *out = 0;
    uint32_t r = asn_get_align(stream, aligned);
    if (!r) r = asn_read_bits(stream, 8, &b);
    if (r) return r;
    /* A first octet below 0x80 is the whole length. */
    if (b < 0x80) {
        *out = b;
    } else if ((b & 0xC0) == 0x80) {
        r = asn_read_bits(stream, 8, &b2);
        if (r) return r;
        *out = ((b & 0x3Fu) << 8) | b2;
    } else {
        /* A first octet of the form 11xxxxxx gives a multiple of 16384, from 1 to 4; e.g. 0xC2
           gives 32768. */
        uint32_t m = b & 0x3Fu;
        if (m == 0 || m > 4) return ASN_ERR_UNSUPPORTED;
        *out = m * 16384u;
    }
    return 0;
}

uint32_t AsnPerGetLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out, uint32_t lb,
                         uint32_t ub)
{
    /* Above 65535 the general form applies and lb is not used. */
    if (ub > 65535) return AsnPerGetGeneralLength(stream, aligned, out);
    /* A fixed length takes no bits. */
    if (lb == ub) {
        *out = lb;
        return 0;
    }
    return AsnPerGetInt(stream, out, lb, ub, aligned, 0);
}

uint32_t AsnPerPutLength(AsnBitStream *stream, uint8_t aligned, uint32_t len, uint32_t lb,
                         uint32_t ub, uint32_t pos, uint32_t *bitsWritten)
{
    uint32_t p = pos;
    if (ub > 65535) {
        if (asn_put_align(stream, &p, aligned)) return ASN_ERR_BUF_FULL;
        if (len < 128) {
            if (asn_put_bits(stream, p, 8, len)) return ASN_ERR_BUF_FULL;
            p += 8;
        } else if (len < 16384) {
            if (asn_put_bits(stream, p, 16, 0x8000u | len)) return ASN_ERR_BUF_FULL;
            p += 16;
        } else {
            if (asn_put_bits(stream, p, 8, 0xC1)) return ASN_ERR_BUF_FULL;
            p += 8;
        }
        *bitsWritten = p - pos;
        return 0;
    }
    if (lb == ub) {
        *bitsWritten = 0;
        return 0;
    }
    /* The length is a constrained whole number in [lb, ub], and p is advanced through the newPos
       argument. */
    uint32_t r = AsnPerPutInt(stream, p, &p, len, lb, ub, aligned, 0);
    if (r) return r;
    *bitsWritten = p - pos;
    return 0;
}
