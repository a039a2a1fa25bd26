/* EPER routines: INTEGER values in whole octet-aligned fields of 8, 16 or 32
 * bits, in the same stream as the PER routines. */
#include "per_internal.h"
#include "per_value.h"

/* The octet a field starts at: the position rounded up to a whole octet. */
static uint64_t field_octet(const AsnBitStream *s)
{
    return ((uint64_t)s->bitPos + 7u) >> 3;
}

/* Whether a field of n octets from octet `at` lies in the stream, and the
 * position after it is still a bit number of 32 bits. */
static int field_fits(const AsnBitStream *s, uint64_t at, uint32_t n)
{
    return (at + n) * 8u <= asn_end_bits(s);
}

/*
 * Writes the field; `lb` is subtracted for the signed forms. The pad bits in
 * front of it are cleared, as the aligned PER writers clear theirs, so that
 * no stale buffer content goes out.
 */
static void eper_encode(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t octets, int offset)
{
    AsnBitStream *s = ctx->stream;
    uint64_t at = field_octet(s);
    if (!field_fits(s, at, octets)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    uint64_t v = offset ? (uint64_t)asn_read_signed(value, octets) - (uint64_t)desc->lb : asn_read_width(value, octets);
    if (s->bitPos & 7u) s->buf[s->bitPos >> 3] &= (uint8_t)(0xFF00u >> (s->bitPos & 7u));
    for (uint32_t i = octets; i-- > 0;) {
        s->buf[at + i] = (uint8_t)v;
        v >>= 8;
    }
    s->bitPos = (uint32_t)((at + octets) << 3);
}

static void eper_decode(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t octets, int offset)
{
    AsnBitStream *s = ctx->stream;
    uint64_t at = field_octet(s);
    if (!field_fits(s, at, octets)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    uint64_t v = 0;
    for (uint32_t i = 0; i < octets; i++) v = (v << 8) | s->buf[at + i];
    s->bitPos = (uint32_t)((at + octets) << 3);
    if (!offset) asn_store_width(value, octets, v);
    else if (ctx->ret == 0) asn_store_width(value, octets, v + (uint64_t)desc->lb);
}

void AsnEperEncodeIntU8(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 1, 0); }
void AsnEperEncodeIntU16(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 2, 0); }
void AsnEperEncodeIntU32(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 4, 0); }
void AsnEperEncodeIntS8(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 1, 1); }
void AsnEperEncodeIntS16(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 2, 1); }
void AsnEperEncodeIntS32(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_encode(d, v, c, 4, 1); }
void AsnEperDecodeIntU8(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 1, 0); }
void AsnEperDecodeIntU16(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 2, 0); }
void AsnEperDecodeIntU32(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 4, 0); }
void AsnEperDecodeIntS8(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 1, 1); }
void AsnEperDecodeIntS16(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 2, 1); }
void AsnEperDecodeIntS32(const AsnDescriptor *d, void *v, AsnCtx *c) { eper_decode(d, v, c, 4, 1); }
