/* Internal helpers shared by the PER sources. */
#ifndef ORVANE_PER_INTERNAL_H
#define ORVANE_PER_INTERNAL_H

#include "asn_codec_types.h"
#include "asn_per_prim.h"
#include "asn_per_enc.h"
#include "asn_per_dec.h"
#include "arch.h"

/* For the bit I/O of the hot paths: the body must land in the caller, where
 * the bit counts and positions are often constants. */
#define ASN_INLINE static inline __attribute__((always_inline))

/*
 * The last usable bit position of a stream, in 64 bits. It is capped below
 * 2^32 so that a position that passes the check always fits bitPos.
 */
static inline uint64_t asn_end_bits(const AsnBitStream *s)
{
    uint64_t end = (uint64_t)s->size * 8u;
    return end > 0xFFFFFFF8u ? 0xFFFFFFF8u : end;
}

/* True when n bits starting at pos lie inside the stream. */
static inline int asn_fits(const AsnBitStream *s, uint64_t pos, uint64_t n)
{
    return pos + n <= asn_end_bits(s);
}

static inline uint32_t asn_align_up(uint32_t pos)
{
    return (uint32_t)(((uint64_t)pos + 7u) & ~(uint64_t)7u);
}

/* asn_put_bits where the word path does not apply: near the end of the buffer. */
uint32_t asn_put_bits_slow(AsnBitStream *s, uint32_t pos, uint32_t n, uint32_t v);

/*
 * Writes the low n (<= 32) bits of v at pos; 0 or ASN_ERR_BUF_FULL. The other
 * bits keep their value. Writes go through the eight-octet words at multiples
 * of eight octets from the buffer start, so that consecutive writes into one
 * word load exactly what the previous store wrote (store-to-load forwarding)
 * instead of an overlapping, shifted window.
 */
ASN_INLINE uint32_t asn_put_bits(AsnBitStream *s, uint32_t pos, uint32_t n, uint32_t v)
{
    uint32_t word = (pos >> 6) << 3, off = pos & 63u, size = s->size;
    /* Two words of room from `word` hold the n bits, and below 2^29 octets
     * the end of the buffer in bits is not capped: the bits fit. */
    if (n - 1u >= 32u || (uint64_t)word + 16u > size || size > 0x1FFFFFFFu)
        return asn_put_bits_slow(s, pos, n, v);
    uint8_t *p = s->buf + word;
    uint64_t w = asn_load_be64(p);
    if (off + n <= 64u) {
        uint32_t sh = 64u - off - n;
        uint64_t mask = ((1ull << n) - 1u) << sh;
        asn_store_be64(p, (w & ~mask) | (((uint64_t)v << sh) & mask));
        return 0;
    }
    /* the bits straddle two words: the high n1 end this one, the low n2 start the next */
    uint32_t n1 = 64u - off, n2 = n - n1;
    uint64_t m1 = (1ull << n1) - 1u;
    asn_store_be64(p, (w & ~m1) | (((uint64_t)v >> n2) & m1));
    uint64_t w2 = asn_load_be64(p + 8);
    uint64_t m2 = ((1ull << n2) - 1u) << (64u - n2);
    asn_store_be64(p + 8, (w2 & ~m2) | (((uint64_t)v << (64u - n2)) & m2));
    return 0;
}

/* The eight octets from octet `at` on, big-endian, those past the input
 * read as zero (for the last octets of a message). */
uint64_t asn_load_tail(const AsnBitStream *s, uint32_t at);

/* The 57 or more bits from bit position pos on, the first one most
 * significant; bits past the input read as 0 (as asn_peek_flag reads them). */
ASN_INLINE uint64_t asn_load_flags(const AsnBitStream *s, uint32_t pos)
{
    uint32_t at = pos >> 3;
    uint64_t w = (uint64_t)at + 8u <= s->size ? asn_load_be64(s->buf + at) : asn_load_tail(s, at);
    return w << (pos & 7u);
}

