/* PER string bodies (integer and array forms, fragmented octets, known-multiplier characters) and REAL. */
#include <math.h>
#include <stdio.h>
#include "per_internal.h"
#include "safe_mem.h"

/* FRAG is the fragment size in units. put_fragmented writes a 0xC1 header octet in front of each
   full fragment of this many units. get_fragmented keeps reading lengths for as long as a fragment
   has at least this many units. */
#define FRAG 16384u

/* ---- strings kept in an integer ----------------------------------------- */

static uint32_t get_int_body(AsnBitStream *s, uint32_t *out, uint32_t n, uint8_t aligned)
{
    /* The result goes into a uint32_t, so widths above 32 bits are refused. Widths above 16 bits
       are first brought to an octet boundary when aligned is set; widths of 16 bits or fewer are
       read at the current position. */
    if (n > 32) return ASN_ERR_UNSUPPORTED;
    if (n > 16) {
        uint32_t r = asn_get_align(s, aligned);
        if (r) return r;
    }
    return asn_read_bits(s, n, out);
}

/* unit turns a length count into bits: 1 for bit strings and 8 for octet strings. The flag is read
   only when ext is 1. If it is set, the value lies outside the root, so a general length follows
   instead of the fixed n bits. */
static uint32_t get_str_int(AsnBitStream *s, uint32_t *out, uint32_t n, uint32_t unit, uint8_t aligned,
                            uint8_t ext)
{
    *out = 0;
    if (ext == 1 && asn_get_flag(s)) {
        uint32_t l, r = asn_get_align(s, aligned);
        if (!r) r = AsnPerGetGeneralLength(s, aligned, &l);
        if (r) return r;
        if (l > 65535) return ASN_ERR_UNSUPPORTED;
        /* end is computed in 64 bits so that bitPos plus l*unit cannot wrap, and it is checked
           against the buffer before any body bits are read. For example, bitPos 10 with l=3 and
           unit 8 gives end 34. */
        uint64_t end = (uint64_t)s->bitPos + (uint64_t)l * unit;
        if (!asn_fits(s, end, 0)) return ASN_ERR_BUF_END;
        /* The C integer holds n bits: a longer string would lose its tail. */
        if (l * unit > n) return ASN_ERR_BUF_END;
        r = get_int_body(s, out, l * unit, aligned);
        if (r) return r;
        /* bitPos is set to the end computed before the read rather than left where the read
           stopped. */
        s->bitPos = (uint32_t)end;
        return 0;
    }
    return get_int_body(s, out, n, aligned);
}

/* The encoder always encodes a root value: for ext 1 the flag it writes is always 0 and no length
   follows. */
