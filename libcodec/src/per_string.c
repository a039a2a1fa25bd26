/* PER routines of BIT STRING, OCTET STRING and the restricted character strings. */
#include "per_internal.h"
#include "per_value.h"

/* 1 when the size constraint is extensible; the PER string routines take it as their extension
   flag. */
#define EXT(d) (((d)->attrs & ASN1C_ATTR_CONSTR_EXT) ? 1 : 0)

/* A nonzero code fails the value through asn_fail; zero clears ctx->ret. */
static void finish(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t r)
{
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

/* Reads the stored item count and fails the value when it exceeds the C array. */
static int stored_count(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t *count)
{
    *count = asn_read_u16(value);
    /* The first u16 of the value is the item count. A count of 12 against a limit of 10 fails
       before anything is written. */
    if (*count > desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return -1;
    }
    return 0;
}

/* ---- integer forms ------------------------------------------------------- */

/*
 * The second info byte n is the span of the named bits (bit 0 up to the
 * highest named bit). The lowest (8 - n % 8) % 8 bits of the value are
 * cleared, but never one of the first n of the size's `lb` bits: in a
 * 12-bit map with ten named bits only the last two bits are cleared.
 */
static void enc_bits_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t width)
{
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, width);
    /* n is the second info byte, and size is the low byte of lb, the fixed bit length. */
    uint32_t n = desc->info.vstr.offset, size = (uint8_t)desc->lb;
    /* No clearing happens when there are no named bits or they span the whole size. With 3 named
       bits in a 16-bit map, clear is (8 - 3) % 8 = 5, so the lowest five bits are zeroed; with 8
       named bits clear is 0. */
    if (n && n < size) {
        uint32_t clear = (8u - n % 8u) % 8u;
        if (clear > size - n) clear = size - n;
        v &= ~((1u << clear) - 1u);
    }
    finish(desc, value, ctx,
           AsnPerPutBitStrInt(s, s->bitPos, &s->bitPos, v, (uint8_t)desc->lb, ctx->aligned, EXT(desc)));
}

static void dec_bits_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t width)
{
    /* The result lands in ctx->scratch first, so the value changes only on success. */
    ctx->scratch = 0;
    uint32_t r = AsnPerGetBitStrInt(ctx->stream, &ctx->scratch, (uint8_t)desc->lb, ctx->aligned, EXT(desc));
    if (!r) asn_store_width(value, width, ctx->scratch);
    finish(desc, value, ctx, r);
}

/* The descriptor's own width, one byte and two bytes are three widths of the same integer form. */
void AsnPerEncodeBitStringInt(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_bits_int(d, v, c, d->info.vstr.width); }
void AsnPerDecodeBitStringInt(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_bits_int(d, v, c, d->info.vstr.width); }
void AsnPerEncodeBitStringInt8Bits(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_bits_int(d, v, c, 1); }
void AsnPerDecodeBitStringInt8Bits(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_bits_int(d, v, c, 1); }
void AsnPerEncodeBitStringInt16Bits(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_bits_int(d, v, c, 2); }
void AsnPerDecodeBitStringInt16Bits(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_bits_int(d, v, c, 2); }

void AsnPerEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* A zero upper bound writes nothing and leaves ctx->ret untouched; the decoder does the same. */
    if (desc->ub == 0) return;
    AsnBitStream *s = ctx->stream;
    uint32_t v = asn_read_width(value, desc->info.vstr.width);
    finish(desc, value, ctx,
           AsnPerPutOctStrInt(s, s->bitPos, &s->bitPos, v, (uint32_t)desc->ub, ctx->aligned, EXT(desc)));
}

void AsnPerDecodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (desc->ub == 0) return;
    ctx->scratch = 0;
    uint32_t r = AsnPerGetOctStrInt(ctx->stream, &ctx->scratch, (uint8_t)desc->ub, ctx->aligned, EXT(desc));
    if (!r) asn_store_width(value, desc->info.vstr.width, ctx->scratch);
    finish(desc, value, ctx, r);
}

/* ---- array forms --------------------------------------------------------- */

static uint8_t *array_at(void *value, uint32_t offset)
{
    return (uint8_t *)value + offset;
}

/* The fixed form keeps its lb bits at the very start of the value, with no count in front. More
   bits than 8 × limit fail. */
void AsnPerEncodeBitStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t n = (uint32_t)desc->lb;
    if (n > 8u * (uint32_t)desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    finish(desc, value, ctx,
           AsnPerPutBitStrArr(s, s->bitPos, &s->bitPos, (const uint8_t *)value, n, n, n, ctx->aligned, EXT(desc)));
}

void AsnPerDecodeBitStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* The array's bit capacity goes in through bits, and both size bounds are lb. */
    uint32_t bits = 8u * desc->limit;
    finish(desc, value, ctx,
           AsnPerGetBitStrArr(ctx->stream, (uint8_t *)value, &bits, (uint32_t)desc->lb, (uint32_t)desc->lb,
                              ctx->aligned, EXT(desc)));
}

/* The u16 at the start of the value counts bits, which sit at info.vstr.offset, and the count is
   checked against 8 × limit. */
static void enc_bits_arr(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t lb, uint32_t ub, uint8_t ext)
{
    AsnBitStream *s = ctx->stream;
    uint32_t count = asn_read_u16(value);
    if (count > 8u * (uint32_t)desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    finish(desc, value, ctx,
           AsnPerPutBitStrArr(s, s->bitPos, &s->bitPos, array_at(value, desc->info.vstr.offset), count, lb, ub,
                              ctx->aligned, ext));
}

static void dec_bits_arr(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t lb, uint32_t ub, uint8_t ext)
{
    uint32_t bits = 8u * desc->limit;
    if (bits > 65535) bits = 65535;  /* the count is a u16 */
    uint32_t r = AsnPerGetBitStrArr(ctx->stream, array_at(value, desc->info.vstr.offset), &bits, lb, ub,
                                    ctx->aligned, ext);
    /* The decoded bit count replaces the stored count only on success. */
    if (!r) asn_write_u16(value, (uint16_t)bits);
    finish(desc, value, ctx, r);
}

void AsnPerEncodeBitStringFc(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_bits_arr(d, v, c, (uint32_t)d->lb, (uint32_t)d->ub, EXT(d)); }
void AsnPerDecodeBitStringFc(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_bits_arr(d, v, c, (uint32_t)d->lb, (uint32_t)d->ub, EXT(d)); }
/* The unconstrained form passes bounds 0 and 0 and no extension flag. */
void AsnPerEncodeBitStringUc(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_bits_arr(d, v, c, 0, 0, 0); }
void AsnPerDecodeBitStringUc(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_bits_arr(d, v, c, 0, 0, 0); }

void AsnPerEncodeOctStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t n = (uint32_t)desc->lb;
    if (n > desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    finish(desc, value, ctx,
           AsnPerPutOctStrArr(s, s->bitPos, &s->bitPos, array_at(value, desc->info.vstr.offset), n, n, n,
                              ctx->aligned, EXT(desc)));
}

void AsnPerDecodeOctStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* ctx->scratch carries the capacity in and the decoded length out. The fixed form stores no
       count. */
    ctx->scratch = desc->limit;
    finish(desc, value, ctx,
           AsnPerGetOctStrArr(ctx->stream, array_at(value, desc->info.vstr.offset), &ctx->scratch,
                              (uint32_t)desc->lb, (uint32_t)desc->lb, ctx->aligned, 0));
}

void AsnPerEncodeOctStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t count;
    if (stored_count(desc, value, ctx, &count)) return;
    finish(desc, value, ctx,
           AsnPerPutOctStrArr(s, s->bitPos, &s->bitPos, array_at(value, desc->info.vstr.offset), count,
                              (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, EXT(desc)));
}

void AsnPerDecodeOctStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    ctx->scratch = desc->limit;
    uint32_t r = AsnPerGetOctStrArr(ctx->stream, array_at(value, desc->info.vstr.offset), &ctx->scratch,
                                    (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, EXT(desc));
    /* The u16 count is written only after a successful read. */
    if (!r) asn_write_u16(value, (uint16_t)ctx->scratch);
    finish(desc, value, ctx, r);
}

/* Shared by the octet form and by the UTF8 and unknown-multiplier character strings, which differ
   only in where their array sits. */
static void enc_octets_uc(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t offset)
{
    AsnBitStream *s = ctx->stream;
    uint32_t count;
    if (stored_count(desc, value, ctx, &count)) return;
    finish(desc, value, ctx,
           AsnPerPutOctStrArrUc(s, s->bitPos, &s->bitPos, array_at(value, offset), count, ctx->aligned));
}

static void dec_octets_uc(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t offset)
{
    ctx->scratch = desc->limit;
    uint32_t r = AsnPerGetOctStrArrUc(ctx->stream, array_at(value, offset), &ctx->scratch, ctx->aligned);
    if (!r) asn_write_u16(value, (uint16_t)ctx->scratch);
    finish(desc, value, ctx, r);
}

void AsnPerEncodeOctStringUc(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_octets_uc(d, v, c, d->info.vstr.offset); }
void AsnPerDecodeOctStringUc(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_octets_uc(d, v, c, d->info.vstr.offset); }
void AsnPerEncodeUtf8String(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_octets_uc(d, v, c, ASN_CSTYPE_OFFSET(d->info.vchar.cstype)); }
void AsnPerDecodeUtf8String(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_octets_uc(d, v, c, ASN_CSTYPE_OFFSET(d->info.vchar.cstype)); }
void AsnPerEncodeCharStringRestUnknownMulti(const AsnDescriptor *d, void *v, AsnCtx *c) { enc_octets_uc(d, v, c, ASN_CSTYPE_OFFSET(d->info.vchar.cstype)); }
void AsnPerDecodeCharStringRestUnknownMulti(const AsnDescriptor *d, void *v, AsnCtx *c) { dec_octets_uc(d, v, c, ASN_CSTYPE_OFFSET(d->info.vchar.cstype)); }

