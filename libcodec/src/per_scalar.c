/* PER routines of INTEGER, ENUMERATED, BOOLEAN, NULL and REAL. */
#include "per_call.h"

/* Nonzero for an extensible integer type. It decides whether a leading extension bit is written or
   read, and it is passed on to the shared routines. */
#define EXT(d) ASN_INT_EXT(d)

/* These wrappers differ only in the alignment argument: 1 for aligned, 0 for unaligned. */
static void enc_int_aligned(const AsnDescriptor *d, void *v, AsnCtx *c) { asn_enc_int(d, v, c, 1); }
static void dec_int_aligned(const AsnDescriptor *d, void *v, AsnCtx *c) { asn_dec_int(d, v, c, 1); }
static void enc_int_unaligned(const AsnDescriptor *d, void *v, AsnCtx *c) { asn_enc_int(d, v, c, 0); }
static void dec_int_unaligned(const AsnDescriptor *d, void *v, AsnCtx *c) { asn_dec_int(d, v, c, 0); }

/* Every byte, word, more and max variant below shares one routine, and the name decides only which
   alignment is passed. The aligned max decoder is the exception and has its own body. */
void AsnPerEncodeIntAperByte(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_aligned(d, v, c); }
void AsnPerDecodeIntAperByte(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_aligned(d, v, c); }
void AsnPerEncodeIntAperByteMore(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_aligned(d, v, c); }
void AsnPerDecodeIntAperByteMore(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_aligned(d, v, c); }
void AsnPerEncodeIntAperWord(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_aligned(d, v, c); }
void AsnPerDecodeIntAperWord(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_aligned(d, v, c); }
void AsnPerEncodeIntAperWordMore(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_aligned(d, v, c); }
void AsnPerDecodeIntAperWordMore(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_aligned(d, v, c); }
void AsnPerEncodeIntAperMax(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_aligned(d, v, c); }
void AsnPerEncodeIntUperNormal(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_unaligned(d, v, c); }
void AsnPerDecodeIntUperNormal(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_unaligned(d, v, c); }
void AsnPerEncodeIntUperMax(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_unaligned(d, v, c); }
void AsnPerDecodeIntUperMax(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_unaligned(d, v, c); }

/* Two bits give the octet count minus one, the stream is then aligned, and 8 to 32 bits hold the
   value. Example: bits 01 mean two octets, read as 16 bits. A set extension bit is refused as
   unsupported. */
void AsnPerDecodeIntAperMax(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t l, v = 0, r = 0;
    ctx->scratch = 0;
    if (EXT(desc) && asn_get_flag(s)) r = ASN_ERR_UNSUPPORTED;
    if (!r) r = asn_read_bits(s, 2, &l);
    if (!r) r = asn_get_align(s, 1);
    if (!r) r = asn_read_bits(s, 8u * (l + 1u), &v);
    if (!r) {
        /* Four octets are copied into value whatever the descriptor's width. */
        memcpy(value, &v, 4);
        ctx->scratch = v;
        ctx->ret = 0;
    } else {
        asn_fail(desc, value, ctx, r);
    }
    if (desc->info.vint.key) ctx->key = (uint16_t)asn_read_width(value, 4);
}

/* The value must equal lb, and no bits carry it; only an extensible type writes its extension bit
   as 0. */
static void enc_int_fixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, desc->info.vint.width);
    if (v != (uint32_t)desc->lb) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    if (EXT(desc)) {
        if (asn_put_flag(s, s->bitPos, 0)) {
            asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
            return;
        }
        s->bitPos++;
    }
}

/* Nothing is read for the value itself and lb is stored; a set extension bit is refused as
   unsupported. */
static void dec_int_fixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    ctx->scratch = 0;
    if (EXT(desc) && asn_get_flag(ctx->stream)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    asn_int_done(desc, value, ctx, (uint32_t)desc->lb);
}

void AsnPerEncodeIntAperFixed(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_fixed(d, v, c); }
void AsnPerDecodeIntAperFixed(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_fixed(d, v, c); }
void AsnPerEncodeIntUperFixed(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_int_fixed(d, v, c); }
void AsnPerDecodeIntUperFixed(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_int_fixed(d, v, c); }

/* ---- extensible, 64-bit, negative, semi- and unconstrained --------------- */

void AsnPerEncodeIntExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t width = desc->info.vint.width, r;
    uint8_t ext = EXT(desc);
    if (desc->lb < 0) {
        /* A negative lower bound: the root is compared signed and written as
         * value - lb over 0..ub - lb, as X.691 does. */
        int64_t sv = asn_read_signed(value, width);
        /* Example: lb -5, ub 10 and value -2 write 3 over 0..15. A value outside the root goes to
           AsnPerPutIntExt as its 32-bit pattern. */
        if (sv >= desc->lb && sv <= desc->ub)
            r = asn_put_int(s, s->bitPos, &s->bitPos, (uint32_t)(sv - desc->lb), 0,
                             (uint32_t)(desc->ub - desc->lb), ctx->aligned, ext);
        else
            r = AsnPerPutIntExt(s, s->bitPos, &s->bitPos, (uint32_t)sv, 1, 0, ctx->aligned, ext);
    } else {
        uint32_t v = asn_read_width(value, width);
        r = AsnPerPutIntExt(s, s->bitPos, &s->bitPos, v, (uint32_t)desc->lb, (uint32_t)desc->ub,
                            ctx->aligned, ext);
    }
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