static uint32_t put_str_int(AsnBitStream *s, uint32_t pos, uint32_t *newPos, uint32_t value, uint32_t n,
                            uint8_t aligned, uint8_t ext)
{
    uint32_t p = pos;
    if (ext == 1) {
        if (asn_put_flag(s, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    if (n > 32) {
        *newPos = p;
        return 0;
    }
    if (n > 16 && asn_put_align(s, &p, aligned)) return ASN_ERR_BUF_FULL;
    /* The mask keeps the low n bits; for example n=12 keeps 0xFFF. n==32 is handled apart because
       1u<<32 is undefined in C. */
    uint32_t v = n == 32 ? value : (value & ((1u << n) - 1u));
    if (asn_put_bits(s, p, n, v)) return ASN_ERR_BUF_FULL;
    *newPos = p + n;
    return 0;
}

uint32_t AsnPerGetBitStrInt(AsnBitStream *stream, uint32_t *out, uint8_t size, uint8_t aligned, uint8_t ext)
{
    /* size is a count of bits, so any extension length is also counted in bits. */
    return get_str_int(stream, out, size, 1, aligned, ext);
}

uint32_t AsnPerPutBitStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t nbits, uint8_t aligned, uint8_t ext)
{
    if (newPos == NULL) return ASN_ERR_ENC_RANGE;
    return put_str_int(stream, pos, newPos, value, nbits, aligned, ext);
}

uint32_t AsnPerGetOctStrInt(AsnBitStream *stream, uint32_t *out, uint8_t octets, uint8_t aligned, uint8_t ext)
{
    /* octets is scaled to bits, and unit 8 makes any extension length count octets. */
    return get_str_int(stream, out, 8u * octets, 8, aligned, ext);
}

uint32_t AsnPerPutOctStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t octets, uint8_t aligned, uint8_t ext)
{
    uint32_t n = 8u * octets;
    /* For widths below 32 bits, a nonzero value is rejected when asn_bitwidth reports more than n
       bits. For widths of 16 bits or fewer, values above 65535 are also rejected. */
    if (newPos == NULL || (n < 32 && value != 0 && asn_bitwidth(value) > n) || (n <= 16 && value > 65535))
        return ASN_ERR_ENC_RANGE;
    return put_str_int(stream, pos, newPos, value, n, aligned, ext);
}

/* ---- BIT STRING in an array --------------------------------------------- */

static uint32_t put_size_length(AsnBitStream *s, uint32_t *p, uint32_t len, uint32_t lb, uint32_t ub,
                                uint8_t aligned)
{
    /* A fixed size (lb==ub and nonzero) writes no length, but sizes of 65535 or more are refused.
       ub 0 means there is no upper bound, so lb must also be 0 and the length is written over
       0..0x7FFFFFFF. Any other pair writes a constrained length over lb..ub. The bits written are
       added to *p. */
    uint32_t bits, r;
    if (lb == ub && ub != 0) {
        if (ub >= 65535) return ASN_ERR_UNSUPPORTED;
        return 0;
    }
    if (ub == 0) {
        if (lb != 0) return ASN_ERR_ENC_RANGE;
        r = AsnPerPutLength(s, aligned, len, 0, 0x7FFFFFFFu, *p, &bits);
    } else {
        r = AsnPerPutLength(s, aligned, len, lb, ub, *p, &bits);
    }
    if (r) return r;
    *p += bits;
    return 0;
}

uint32_t AsnPerPutBitStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, const uint8_t *src,
                            uint32_t nbits, uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    if (src == NULL || newPos == NULL) return ASN_ERR_ENC_RANGE;
    /* The size is checked against lb..ub only when ub is nonzero; with ub 0 any nbits is accepted. */
    if (ub != 0 && (nbits < lb || nbits > ub)) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos, r;
    /* The order on the wire is extension flag (always 0), length, alignment, then the bits. */
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    r = put_size_length(stream, &p, nbits, lb, ub, aligned);
    if (!r && asn_put_align(stream, &p, aligned)) r = ASN_ERR_BUF_FULL;
    if (!r) r = AsnPerCopyBitStrIntoStream(stream, src, nbits, p, &p);
    if (r) return r;
    *newPos = p;
    return 0;
}

/* There are four cases: an extension flag that is set leads to a general length, lb!=ub to a
   length constrained to lb..ub, a fixed nonzero size to no length at all, and lb==ub==0 to a
   general length. The flag is consumed only when ext is 1, because && stops early. Every
   successful path then aligns. */
static uint32_t get_bit_length(AsnBitStream *s, uint32_t *len, uint32_t lb, uint32_t ub, uint8_t aligned,
                               uint8_t ext)
{
    uint32_t r;
    if (ext == 1 && asn_get_flag(s)) {
        r = asn_get_align(s, aligned);
        if (!r) r = AsnPerGetGeneralLength(s, aligned, len);
    } else if (lb != ub) {
        if (lb > ub) return ASN_ERR_DEC_RANGE;
        r = AsnPerGetLength(s, aligned, len, lb, ub);
    } else if (lb != 0) {
        *len = lb;
        r = 0;
    } else {
        r = AsnPerGetGeneralLength(s, aligned, len);
    }
    if (!r) r = asn_get_align(s, aligned);
    return r;
}

