/*
 * Member calls of the PER walks (SEQUENCE members, CHOICE alternatives, list
 * items). Most members of generated tables name one of a few routines: the
 * constrained INTEGER and ENUMERATED ones. A member that names one of those
 * has the routine's body inlined into the walk; every other routine, a trap
 * wrapper included, is called through the descriptor. Either way the routine
 * the descriptor names is the one that runs, with the same result.
 */
#ifndef ORVANE_PER_CALL_H
#define ORVANE_PER_CALL_H

#include "per_internal.h"
#include "per_value.h"

#define ASN_INT_EXT(d) (((d)->attrs & ASN1C_ATTR_CONSTR_EXT) ? 1 : 0)

ASN_INLINE void asn_int_done(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t v)
{
    ctx->scratch = v;
    ctx->ret = 0;
    asn_store_width(value, desc->info.vint.width, v);
    if (desc->info.vint.key) ctx->key = (uint16_t)v;
}

/* Constrained INTEGER in its aligned (1) or unaligned (0) forms. */
ASN_INLINE void asn_enc_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t aligned)
{
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, desc->info.vint.width);
    uint32_t r = asn_put_int(s, s->bitPos, &s->bitPos, v, (uint32_t)desc->lb, (uint32_t)desc->ub, aligned,
                             ASN_INT_EXT(desc));
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

ASN_INLINE void asn_dec_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t aligned)
{
    uint32_t v;
    ctx->scratch = 0;
    uint32_t r = asn_get_int(ctx->stream, &v, (uint32_t)desc->lb, (uint32_t)desc->ub, aligned, ASN_INT_EXT(desc));
    if (r) asn_fail(desc, value, ctx, r);
    else asn_int_done(desc, value, ctx, v);
}

/* The C width of an enumeration value as the tables give it (a C enum by default). */
ASN_INLINE uint32_t asn_enum_width(const AsnDescriptor *desc)
{
    uint32_t w = desc->info.venum.ctypeBytes;
    return (w == 1 || w == 2 || w == 4 || w == 8) ? w : 1;
}

ASN_INLINE void asn_enum_store(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t v)
{
    ctx->scratch = v;
    ctx->ret = 0;
    asn_store_width(value, asn_enum_width(desc), v);
}

/* An ENUMERATED root value in the bits its range takes. */
ASN_INLINE void asn_enc_enum_bits(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, asn_enum_width(desc));
    uint32_t lb = (uint32_t)desc->lb, ub = (uint32_t)desc->ub;
    if (v < lb || v > ub) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    uint32_t n = asn_bitwidth(ub - lb);
    if (asn_put_bits(s, s->bitPos, n, v - lb)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    s->bitPos += n;
    ctx->ret = 0;
}

/* The unaligned form: a one-value enumeration takes no bits. */
ASN_INLINE void asn_enc_enum_uper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (desc->lb == desc->ub) {
        uint32_t v = asn_read_width(value, asn_enum_width(desc));
        if (v != (uint32_t)desc->lb) asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        else ctx->ret = 0;
        return;
    }
    asn_enc_enum_bits(desc, value, ctx);
}

ASN_INLINE void asn_dec_enum_uper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t lb = (uint32_t)desc->lb, top = desc->info.venum.maxRoot, v = 0;
    ctx->scratch = 0;
    uint32_t r = lb == top ? 0 : asn_read_bits(ctx->stream, asn_bitwidth(top - lb), &v);
    if (!r && (lb > top || (uint64_t)lb + v > top)) r = ASN_ERR_DEC_RANGE;
    if (r) asn_fail(desc, value, ctx, r);
    else asn_enum_store(desc, value, ctx, lb + v);
}

ASN_INLINE void asn_dec_enum_aper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t lb = (uint32_t)desc->lb, top = desc->info.venum.maxRoot, v;
    ctx->scratch = 0;
    uint32_t r = asn_read_bits(ctx->stream, asn_bitwidth(top - lb), &v);
    if (!r && (lb > top || (uint64_t)lb + v > top)) r = ASN_ERR_DEC_RANGE;
    if (r) asn_fail(desc, value, ctx, r);
    else asn_enum_store(desc, value, ctx, lb + v);
}

ASN_INLINE void asn_call_enc(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    AsnTypeRoutine fn = d->enc;
    if (fn == AsnPerEncodeEnumIntUper) asn_enc_enum_uper(d, v, ctx);
    else if (fn == AsnPerEncodeIntUperNormal) asn_enc_int(d, v, ctx, 0);
    else if (fn == AsnPerEncodeEnumIntAper) asn_enc_enum_bits(d, v, ctx);
    else if (fn == AsnPerEncodeIntAperWord) asn_enc_int(d, v, ctx, 1);
    else fn(d, v, ctx);
}

ASN_INLINE void asn_call_dec(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    AsnTypeRoutine fn = d->dec;
    if (fn == AsnPerDecodeEnumIntUper) asn_dec_enum_uper(d, v, ctx);
    else if (fn == AsnPerDecodeIntUperNormal) asn_dec_int(d, v, ctx, 0);
    else if (fn == AsnPerDecodeEnumIntAper) asn_dec_enum_aper(d, v, ctx);
    else if (fn == AsnPerDecodeIntAperWord) asn_dec_int(d, v, ctx, 1);
    else fn(d, v, ctx);
}

/* asn_enc_member and asn_dec_member of the walks. */
ASN_INLINE void asn_enc_walk_member(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    ctx->ret = 0;
    asn_call_enc(d, v, ctx);
}

ASN_INLINE void asn_dec_walk_member(const AsnDescriptor *d, void *v, AsnCtx *ctx, uint16_t depth)
{
    if (asn_enter_member(ctx, depth)) return;
    asn_call_dec(d, v, ctx);
    asn_set_depth(ctx, depth);
}

#endif
