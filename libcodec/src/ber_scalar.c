/* BER routines of BOOLEAN, INTEGER, ENUMERATED, NULL and REAL. */
#include "ber_internal.h"
#include "per_value.h"

/* ---- BOOLEAN and NULL ---------------------------------------------------- */

/* The value octet goes out as the C value holds it: TRUE stored as 1 is the
 * octet 01, which every BER decoder reads as TRUE. */
void AsnBerEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (asn_ber_enc_head(desc, value, ctx, ASN_BER_UNI_BOOLEAN, 1)) return;
    asn_ber_done(desc, value, ctx, AsnBerPutU8(ctx->stream, *(const uint8_t *)value) ? ASN_ERR_BUF_FULL : 0);
}

void AsnBerDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_BOOLEAN, &len)) return;
    if (len != 1) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    asn_ber_done(desc, value, ctx, AsnBerGetU8(ctx->stream, (uint8_t *)value));
}

void AsnBerEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (asn_ber_enc_head(desc, value, ctx, ASN_BER_UNI_NULL, 0)) return;
    ctx->ret = 0;
}

void AsnBerDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_NULL, &len)) return;
    asn_ber_done(desc, value, ctx, len != 0 ? ASN_ERR_BUF_END : 0);
}

/* ---- INTEGER and ENUMERATED ---------------------------------------------- */

/* Contents octets of an integer: the fewest octets of two's complement
 * (signed) or of the unsigned number with a 00 in front when its top bit is
 * set. Returns the count. */
static uint32_t int_octets(uint64_t v, int negative, uint8_t out[9])
{
    uint64_t mag = negative ? (uint64_t)0 - v : v;
    uint32_t n = AsnBerGetByteCountU64(mag), k = 0;
    if (n == 0) n = 1;
    uint8_t top = (uint8_t)(v >> (8u * (n - 1u)));
    if (!negative && (top & 0x80u)) out[k++] = 0x00;
    if (negative && !(top & 0x80u)) out[k++] = 0xFF;
    for (uint32_t i = n; i-- > 0;) out[k++] = (uint8_t)(v >> (8u * i));
    return k;
}

static void put_integer(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uni, uint64_t v, int negative)
{
    uint8_t b[9];
    uint32_t n = int_octets(v, negative, b);
    if (asn_ber_enc_head(desc, value, ctx, uni, n)) return;
    asn_ber_done(desc, value, ctx, asn_ber_put_bytes(ctx->stream, b, n));
}

void AsnBerPutInt32Value(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag)
{
    uint32_t v;
    if (AsnBerMaskIntValue(value, (int8_t)desc->info.raw.first, &v)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    int64_t sv = (int32_t)v;
    put_integer(desc, value, ctx, uniTag, (uint64_t)sv, sv < 0);
}

void AsnBerEncodeInt32(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBerPutInt32Value(desc, value, ctx, ASN_BER_UNI_INTEGER);
}

/* An ENUMERATED kept in one or two octets is an unsigned C value (the
 * `--enum-as-uint` types and the octet enumerations of the C++ back end), so
 * 200 goes out as 00 C8 and not as -56; four octets hold a C enum, signed. */
static int enum_is_unsigned(const AsnDescriptor *desc)
{
    return desc->info.venum.ctypeBytes < 4;
}

void AsnBerEncodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!enum_is_unsigned(desc)) {
        AsnBerPutInt32Value(desc, value, ctx, ASN_BER_UNI_ENUMERATED);
        return;
    }
    uint32_t v;
    if (AsnBerMaskUintValue(value, (int8_t)desc->info.venum.ctypeBytes, &v)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    put_integer(desc, value, ctx, ASN_BER_UNI_ENUMERATED, v, 0);
}

void AsnBerEncodeUint32(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    if (AsnBerMaskUintValue(value, (int8_t)desc->info.vint.width, &v)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    put_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, v, 0);
}

void AsnBerEncodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    int64_t v;
    memcpy(&v, value, 8);
    put_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, (uint64_t)v, v < 0);
}

void AsnBerEncodeUint64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint64_t v;
    memcpy(&v, value, 8);
    put_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, v, 0);
}

enum { INT_UNSIGNED = 0, INT_SIGNED = 1 };