/* AsnPerReadBits with its common case inline: 1 to 25 bits with four octets
 * of input left from the position. */
ASN_INLINE uint32_t asn_read_bits(AsnBitStream *s, uint32_t n, uint32_t *out)
{
    uint32_t pos = s->bitPos;
    if (n - 1u < 25u && (uint64_t)pos + 32u <= asn_end_bits(s)) {
        *out = (asn_load_be32(s->buf + (pos >> 3)) << (pos & 7u)) >> (32u - n);
        s->bitPos = pos + n;
        return 0;
    }
    return AsnPerReadBits(s, n, out);
}

/* Writer alignment (APER): clears the pad bits; 0 or ASN_ERR_BUF_FULL. */
ASN_INLINE uint32_t asn_put_align(AsnBitStream *s, uint32_t *pos, uint8_t aligned)
{
    if (aligned != 1) return 0;
    uint32_t pad = (uint32_t)(-(int32_t)*pos) & 7u;
    if (pad == 0) return 0;
    if (asn_put_bits(s, *pos, pad, 0) != 0) return ASN_ERR_BUF_FULL;
    *pos += pad;
    return 0;
}

/* Reader alignment (APER): skips the pad bits; never passes the end. */
ASN_INLINE uint32_t asn_get_align(AsnBitStream *s, uint8_t aligned)
{
    if (aligned != 1) return 0;
    uint32_t p = asn_align_up(s->bitPos);
    if (!asn_fits(s, p, 0)) return ASN_ERR_BUF_END;
    s->bitPos = p;
    return 0;
}

/* Single flag bit: read only while an octet is left, else 0 without moving. */
ASN_INLINE uint32_t asn_get_flag(AsnBitStream *s)
{
    if ((s->bitPos >> 3) >= s->size || !asn_fits(s, s->bitPos, 1)) return 0;
    uint32_t v = (s->buf[s->bitPos >> 3] >> (7u - (s->bitPos & 7u))) & 1u;
    s->bitPos += 1;
    return v;
}

/* Reads the flag bit at an explicit position (preamble bits read in place). */
static inline uint32_t asn_peek_flag(const AsnBitStream *s, uint32_t pos)
{
    if ((pos >> 3) >= s->size) return 0;
    return (s->buf[pos >> 3] >> (7u - (pos & 7u))) & 1u;
}

ASN_INLINE uint32_t asn_put_flag(AsnBitStream *s, uint32_t pos, uint32_t bit)
{
    return asn_put_bits(s, pos, 1, bit != 0);
}

/* Bits that hold range (one for zero): AsnPerGetBitWidth without the call. */
static inline uint32_t asn_bitwidth(uint32_t range)
{
    return 32u - (uint32_t)__builtin_clz(range | 1u);
}

/* Octets that hold v (one for zero): AsnPerGetByteWidth without the call. */
static inline uint32_t asn_octets(uint64_t v)
{
    return (64u - (uint32_t)__builtin_clzll(v | 1u) + 7u) >> 3;
}