/* With a negative lb, the extension bit is read here. A root value is then the offset added back
   to lb, and an extension value is read signed. Otherwise AsnPerGetIntExt reads both the bit and
   the value. */
void AsnPerDecodeIntExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t width = desc->info.vint.width, v = 0, r;
    ctx->scratch = 0;
    if (desc->lb < 0) {
        if (!asn_get_flag(s)) {
            /* Example: lb -5 and offset 3 give -2. */
            r = asn_get_int(s, &v, 0, (uint32_t)(desc->ub - desc->lb), ctx->aligned, 0);
            if (r) {
                asn_fail(desc, value, ctx, r);
                return;
            }
            int64_t sv = (int64_t)v + desc->lb;
            ctx->scratch = (uint32_t)sv;
            ctx->ret = 0;
            asn_store_width(value, width, (uint64_t)sv);
            if (desc->info.vint.key) ctx->key = (uint16_t)sv;
            return;
        }
        /* A signed type: the extension value is read back as a signed number;
         * five octets are the writer's form of a 32-bit two's complement. */
        int64_t sv;
        r = asn_get_int_ext_value(s, ctx->aligned, &sv);
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
        /* Values above INT32_MAX are taken as 32-bit two's complement: 0xFFFFFFFE becomes -2. */
        if (sv > INT32_MAX) sv = (int32_t)(uint32_t)sv;
        /* For widths under 4 the value must fit the signed field: width 1 allows -128..127 and
           width 2 allows -32768..32767. Widths of 4 or more are not checked. */
        int64_t half = width < 8 ? (int64_t)1 << (8u * width - 1u) : INT64_MAX;
        if (width < 4 && (sv < -half || sv >= half)) {
            asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
            return;
        }
        ctx->scratch = (uint32_t)sv;
        ctx->ret = 0;
        asn_store_width(value, width, (uint64_t)sv);
        if (desc->info.vint.key) ctx->key = (uint16_t)sv;
        return;
    }
    r = AsnPerGetIntExt(s, &v, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    ctx->scratch = v;
    /* A value wider than the field is refused. For example, 300 with width 1 fails because 300 >>
       8 is 1, while ctx->scratch already holds 300. */
    if (width < 4 && (v >> (8u * width)) != 0) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    asn_int_done(desc, value, ctx, v);
}

/* The value is read as 8 octets, and the signed bounds are passed as unsigned 64-bit numbers. */
void AsnPerEncodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint64_t v;
    memcpy(&v, value, 8);
    uint32_t r = AsnPerPutInt64(s, s->bitPos, &s->bitPos, v, (uint64_t)desc->lb, (uint64_t)desc->ub,
                                ctx->aligned, EXT(desc));
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerDecodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint64_t v = 0;
    uint32_t r = AsnPerGetInt64(ctx->stream, &v, (uint64_t)desc->lb, (uint64_t)desc->ub, ctx->aligned,
                                EXT(desc));
    /* value receives v whether or not the read succeeded. */
    memcpy(value, &v, 8);
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerEncodeIntNeg(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    int64_t sv = asn_read_signed(value, desc->info.vint.width);
    if (sv < desc->lb || sv > desc->ub) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    /* Range and offset are computed in unsigned 64-bit arithmetic, so a range across zero comes
       out exact. Example: lb -1000, ub 1000 and value -1 give range 2000 and offset 999. Ranges
       over 32 bits use the 64-bit writer. */
    uint64_t range = (uint64_t)desc->ub - (uint64_t)desc->lb, d = (uint64_t)sv - (uint64_t)desc->lb;
    uint32_t r = range > 0xFFFFFFFFu
                     ? AsnPerPutInt64(s, s->bitPos, &s->bitPos, d, 0, range, ctx->aligned, EXT(desc))
                     : asn_put_int(s, s->bitPos, &s->bitPos, (uint32_t)d, 0, (uint32_t)range, ctx->aligned,
                                    EXT(desc));
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerDecodeIntNeg(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* The reader is chosen by the same range test as in the encoder, and the offset is added back
       to lb: offset 999 with lb -1000 gives -1. */
    uint64_t range = (uint64_t)desc->ub - (uint64_t)desc->lb, d = 0;
    uint32_t r, v32 = 0;
    ctx->scratch = 0;
    if (range > 0xFFFFFFFFu) {
        r = AsnPerGetInt64(ctx->stream, &d, 0, range, ctx->aligned, EXT(desc));
    } else {
        r = asn_get_int(ctx->stream, &v32, 0, (uint32_t)range, ctx->aligned, EXT(desc));
        d = v32;
    }
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    int64_t sv = (int64_t)((uint64_t)desc->lb + d);
    ctx->scratch = (uint32_t)sv;
    ctx->ret = 0;
    asn_store_width(value, desc->info.vint.width, (uint64_t)sv);
    if (desc->info.vint.key) ctx->key = (uint16_t)sv;
}

/* Only the lower bound is passed, together with the 8-octet signed value. */
void AsnPerEncodeIntSc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    int64_t v;
    memcpy(&v, value, 8);
    uint32_t r = AsnPerPutInt64Sc(s, s->bitPos, &s->bitPos, (uint64_t)desc->lb, v, ctx->aligned);
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

/* On failure value is left as it was; on success all 8 octets are stored. */
void AsnPerDecodeIntSc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint64_t v;
    uint32_t r = AsnPerGetInt64Sc(ctx->stream, (uint64_t)desc->lb, &v, ctx->aligned);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    memcpy(value, &v, 8);
    ctx->ret = 0;
}