uint32_t AsnPerGetBitStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *bits, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext)
{
    /* cap is the capacity of dst in bits, taken from *bits on entry. On success *bits is replaced
       by the count read. */
    uint32_t len, cap = *bits;
    uint32_t r = get_bit_length(stream, &len, lb, ub, aligned, ext);
    if (r) return r;
    uint64_t end = (uint64_t)stream->bitPos + len;
    if (!asn_fits(stream, end, 0)) return ASN_ERR_DEC_RANGE;
    /* The input bound is checked first (DEC_RANGE) and the capacity second (BUF_END), so a
       truncated input reports DEC_RANGE even when the array is also too small. */
    if (len > cap) return ASN_ERR_BUF_END;  /* the array would lose the tail */
    uint32_t n = len;
    uint32_t whole = n / 8u, rest = n % 8u, v;
    const uint8_t *in = stream->buf + (stream->bitPos >> 3);
    uint32_t sh = stream->bitPos & 7u;
    /* whole octets straight from the input (all inside it: end was checked) */
    if (sh == 0) {
        if (asn_copy(dst, whole, in, whole)) return ASN_ERR_BUF_END;
    } else {
        /* At a bit offset, each output octet joins the tail of one input octet with the head of
           the next. For example, with sh=3: dst[i] = in[i]<<3 | in[i+1]>>5. */
        for (uint32_t i = 0; i < whole; i++) dst[i] = (uint8_t)((in[i] << sh) | (in[i + 1] >> (8u - sh)));
    }
    stream->bitPos += 8u * whole;
    if (rest) {
        asn_read_bits(stream, rest, &v);
        /* The leftover bits are left-justified in the last octet: rest=3 with v=0b101 stores
           0b10100000, and the low bits are zero. */
        dst[whole] = (uint8_t)(v << (8u - rest));
    }
    stream->bitPos = (uint32_t)end;
    *bits = n;
    return 0;
}

/* Reads the same length as AsnPerGetBitStrArr and skips the bits without storing them. */
uint32_t AsnPerGetBitStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    uint32_t len, r = get_bit_length(stream, &len, lb, ub, aligned, ext);
    if (r) return r;
    uint64_t end = (uint64_t)stream->bitPos + len;
    if (!asn_fits(stream, end, 0)) return ASN_ERR_DEC_RANGE;
    stream->bitPos = (uint32_t)end;
    return 0;
}

/* ---- OCTET STRING in an array ------------------------------------------- */

uint32_t AsnPerGetOctStrArrLength(AsnBitStream *stream, uint32_t *len, uint32_t lb, uint32_t ub, uint8_t aligned)
{
    *len = 0;
    /* A fixed nonzero size reads no length, but fixed sizes above 65535 are refused. */
    if (lb == ub && lb != 0) {
        if (lb > 65535) return ASN_ERR_UNSUPPORTED;
        *len = lb;
        return 0;
    }
    if (lb == ub) {
        uint32_t r = AsnPerGetGeneralLength(stream, aligned, len);
        if (r) return r;
    } else {
        if (lb > ub) return ASN_ERR_DEC_RANGE;
        if (ub > 65535) return ASN_ERR_UNSUPPORTED;
        /* Any failure of the constrained length read is reported as DEC_RANGE, whatever code
           AsnPerGetLength gave. */
        if (AsnPerGetLength(stream, aligned, len, lb, ub)) return ASN_ERR_DEC_RANGE;
    }
    /* This final bound covers the general-length path, which has no ub to limit it. */
    return *len > 65535 ? ASN_ERR_UNSUPPORTED : 0;
}

uint32_t AsnPerPutOctStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, const uint8_t *src,
                            uint32_t len, uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    /* The flag is written before the size checks, so on UNSUPPORTED its bit may already be in the
       buffer even though *newPos is left unchanged. */
    if (src == NULL || newPos == NULL) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos, bits;
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    /* ub 0 (no upper bound) is refused here; unbounded octet strings go through
       AsnPerPutOctStrArrUc. A length is written only when lb<ub. */
    if (ub == 0 || ub > 65535 || len < lb || len > ub) return ASN_ERR_UNSUPPORTED;
    if (lb < ub) {
        uint32_t r = AsnPerPutLength(stream, aligned, len, lb, ub, p, &bits);
        if (r) return r;
        p += bits;
    }
    if (asn_put_align(stream, &p, aligned)) return ASN_ERR_BUF_FULL;
    uint32_t r = AsnPerPutArrBytes(stream, src, len, &p);
    if (r) return r;
    *newPos = p;
    return 0;
}

static uint32_t get_oct_length(AsnBitStream *s, uint32_t *len, uint32_t lb, uint32_t ub, uint8_t aligned,
                               uint8_t ext)
{
    /* The flag is read only when ext is 1. A set flag leads to a general length; otherwise the
       root constraint lb..ub applies. */
    if (ext == 1 && asn_get_flag(s)) {
        uint32_t r = asn_get_align(s, aligned);
        return r ? r : AsnPerGetGeneralLength(s, aligned, len);
    }
    return AsnPerGetOctStrArrLength(s, len, lb, ub, aligned);
}