/* The constrained whole number routines behind AsnPerPutInt and AsnPerGetInt. */
uint32_t asn_put_int_slow(AsnBitStream *s, uint32_t pos, uint32_t *newPos, uint32_t value, uint32_t lb,
                          uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t asn_get_int_slow(AsnBitStream *s, uint32_t *out, uint32_t lb, uint32_t ub, uint8_t aligned,
                          uint8_t ext);
/* The extension value of an extensible INTEGER, after its extension bit, as a
 * signed number (AsnPerGetIntExt hands out only the non-negative ones). */
uint32_t asn_get_int_ext_value(AsnBitStream *s, uint8_t aligned, int64_t *out);

/*
 * Bits a root value of a constrained whole number takes from pos: the
 * extension bit, the pad bits before an aligned one- or two-octet field and
 * the field, all written as one group; 0 when the form is not one of these.
 */
ASN_INLINE uint32_t asn_int_field_bits(uint32_t pos, uint32_t range, uint8_t aligned, uint32_t e, uint32_t *w)
{
    if (range == 0) return 0;
    if (aligned != 1 || range <= 254) {
        *w = asn_bitwidth(range);
        return e + *w;
    }
    if (range > 65535) return 0;
    *w = range == 255 ? 8u : 16u;
    return e + ((0u - (pos + e)) & 7u) + *w;
}

/* AsnPerPutInt: the value and its extension and pad bits (zero) go in one write. */
ASN_INLINE uint32_t asn_put_int(AsnBitStream *s, uint32_t pos, uint32_t *newPos, uint32_t value, uint32_t lb,
                                uint32_t ub, uint8_t aligned, uint8_t ext)
{
    uint32_t w, n = asn_int_field_bits(pos, ub - lb, aligned, ext == 1, &w);
    if (n - 1u < 32u && value >= lb && value <= ub) {
        if (asn_put_bits(s, pos, n, value - lb)) return ASN_ERR_BUF_FULL;
        *newPos = pos + n;
        return 0;
    }
    return asn_put_int_slow(s, pos, newPos, value, lb, ub, aligned, ext);
}

#define ASN_INT_GROUP_EXTENDED 0xFFFFFFFFu

/* The group of n bits (asn_int_field_bits) at pos, from the 32-bit window of
 * the octets from pos >> 3: the value, or ASN_INT_GROUP_EXTENDED (nothing
 * read) when the extension bit is set. */
ASN_INLINE uint32_t asn_int_group(AsnBitStream *s, uint32_t *out, uint32_t lb, uint32_t ub, uint32_t pos,
                                  uint32_t n, uint32_t w, uint32_t e, uint32_t window)
{
    uint32_t bits = (window << (pos & 7u)) >> (32u - n);
    if (e && (bits >> (n - 1u))) return ASN_INT_GROUP_EXTENDED;
    uint32_t v = bits & ((1u << w) - 1u);
    s->bitPos = pos + n;
    if ((uint64_t)lb + v > ub) {
        *out = 0;
        return ASN_ERR_DEC_RANGE;
    }
    *out = lb + v;
    return 0;
}

/* AsnPerGetInt: one read of the group when it lies well inside the input and
 * the extension bit is clear; everything else takes the general routine
 * (which reads the group in the last four octets of the input alike). */
ASN_INLINE uint32_t asn_get_int(AsnBitStream *s, uint32_t *out, uint32_t lb, uint32_t ub, uint8_t aligned,
                                uint8_t ext)
{
    uint32_t pos = s->bitPos, e = ext == 1, w = 0;
    uint32_t n = lb <= ub ? asn_int_field_bits(pos, ub - lb, aligned, e, &w) : 0;
    if (n - 1u < 25u && (uint64_t)pos + 32u <= asn_end_bits(s)) {
        uint32_t r = asn_int_group(s, out, lb, ub, pos, n, w, e, asn_load_be32(s->buf + (pos >> 3)));
        if (r != ASN_INT_GROUP_EXTENDED) return r;
    }
    return asn_get_int_slow(s, out, lb, ub, aligned, ext);
}

/* AsnPerGetChoice and AsnPerPutChoice, for the CHOICE routines to inline. */
ASN_INLINE uint32_t asn_get_choice(AsnBitStream *stream, uint8_t *index, uint32_t lb, uint32_t ub,
                                   uint8_t aligned, uint8_t ext)
{
    uint32_t v;
    if (ext == 1 && asn_get_flag(stream)) {
        if (asn_get_flag(stream)) return ASN_ERR_UNSUPPORTED;
        uint32_t r = asn_read_bits(stream, 6, &v);
        if (r) return r;
        if ((uint64_t)ub + 1u + v > 255u) return ASN_ERR_UNSUPPORTED;
        *index = (uint8_t)(ub + 1u + v);
        return 0;
    }
    uint32_t r = asn_get_int(stream, &v, lb, ub, aligned, 0);
    if (r) return r;
    if (v > 255u) return ASN_ERR_DEC_RANGE;
    *index = (uint8_t)v;
    return 0;
}

ASN_INLINE uint32_t asn_put_choice(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                                   uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext)
{
    if (ext != 1) {
        if (index < lb || index > ub) return ASN_ERR_ENC_RANGE;
        return asn_put_int(stream, pos, newPos, index, lb, ub, aligned, 0);
    }
    if (index > ub) {
        uint32_t k = index - ub - 1u;
        if (k > 63) return ASN_ERR_UNSUPPORTED;
        if (asn_put_bits(stream, pos, 8, 0x80u | k)) return ASN_ERR_BUF_FULL;
        *newPos = pos + 8;
        return 0;
    }
    if (index < lb) return ASN_ERR_ENC_RANGE;
    return asn_put_int(stream, pos, newPos, index, lb, ub, aligned, 1);
}

/* Records a failure: stores the code and calls the failure hook. */
static inline void asn_fail(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t code)
{
    ctx->ret = code;
    AsnPerCoreDump(desc, value, ctx);
}

static inline uint8_t asn_clear_byte(const AsnCtx *ctx)
{
    return ctx->clearUnknown ? *ctx->clearUnknown : 0;
}

/* Scratch space for a value that nothing keeps: the caller's local buffer
   when the size fits it, else a buffer of the context's pool, else memory
   of the malloc hook (p NULL without any). */
typedef struct AsnScratch {
    void *p;
    int fromPool;
} AsnScratch;

static inline AsnScratch asn_scratch_take(AsnCtx *ctx, uint64_t size, void *local, size_t localSize)
{
    AsnScratch s = { local, 0 };
    if (size <= localSize) return s;
    s.p = size <= 0xFFFFFFFFu ? AsnAllocBuffer(ctx->pool, (uint32_t)size) : NULL;
    s.fromPool = s.p != NULL;
    if (s.p == NULL) s.p = AsnMalloc((size_t)size);
    return s;
}

static inline void asn_scratch_give(AsnCtx *ctx, AsnScratch s, const void *local)
{
    if (s.fromPool) AsnFreeBuffer(ctx->pool, s.p);
    else if (s.p != NULL && s.p != local) AsnFree(s.p);
}


/*
 * Calls a member decoder one nesting level deeper. Recursive types would let
 * hostile input nest without end; the depth, kept in the first two of the
 * context's reserved bytes, is bounded.
 */
#define ASN_MAX_DEPTH 96u

static inline uint16_t asn_depth(const AsnCtx *ctx)
{
    uint16_t depth;
    __builtin_memcpy(&depth, ctx->reserved, 2);
    return depth;
}

static inline void asn_set_depth(AsnCtx *ctx, uint16_t depth)
{
    __builtin_memcpy(ctx->reserved, &depth, 2);
}

/* One level deeper than depth, with ctx->ret cleared; -1 (ctx->ret 6) when
 * that is too deep. The caller gives the depth back after the member. */
ASN_INLINE int asn_enter_member(AsnCtx *ctx, uint16_t depth)
{
    if (depth >= ASN_MAX_DEPTH) {
        ctx->ret = ASN_ERR_DECODE;
        return -1;
    }
    asn_set_depth(ctx, (uint16_t)(depth + 1u));
    ctx->ret = 0;
    return 0;
}

/* asn_dec_child for a walk over several members that read the depth once:
 * every call gives it back as it found it. */
ASN_INLINE void asn_dec_member(const AsnDescriptor *d, void *v, AsnCtx *ctx, uint16_t depth)
{
    if (asn_enter_member(ctx, depth)) return;
    d->dec(d, v, ctx);
    asn_set_depth(ctx, depth);
}

static inline void asn_dec_child(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    asn_dec_member(d, v, ctx, asn_depth(ctx));
}

/* Encodes a member value with ctx->ret cleared first. */
ASN_INLINE void asn_enc_member(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    ctx->ret = 0;
    d->enc(d, v, ctx);
}

#endif