/*
 * Reads len contents octets of an integer. A leading 00 (FF for a negative
 * signed number) is skipped when more octets follow; at most maxOctets may
 * remain (else tooLong). The two's complement number the octets hold must fit
 * a C value of `width` octets and of the routine's signedness (else 22), so
 * that no other number is stored: a negative number has no unsigned C value,
 * and after a skipped octet eight octets may hold a number beyond 64 bits.
 */
static uint32_t get_integer(AsnBitStream *s, uint32_t len, int sign, uint32_t maxOctets, uint32_t tooLong,
                            uint32_t width, uint64_t *out)
{
    if (len == 0) return ASN_ERR_BUF_END;
    const uint8_t *p = s->buf + asn_ber_pos(s);
    int negative = (p[0] & 0x80u) != 0;
    if (negative && !sign) return ASN_ERR_BUF_END;
    uint32_t skip = len > 1 && p[0] == (negative ? 0xFFu : 0x00u);
    uint32_t n = len - skip;
    if (n > maxOctets) return tooLong;
    uint64_t v = negative ? ~(uint64_t)0 : 0;
    for (uint32_t i = skip; i < len; i++) v = (v << 8) | p[i];
    uint32_t bits = 8u * width;
    if (sign) {
        int64_t sv = (int64_t)v, half = width < 8 ? (int64_t)1 << (bits - 1u) : 0;
        if (negative != (sv < 0)) return ASN_ERR_BUF_END;
        if (width < 8 && (sv < -half || sv >= half)) return ASN_ERR_BUF_END;
    } else if (width < 8 && (v >> bits) != 0) {
        return ASN_ERR_BUF_END;
    }
    asn_ber_seek(s, asn_ber_pos(s) + len);
    *out = v;
    return 0;
}

static int width_ok(uint32_t w)
{
    return w == 1 || w == 2 || w == 4 || w == 8;
}

static void dec_integer(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uni, int sign,
                        uint32_t maxOctets, uint32_t tooLong)
{
    uint32_t len, w = desc->info.raw.first;
    uint64_t v = 0;
    if (asn_ber_dec_head(desc, value, ctx, uni, &len)) return;
    if (!width_ok(w)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t r = get_integer(ctx->stream, len, sign, maxOctets, tooLong, w, &v);
    if (!r) asn_store_width(value, w, v);
    asn_ber_done(desc, value, ctx, r);
}

void AsnBerGetInt32Value(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag)
{
    dec_integer(desc, value, ctx, uniTag, INT_SIGNED, 4, ASN_ERR_BUF_END);
}

void AsnBerDecodeInt32(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBerGetInt32Value(desc, value, ctx, ASN_BER_UNI_INTEGER);
}

void AsnBerDecodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    dec_integer(desc, value, ctx, ASN_BER_UNI_ENUMERATED, enum_is_unsigned(desc) ? INT_UNSIGNED : INT_SIGNED, 4,
                ASN_ERR_BUF_END);
}

void AsnBerDecodeUint32(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    dec_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, INT_UNSIGNED, 4, ASN_ERR_BUF_END);
}

void AsnBerDecodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    dec_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, INT_SIGNED, 8, ASN_ERR_BUF_END);
}

void AsnBerDecodeUint64(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    dec_integer(desc, value, ctx, ASN_BER_UNI_INTEGER, INT_UNSIGNED, 8, ASN_ERR_UNSUPPORTED);
}

/* ---- REAL ---------------------------------------------------------------- */

/* The PER REAL writer writes the length octet and the contents (binary,
 * base 2), which is also a BER REAL. */
void AsnBerEncodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    AsnBerFrame f;
    double v;
    memcpy(&v, value, sizeof v);
    uint32_t r = asn_ber_open_outer(s, &t, &f);
    if (!r) r = asn_ber_put_id(s, &t, ASN_BER_UNI_REAL);
    if (!r) r = AsnPerPutReal(s, s->bitPos, &s->bitPos, 1, (uint32_t)(desc->lb & 0xFF), v);
    if (!r) r = asn_ber_close(s, &f);
    asn_ber_done(desc, value, ctx, r);
}

/* The PER REAL reader takes the last length octet as its length: that is the
 * length itself up to 255 octets, which is more than any REAL it reads. */
void AsnBerDecodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_REAL, &len)) return;
    if (len > 255) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    ctx->stream->bitPos -= 8;
    AsnPerDecodeReal(desc, value, ctx);
}
