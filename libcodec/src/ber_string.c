/* BER routines of BIT STRING, OCTET STRING and the character strings. */
#include "ber_internal.h"
#include "per_value.h"
#include "safe_mem.h"

/*
 * Where a string array lies in its C value: the count in front of it (width
 * 0 = none) and the array's capacity in octets, `limit` bounded by the C
 * size when the tables give one.
 */
typedef struct StrPlace {
    uint32_t countWidth;
    uint32_t cap;
    uint8_t *array;
} StrPlace;

static int count_width_ok(uint32_t w)
{
    return w == 0 || w == 1 || w == 2 || w == 4;
}

static int place_of(const AsnDescriptor *desc, void *value, uint32_t countWidth, StrPlace *p)
{
    if (!count_width_ok(countWidth)) return -1;
    p->countWidth = countWidth;
    p->cap = desc->limit;
    if (desc->csize > countWidth && desc->csize - countWidth < p->cap) p->cap = (uint32_t)(desc->csize - countWidth);
    p->array = (uint8_t *)value + countWidth;
    return 0;
}

static int is_char_string(const AsnDescriptor *desc)
{
    return desc->asn1Type == ASN1_TYPE_CSTRING;
}

/* Units (bits or octets) of a fixed-size string kept without a count: its
 * size, else the whole array. Every octet counts, zero octets included. */
static uint32_t fixed_size(const AsnDescriptor *desc, uint32_t capUnits)
{
    if (desc->lb == desc->ub && desc->ub > 0 && (uint64_t)desc->ub <= capUnits) return (uint32_t)desc->ub;
    return capUnits;
}

/* ---- BIT STRING kept in an integer --------------------------------------- */

/* The value's bit count b decides the octets: leading zero bits are not
 * written, so a value of a fixed-size type is read back by this library but
 * may reach another decoder shorter than its size. */
void AsnBerEncodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    if (AsnBerMaskUintValue(value, (int8_t)desc->info.vstr.width, &v)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t b = AsnBerGetBitCount(v), n = (b + 7u) / 8u, unused = 8u * n - b;
    if (asn_ber_enc_head(desc, value, ctx, ASN_BER_UNI_BIT_STRING, n + 1u)) return;
    uint32_t r = AsnBerPutU8(ctx->stream, (uint8_t)unused);
    if (!r && n) r = AsnBerPutIntByByteCnt(ctx->stream, (uint64_t)v << unused, n);
    asn_ber_done(desc, value, ctx, r);
}

/* Reads the unused-bits octet; at most 7, and 0 for an empty string. */
static uint32_t get_unused(AsnBitStream *s, uint32_t len, uint32_t *unused)
{
    uint8_t u;
    if (len == 0) return ASN_ERR_BUF_END;
    if (AsnBerGetU8(s, &u)) return ASN_ERR_BER_END;
    if (u > 7 || (len == 1 && u != 0)) return ASN_ERR_BUF_END;
    *unused = u;
    return 0;
}

void AsnBerDecodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len, u = 0, w = desc->info.vstr.width;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_BIT_STRING, &len)) return;
    if (w != 1 && w != 2 && w != 4) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t r = get_unused(ctx->stream, len, &u);
    uint32_t n = len ? len - 1u : 0;
    if (!r && n > w) r = ASN_ERR_BUF_END;
    uint64_t v = 0;
    if (!r) r = asn_ber_get_be(ctx->stream, n, &v);
    if (!r) asn_store_width(value, w, v >> u);
    asn_ber_done(desc, value, ctx, r);
}

/* ---- BIT STRING arrays --------------------------------------------------- */

void AsnBerEncodeBitStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    StrPlace p;
    if (place_of(desc, value, desc->info.vstr.offset, &p)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t b = p.countWidth ? asn_read_width(value, p.countWidth) : fixed_size(desc, 8u * p.cap);
    uint32_t n = (b + 7u) / 8u, unused = 8u * n - b;
    if (n > p.cap) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    if (asn_ber_enc_head(desc, value, ctx, ASN_BER_UNI_BIT_STRING, n + 1u)) return;
    AsnBitStream *s = ctx->stream;
    uint32_t r = AsnBerPutU8(s, (uint8_t)unused);
    if (!r) r = asn_ber_put_bytes(s, p.array, n);
    /* the unused bits of the last octet go out as zero */
    if (!r && n) s->buf[asn_ber_pos(s) - 1u] &= (uint8_t)(0xFFu << unused);
    asn_ber_done(desc, value, ctx, r);
}

void AsnBerDecodeBitStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    StrPlace p;
    uint32_t len, u = 0;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_BIT_STRING, &len)) return;
    if (place_of(desc, value, desc->info.vstr.offset, &p)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t r = get_unused(ctx->stream, len, &u);
    uint32_t n = len ? len - 1u : 0;
    uint64_t bits = 8u * (uint64_t)n - u;
    if (!r && (n > p.cap || (p.countWidth && p.countWidth < 4 && bits >> (8u * p.countWidth)))) r = ASN_ERR_BER_END;
    if (!r) r = asn_ber_get_bytes(ctx->stream, p.array, p.cap, n);
    /* the unused bits are no part of the value: kept as 0, as they are written */
    if (!r && n) p.array[n - 1u] &= (uint8_t)(0xFFu << u);
    if (!r && p.countWidth) asn_store_width(value, p.countWidth, bits);
    if (!r && !p.countWidth && asn_fill(p.array + n, p.cap - n, 0, p.cap - n)) r = ASN_ERR_BER_END;
    asn_ber_done(desc, value, ctx, r);
}