/* ---- known-multiplier character strings ---------------------------------- */

static int is_utctime(const AsnDescriptor *desc)
{
    /* Only the kind part of the cstype is compared. */
    return ASN_CSTYPE_KIND(desc->info.vchar.cstype) == ASN_CSTYPE_KIND(ASN_CSTYPE_UTCTIME);
}

void AsnPerEncodeCharStringRestKnownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t off = ASN_CSTYPE_OFFSET(desc->info.vchar.cstype);
    uint32_t count;
    if (stored_count(desc, value, ctx, &count)) return;
    const uint8_t *text = array_at(value, off);
    /* b is the bits per character: 8 in aligned mode, 7 otherwise. */
    uint32_t b = ctx->aligned == 1 ? 8 : 7;
    /* A UTCTime value is checked before any bit is written. */
    if (is_utctime(desc) && AsnPerCheckUTCTimeValidity((uint16_t)count, text)) {
        asn_fail(desc, value, ctx, ASN_ERR_UTCTIME);
        return;
    }
    uint32_t r;
    /* With a full constraint the length is bounded by lb..ub and may be extensible; without one it
       is unconstrained, and b is passed in. */
    if (desc->attrs & ASN1C_ATTR_CONSTR_FULL)
        r = AsnPerPutKnownMultiCharStrArr(s, &s->bitPos, text, count, (uint32_t)desc->lb, (uint32_t)desc->ub,
                                          ctx->aligned, EXT(desc));
    else
        r = AsnPerPutKnownMultiCharStrArrUc(s, &s->bitPos, text, count, ctx->aligned, b);
    finish(desc, value, ctx, r);
}

void AsnPerDecodeCharStringRestKnownMultiFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t b = ctx->aligned == 1 ? 8 : 7, lb = (uint32_t)desc->lb, ub = (uint32_t)desc->ub, len, r;
    uint32_t off = ASN_CSTYPE_OFFSET(desc->info.vchar.cstype);
    /* A set extension bit drops the bounds to 0 and 0, and the stream is aligned before the length
       is read. */
    if (EXT(desc) && asn_get_flag(s)) {
        lb = ub = 0;
        r = asn_get_align(s, ctx->aligned);
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
    }
    r = AsnPerGetOctStrArrLength(s, &len, lb, ub, ctx->aligned);
    if (!r) r = asn_get_align(s, ctx->aligned);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t cap = desc->limit;
    /* end is computed in 64 bits so a large length cannot wrap. For example, 10 characters at b =
       7 end 70 bits past the current position. */
    uint64_t end = (uint64_t)s->bitPos + (uint64_t)b * len;
    /* past the input, or longer than the C array holds */
    if (!asn_fits(s, end, 0) || len > cap) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    /* The count is stored only when a count precedes the array, that is, when off is nonzero. */
    if (off) asn_write_u16(value, (uint16_t)len);
    /* The characters are copied through a second stream over the value's array, cap bytes long and
       starting at 0. */
    AsnBitStream d = { cap, array_at(value, off), 0 };
    r = AsnPerGetknownMultiCharStrArr(s, &d, len, b);
    /* The input stream is set to end whatever the copy consumed. */
    s->bitPos = (uint32_t)end;
    finish(desc, value, ctx, r);
}

void AsnPerDecodeCharStringRestKnownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t off = ASN_CSTYPE_OFFSET(desc->info.vchar.cstype);
    ctx->scratch = desc->limit;
    /* The constrained routine dumps its own failures, so only success goes on to the UTCTime
       check. */
    if (desc->attrs & ASN1C_ATTR_CONSTR_FULL) {
        AsnPerDecodeCharStringRestKnownMultiFc(desc, value, ctx);
        if (ctx->ret) return;
    } else {
        uint32_t r = AsnPerGetKnownMultiCharArrUc(ctx->stream, array_at(value, off), &ctx->scratch, ctx->aligned,
                                                  ctx->aligned == 1 ? 8 : 7);
        ctx->ret = r;
        if (r) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
        asn_write_u16(value, (uint16_t)ctx->scratch);
    }
    /* UTCTime is checked after decoding, on the count and text now stored in the value. */
    if (is_utctime(desc)) {
        ctx->ret = AsnPerCheckUTCTimeValidity(asn_read_u16(value), array_at(value, off));
        if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
    }
}