/* The value is 8 octets and no bound is passed. */
void AsnPerEncodeIntUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    int64_t v;
    memcpy(&v, value, 8);
    uint32_t r = AsnPerPutInt64Uc(s, s->bitPos, &s->bitPos, v, ctx->aligned);
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerDecodeIntUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    int64_t v;
    uint32_t r = AsnPerGetInt64Uc(ctx->stream, &v, ctx->aligned);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    memcpy(value, &v, 8);
    ctx->ret = 0;
}

/* ---- ENUMERATED ---------------------------------------------------------- */

void AsnPerEncodeEnumIntAper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    asn_enc_enum_bits(desc, value, ctx);
}

void AsnPerDecodeEnumIntAper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    asn_dec_enum_aper(desc, value, ctx);
}

void AsnPerEncodeEnumIntUper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    asn_enc_enum_uper(desc, value, ctx);
}

void AsnPerDecodeEnumIntUper(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    asn_dec_enum_uper(desc, value, ctx);
}

/* The stored value is read at the enum's own width and passed with lb and maxRoot. */
void AsnPerEncodeEnumExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, asn_enum_width(desc));
    uint32_t r = AsnPerPutEnum(s, s->bitPos, &s->bitPos, v, (uint32_t)desc->lb,
                               desc->info.venum.maxRoot, ctx->aligned);
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerDecodeEnumExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    ctx->scratch = 0;
    uint32_t r = AsnPerGetEnum(ctx->stream, &v, (uint32_t)desc->lb, desc->info.venum.maxRoot,
                               ctx->aligned, 1);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    if (v > (uint64_t)desc->ub) {
        /* An item this table does not know: every one maps to ub + 1. */
        v = (uint32_t)desc->ub + 1u;
        /* Bit 0 of ctx->flags records that the decoded item was replaced. */
        ctx->flags |= 1u;
    }
    asn_enum_store(desc, value, ctx, v);
}

/* The value must equal lb and nothing is written; ctx->ret is not set on success. */
void AsnPerEncodeEnumFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (asn_read_width(value, asn_enum_width(desc)) != (uint32_t)desc->lb)
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
}

/* Nothing is read: lb, the only allowed item, is stored at the enum's width. */
void AsnPerDecodeEnumFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)ctx;
    asn_store_width(value, asn_enum_width(desc), (uint32_t)desc->lb);
}

/* ---- BOOLEAN, NULL, REAL ------------------------------------------------- */

void AsnPerEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* Only 0 and 1 are accepted. The value is read as one octet and written as one bit. */
    uint8_t v = *(const uint8_t *)value;
    if (v > 1) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    AsnBitStream *s = ctx->stream;
    if (asn_put_flag(s, s->bitPos, v)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    s->bitPos += 1;
    ctx->ret = 0;
}

/* One bit is read and stored in a single octet. */
void AsnPerDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc;
    *(uint8_t *)value = (uint8_t)asn_get_flag(ctx->stream);
    ctx->ret = 0;
}

/* PER gives NULL no bits, so neither direction touches the stream or ctx. */
void AsnPerEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value, (void)ctx;
}

void AsnPerDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value, (void)ctx;
}

void AsnPerEncodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    double v;
    /* The double is copied with memcpy, so value need not be aligned for a double. */
    memcpy(&v, value, sizeof v);
    uint32_t r = AsnPerPutReal(s, s->bitPos, &s->bitPos, ctx->aligned, 2, v);
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

void AsnPerDecodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    double v = 0;
    uint32_t r = AsnPerGetReal(ctx->stream, &v, ctx->aligned);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    /* value is written only after a successful read. */
    memcpy(value, &v, sizeof v);
    ctx->ret = 0;
}