uint32_t AsnPerGetOctStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *count, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext)
{
    /* cap is the capacity of dst in octets, taken from *count on entry. */
    uint32_t len, cap = *count;
    uint32_t r = get_oct_length(stream, &len, lb, ub, aligned, ext);
    if (!r) r = asn_get_align(stream, aligned);
    if (r) return r;
    uint64_t end = (uint64_t)stream->bitPos + 8u * (uint64_t)len;
    if (!asn_fits(stream, end, 0)) return ASN_ERR_DEC_RANGE;
    if (len > cap) return ASN_ERR_BUF_END;  /* the array would lose the tail */
    uint32_t n = len;
    /* d is a destination stream over dst, sized to exactly n octets and starting at bit 0, so the
       copy helpers fill dst from its start. */
    AsnBitStream d = { n, dst, 0 };
    if (aligned == 1) r = AsnPerCopyAlignedOctets(stream, &d, n);
    else r = AsnPerCopyUnalignedOctets(stream, &d, n);
    if (r) return r;
    /* bitPos is set to end whichever copy helper ran. */
    stream->bitPos = (uint32_t)end;
    *count = n;
    return 0;
}

/* Reads the same length as AsnPerGetOctStrArr and skips the octets without storing them. */
uint32_t AsnPerGetOctStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    uint32_t len, r = get_oct_length(stream, &len, lb, ub, aligned, ext);
    if (!r) r = asn_get_align(stream, aligned);
    if (r) return r;
    uint64_t end = (uint64_t)stream->bitPos + 8u * (uint64_t)len;
    if (!asn_fits(stream, end, 0)) return ASN_ERR_DEC_RANGE;
    stream->bitPos = (uint32_t)end;
    return 0;
}

/* ---- fragmented strings ------------------------------------------------- */

/* Writes count units of b bits each from src, with the fragment rule. */
static uint32_t put_fragmented(AsnBitStream *s, uint32_t *pos, const uint8_t *src, uint32_t count,
                               uint8_t aligned, uint32_t b)
{
    uint32_t p = *pos, bits, done = 0;
    /* The loop writes a 0xC1 octet and FRAG units for as long as FRAG or more units remain, then a
       normal length and the rest. With count 20000 that gives 0xC1 + 16384 units, then length 3616
       + 3616 units. With count 16384 it gives 0xC1 + 16384 units, then a length of 0 and no units. */
    if (asn_put_align(s, &p, aligned)) return ASN_ERR_BUF_FULL;
    for (;;) {
        uint32_t left = count - done, chunk;
        if (left >= FRAG) {
            if (asn_put_bits(s, p, 8, 0xC1)) return ASN_ERR_BUF_FULL;
            p += 8;
            chunk = FRAG;
        } else {
            uint32_t r = AsnPerPutLength(s, aligned, left, 0, 0x7FFFFFFFu, p, &bits);
            if (r) return r;
            p += bits;
            chunk = left;
        }
        /* The room for this chunk's units is checked before any of them is written. */
        if (!asn_fits(s, p, (uint64_t)chunk * b)) return ASN_ERR_BUF_FULL;
        if (b == 8) {
            uint32_t r = AsnPerPutArrBytes(s, src + done, chunk, &p);
            if (r) return r;
        } else {
            /* Each unit takes its value from a single source octet, written in b bits. */
            for (uint32_t i = 0; i < chunk; i++, p += b) asn_put_bits(s, p, b, src[done + i]);
        }
        done += chunk;
        if (chunk < FRAG) break;
    }
    *pos = p;
    return 0;
}

uint32_t AsnPerPutOctStrArrUc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, const uint8_t *src,
                              uint32_t len, uint8_t aligned)
{
    if (src == NULL || newPos == NULL) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos, r = put_fragmented(stream, &p, src, len, aligned, 8);
    if (r) return r;
    *newPos = p;
    return 0;
}

/* Reads fragments of units of b bits into dst (capacity *count); a string
 * longer than the capacity fails rather than losing its tail. */