/* ---- OCTET STRING kept in an integer ------------------------------------- */

/* A fixed size that fits the C width: every octet of it is written, leading
 * zero octets included (a PLMN identity 00 F1 10 stays three octets). Any
 * other size writes the value's significant octets. */
static uint32_t oct_int_size(const AsnDescriptor *desc, uint32_t width, uint32_t v, uint32_t *n)
{
    uint32_t used = AsnBerGetByteCount(v);
    *n = used;
    if (desc->lb != desc->ub || desc->ub < 0 || (uint64_t)desc->ub > width) return 0;
    if (used > (uint32_t)desc->ub) return ASN_ERR_ENC_RANGE;
    *n = (uint32_t)desc->ub;
    return 0;
}

void AsnBerEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v, n;
    if (AsnBerMaskUintValue(value, (int8_t)desc->info.vstr.width, &v)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t r = oct_int_size(desc, desc->info.vstr.width, v, &n);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    if (asn_ber_enc_head(desc, value, ctx, ASN_BER_UNI_OCTET_STRING, n)) return;
    asn_ber_done(desc, value, ctx, n ? AsnBerPutIntByByteCnt(ctx->stream, v, n) : 0);
}

void AsnBerDecodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len, w = desc->info.vstr.width;
    if (asn_ber_dec_head(desc, value, ctx, ASN_BER_UNI_OCTET_STRING, &len)) return;
    if (w != 1 && w != 2 && w != 4) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    /* at most the width, and at most the size of a fixed-size string (the
     * encoder refuses a value wider than its size) */
    uint32_t most = w, n;
    if (!oct_int_size(desc, w, 0, &n) && n) most = n;
    uint32_t r = len > most ? ASN_ERR_BUF_END : 0;
    uint64_t v = 0;
    if (!r) r = asn_ber_get_be(ctx->stream, len, &v);
    if (!r) asn_store_width(value, w, v);
    asn_ber_done(desc, value, ctx, r);
}

/* ---- OCTET STRING and character-string arrays ---------------------------- */

/*
 * Where the octets of an OCTET STRING or character string lie. A character
 * string without a count is NUL-terminated text; an OCTET STRING without one
 * is a fixed-size array.
 */
static int octets_place(const AsnDescriptor *desc, void *value, StrPlace *p)
{
    uint32_t w = is_char_string(desc) ? ASN_CSTYPE_OFFSET(desc->info.vchar.cstype) : desc->info.vstr.offset;
    return place_of(desc, value, w, p);
}

void AsnBerEncodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag)
{
    StrPlace p;
    if (octets_place(desc, value, &p)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t n;
    if (p.countWidth) {
        n = asn_read_width(value, p.countWidth);
    } else if (is_char_string(desc)) {
        const uint8_t *z = memchr(p.array, 0, p.cap);
        n = z ? (uint32_t)(z - p.array) : p.cap;
    } else {
        n = fixed_size(desc, p.cap);
    }
    if (n > p.cap) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    if (asn_ber_enc_head(desc, value, ctx, uniTag, n)) return;
    asn_ber_done(desc, value, ctx, asn_ber_put_bytes(ctx->stream, p.array, n));
}

void AsnBerDecodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag)
{
    StrPlace p;
    uint32_t len;
    if (asn_ber_dec_head(desc, value, ctx, uniTag, &len)) return;
    if (octets_place(desc, value, &p)) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint32_t r = len > p.cap ? ASN_ERR_BER_END : 0;
    if (!r) r = asn_ber_get_bytes(ctx->stream, p.array, p.cap, len);
    if (!r && p.countWidth) asn_store_width(value, p.countWidth, len);
    /* text ends with its NUL where there is room; a fixed array is filled up */
    if (!r && !p.countWidth && len < p.cap) {
        if (is_char_string(desc)) p.array[len] = 0;
        else if (asn_fill(p.array + len, p.cap - len, 0, p.cap - len)) r = ASN_ERR_BER_END;
    }
    asn_ber_done(desc, value, ctx, r);
}

void AsnBerEncodeOctStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBerEncodeOctString(desc, value, ctx, ASN_BER_UNI_OCTET_STRING);
}

void AsnBerDecodeOctStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBerDecodeOctString(desc, value, ctx, ASN_BER_UNI_OCTET_STRING);
}

/* Character strings of the kinds 0 to 5; others fail with 14. */
static int char_tag(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t *tag)
{
    if (AsnBerSubTypeToUniTag((uint8_t)ASN_CSTYPE_KIND(desc->info.vchar.cstype), tag)) {
        ctx->berLocalTag = NULL;
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return -1;
    }
    return 0;
}

void AsnBerEncodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t tag;
    if (!char_tag(desc, value, ctx, &tag)) AsnBerEncodeOctString(desc, value, ctx, tag);
}

void AsnBerDecodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t tag;
    if (!char_tag(desc, value, ctx, &tag)) AsnBerDecodeOctString(desc, value, ctx, tag);
}