static uint32_t get_fragmented(AsnBitStream *s, uint8_t *dst, uint32_t *count, uint8_t aligned, uint32_t b)
{
    /* d counts the octets stored through its bitPos; its size is the capacity passed in *count. */
    AsnBitStream d = { *count, dst, 0 };
    uint32_t l, r = asn_get_align(s, aligned);
    if (!r) r = AsnPerGetGeneralLength(s, aligned, &l);
    while (!r) {
        /* Both checks run before each fragment: the input must hold l*b bits, and l must not
           exceed the octets still free in dst. */
        if (!asn_fits(s, s->bitPos, (uint64_t)l * b) || l > d.size - d.bitPos / 8u) return ASN_ERR_BUF_END;
        if (b == 8) {
            /* The aligned copy is used only when the aligned variant is in use and the stream is
               at an octet boundary; otherwise the unaligned copy is used. */
            r = aligned == 1 && (s->bitPos & 7u) == 0 ? AsnPerCopyAlignedOctets(s, &d, l)
                                                      : AsnPerCopyUnalignedOctets(s, &d, l);
        } else {
            r = AsnPerGetknownMultiCharStrArr(s, &d, l, b);
        }
        /* A fragment shorter than FRAG is the last one; otherwise another length follows. */
        if (r || l < FRAG) break;
        r = AsnPerGetGeneralLength(s, aligned, &l);
    }
    *count = d.bitPos / 8u;
    return r;
}

uint32_t AsnPerGetOctStrArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count, uint8_t aligned)
{
    if (stream == NULL || dst == NULL || count == NULL) return ASN_ERR_LENGTH;
    return get_fragmented(stream, dst, count, aligned, 8);
}

/* ---- known-multiplier character strings --------------------------------- */

uint32_t AsnPerGetknownMultiCharStrArr(AsnBitStream *stream, AsnBitStream *dest, uint32_t count, uint32_t b)
{
    /* b must be between 1 and 32, and the input must hold count*b bits before anything is read. */
    if (b == 0 || b > 32 || !asn_fits(stream, stream->bitPos, (uint64_t)count * b)) return ASN_ERR_BUF_END;
    uint32_t fill = dest->bitPos / 8u, v;
    if (b == 8 && (stream->bitPos & 7u) == 0) {
        /* octet-aligned octets: copy what fits, skip the rest */
        uint32_t room = fill < dest->size ? dest->size - fill : 0, n = count < room ? count : room;
        if (asn_copy(dest->buf + fill, room, stream->buf + (stream->bitPos >> 3), n)) return ASN_ERR_BUF_END;
        stream->bitPos += 8u * count;
        dest->bitPos = (fill + n) * 8u;
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        /* Only the low 8 bits of each unit are kept, and units beyond the capacity of dest are
           read and discarded. */
        asn_read_bits(stream, b, &v);
        if (fill < dest->size) dest->buf[fill++] = (uint8_t)v;
    }
    dest->bitPos = fill * 8u;
    return 0;
}

uint32_t AsnPerPutKnownMultiCharStrArr(AsnBitStream *stream, uint32_t *pos, const uint8_t *src, uint32_t count,
                                       uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    if (src == NULL || pos == NULL) return ASN_ERR_ENC_RANGE;
    /* Each character is 8 bits in the aligned variant and 7 in the unaligned one. */
    uint32_t p = *pos, bits, b = aligned == 1 ? 8 : 7;
    if (ext == 1) {
        if (asn_put_flag(stream, p, 0)) return ASN_ERR_BUF_FULL;
        p++;
    }
    /* ub 0 or ub above 65535 is refused. The flag has already been written by this point, so a
       refused call leaves that bit in the buffer without updating *pos. */
    if (ub == 0 || ub > 65535 || count < lb || count > ub) return ASN_ERR_UNSUPPORTED;
    if (lb < ub) {
        uint32_t r = AsnPerPutLength(stream, aligned, count, lb, ub, p, &bits);
        if (r) return r;
        p += bits;
    }
    if (asn_put_align(stream, &p, aligned)) return ASN_ERR_BUF_FULL;
    if (!asn_fits(stream, p, (uint64_t)count * b)) return ASN_ERR_BUF_FULL;
    for (uint32_t i = 0; i < count; i++, p += b) asn_put_bits(stream, p, b, src[i]);
    *pos = p;
    return 0;
}

uint32_t AsnPerPutKnownMultiCharStrArrUc(AsnBitStream *stream, uint32_t *pos, const uint8_t *src,
                                         uint32_t count, uint8_t aligned, uint32_t b)
{
    /* Unit widths are limited to 1..24 bits. The string has no size constraint and is written with
       the fragment rule. */
    if (stream == NULL || pos == NULL || src == NULL || b == 0 || b > 24) return ASN_ERR_ENC_RANGE;
    return put_fragmented(stream, pos, src, count, aligned, b);
}

uint32_t AsnPerGetKnownMultiCharArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count, uint8_t aligned,
                                      uint32_t b)
{
    if (stream == NULL || dst == NULL || count == NULL) return ASN_ERR_LENGTH;
    return get_fragmented(stream, dst, count, aligned, b);
}

uint32_t AsnPerPutNotKnowMultiCharStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                                         const uint8_t *src, uint32_t count, uint8_t aligned)
{
    /* Counts below 128 use one length octet. Counts from 128 to 16383 use two octets with the top
       bit set; for example, 300 is written as 0x812C. */
    if (newPos == NULL || src == NULL || count > 16383) return ASN_ERR_ENC_RANGE;
    uint32_t p = pos;
    if (asn_put_align(stream, &p, aligned)) return ASN_ERR_BUF_FULL;
    uint32_t n = count < 128 ? 8 : 16;
    if (asn_put_bits(stream, p, n, count < 128 ? count : (0x8000u | count))) return ASN_ERR_BUF_FULL;
    p += n;
    uint32_t r = AsnPerPutArrBytes(stream, src, count, &p);
    if (r) return r;
    *newPos = p;
    return 0;
}

/* ---- REAL --------------------------------------------------------------- */

uint32_t AsnPerGetReal(AsnBitStream *stream, double *out, uint8_t aligned)
{
    /* The first octet is the content length l. A zero length decodes as 0.0, which matches what
       AsnPerPutRealBase2 writes for zero. */
    uint32_t l, f, e1, e2 = 0, r = asn_get_align(stream, aligned);
    if (!r) r = asn_read_bits(stream, 8, &l);
    if (r) return ASN_ERR_BUF_END;
    if (l == 0) {
        *out = 0.0;
        return 0;
    }
    if (!asn_fits(stream, stream->bitPos, 8u * (uint64_t)l)) return ASN_ERR_BUF_END;
    uint32_t end = stream->bitPos + 8u * l;
    asn_read_bits(stream, 8, &f);
    /* Bit 0x40 of the first content octet is the sign. The remaining bits must be exactly 0x80
       (one exponent octet) or 0x81 (two exponent octets); any other form is unsupported. */
    uint32_t form = f & ~0x40u;
    if (form != 0x80 && form != 0x81) return ASN_ERR_UNSUPPORTED;
    uint32_t header = form == 0x80 ? 2 : 3;
    if (l < header) return ASN_ERR_BUF_END;
    asn_read_bits(stream, 8, &e1);
    /* The exponent is sign-extended: a single octet 0xFE gives -2, and two octets 0xFF 0xFE also
       give -2. */
    int32_t e = (int8_t)e1;
    if (header == 3) {
        asn_read_bits(stream, 8, &e2);
        e = (int16_t)((e1 << 8) | e2);
    }
    uint32_t m = l - header;
    /* The mantissa fills the octets left after the header and may take at most 8 of them, so that
       it fits in a uint64_t. */
    if (m > 8) return ASN_ERR_UNSUPPORTED;
    uint64_t n = 0;
    if (m) AsnPerGetLLNBit(stream, (uint8_t)(8u * m), &n);
    /* bitPos is set to the end of the content, whether or not every octet was read. For example,
       l=3, f=0x80, e1=0xFE and a mantissa of 0x05 give 5*2^-2 = 1.25. */
    stream->bitPos = end;
    double v = ldexp((double)n, e);
    *out = (f & 0x40u) ? -v : v;
    return 0;
}

void AsnPerPutRealBase2CalcMtsExp(uint64_t *mantissa, uint32_t *expCode, double value)
{
    int e;
    /* frexp gives f in [0.5,1) with value = f*2^e, and scaling by 2^53 turns f into an integer.
       The trailing zero bits t are stripped so the mantissa is odd. For example, 1.25 gives
       f=0.625, e=1, m=5*2^50 and t=50, so the mantissa is 5 and expCode is 52-1-50 = 1. */
    double f = frexp(value, &e);
    uint64_t m = (uint64_t)fabs(ldexp(f, 53));
    uint32_t t = m ? (uint32_t)__builtin_ctzll(m) : 0;
    *mantissa = m >> t;
    *expCode = (uint32_t)(52 - e - (int)t);
}

uint32_t AsnPerPutRealBase2Exponent(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t *contentLen,
                                    uint32_t expCode, double value)
{
    /* This turns expCode back into the binary exponent: an expCode of 1 gives -2, so that 5*2^-2 =
       1.25. */
    int32_t e = -(int32_t)expCode - 1;
    uint32_t neg = value < 0 ? 0x40u : 0;
    uint32_t p = pos;
    /* One exponent octet covers -128..126 and two octets cover -32768..32766. Exponents outside
       both ranges fail with BUF_END. contentLen counts the header octets written. */
    if (e >= -128 && e <= 126) {
        if (asn_put_bits(stream, p, 16, ((0x80u | neg) << 8) | ((uint32_t)e & 0xFFu))) return ASN_ERR_BUF_FULL;
        p += 16;
        *contentLen = 2;
    } else if (e >= -32768 && e <= 32766) {
        if (asn_put_bits(stream, p, 24, ((0x81u | neg) << 16) | ((uint32_t)e & 0xFFFFu))) return ASN_ERR_BUF_FULL;
        p += 24;
        *contentLen = 3;
    } else {
        return ASN_ERR_BUF_END;
    }
    *newPos = p;
    return 0;
}

uint32_t AsnPerPutRealBase2(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned, double value)
{
    uint32_t p = pos;
    /* A length octet of 0 is written first and patched at lenPos once the content length is known. */
    if (asn_put_align(stream, &p, aligned) || asn_put_bits(stream, p, 8, 0)) return ASN_ERR_BUF_FULL;
    uint32_t lenPos = p;
    p += 8;
    /* Only zero is written as zero: small values keep their exponent. */
    if (value == 0.0 || !isfinite(value)) {
        /* By this point the length octet of 0 has already been written, so zero leaves an empty
           content, while a non-finite value is refused. */
        if (!isfinite(value)) return ASN_ERR_UNSUPPORTED;
        *newPos = p;
        return 0;
    }
    uint64_t n;
    uint32_t expCode, len, r;
    AsnPerPutRealBase2CalcMtsExp(&n, &expCode, value);
    r = AsnPerPutRealBase2Exponent(stream, p, &p, &len, expCode, value);
    if (r) return r;
    /* The mantissa takes as many octets as asn_octets reports, and the total content length must
       fit in the single length octet. */
    uint32_t mo = asn_octets(n);
    if (AsnPerPutLLNBit(stream, p, 8u * mo, n)) return ASN_ERR_BUF_FULL;
    p += 8u * mo;
    len += mo;
    if (len > 127) return ASN_ERR_BUF_END;
    asn_put_bits(stream, lenPos, 8, len);
    *newPos = p;
    return 0;
}

uint32_t AsnPerPutReal(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned, uint32_t base,
                       double value)
{
    (void)base;
    return AsnPerPutRealBase2(stream, pos, newPos, aligned, value);
}

uint32_t AsnPerGetRealBase10(AsnBitStream *stream, double *out, uint8_t aligned)
{
    char text[256];
    uint32_t l, v, r = asn_get_align(stream, aligned);
    if (!r) r = asn_read_bits(stream, 8, &l);
    if (r) return ASN_ERR_BUF_END;
    /* l comes from one octet, so it is at most 255, and text[l] always fits in the 256-byte
       buffer. */
    if (!asn_fits(stream, stream->bitPos, 8u * (uint64_t)l)) return ASN_ERR_BUF_END;
    /* Every content octet is taken as text; no form octet is read or checked. */
    for (uint32_t i = 0; i < l; i++) {
        asn_read_bits(stream, 8, &v);
        text[i] = (char)v;
    }
    text[l] = '\0';
    /* Only EOF from sscanf_s is treated as a failure. Text with no number returns 0, which is
       reported as success with *out unchanged. */
    if (sscanf_s(text, "%lf", out) == EOF) return ASN_ERR_DECODE;
    return 0;
}
