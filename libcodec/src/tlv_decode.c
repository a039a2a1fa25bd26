/*
 * TLV decoders: the read primitives, the element head (tag and length
 * fields), and every TLV decode routine. The input is hostile: a length is
 * checked against what remains before it bounds anything, counts never pass
 * the C arrays, and the position never passes the end.
 */
#include "tlv_internal.h"
#include "safe_mem.h"

/* ---- read primitives ------------------------------------------------------ */

/* Stores v by width: 1 u8, 2 u16, 4 u32, 8 u64; other widths store nothing. */
static void store_by_width(void *out, uint8_t width, uint64_t v)
{
    if (out != NULL && (width == 1 || width == 2 || width == 4 || width == 8)) asn_store_width(out, width, v);
}

/* Reads n <= 64 bits most significant first. */
static uint32_t read_be(AsnBitStream *s, uint32_t n, uint64_t *v)
{
    *v = 0;
    if (n > 64) return ASN_ERR_UNSUPPORTED;
    if (n <= 24) {
        uint32_t x;
        uint32_t r = AsnPerReadBits(s, n, &x);
        *v = x;
        return r ? ASN_ERR_BUF_END : 0;
    }
    return AsnPerGetLLNBit(s, (uint8_t)n, v) ? ASN_ERR_BUF_END : 0;
}

/* Reads n <= 64 bits least significant first: the octets from the current one
   on as a little-endian number, shifted by the bit offset; 56 bits at most are
   kept, so that the bits and the offset fit one eight-octet window. */
static uint32_t read_le(AsnBitStream *s, uint32_t n, uint64_t *v)
{
    *v = 0;
    if (n > 64) return ASN_ERR_UNSUPPORTED;
    if (!asn_fits(s, s->bitPos, n)) return ASN_ERR_BUF_END;
    uint32_t keep = n < 56 ? n : 56, shift = s->bitPos & 7u, first = s->bitPos >> 3;
    uint32_t octets = (shift + keep + 7u) >> 3;
    uint64_t w = 0;
    for (uint32_t i = 0; i < octets; i++) w |= (uint64_t)s->buf[first + i] << (8u * i);
    *v = keep == 0 ? 0 : (w >> shift) & (((uint64_t)1 << keep) - 1u);
    s->bitPos += n;
    return 0;
}

static uint32_t read_field(AsnBitStream *s, uint32_t n, int le, uint64_t *v)
{
    return le ? read_le(s, n, v) : read_be(s, n, v);
}

uint32_t AsnTlvGetValue(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width)
{
    uint64_t v;
    uint32_t r = read_be(stream, bits, &v);
    store_by_width(out, width, v);
    return r;
}

uint32_t AsnTlvGetValueLe(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width)
{
    uint64_t v;
    uint32_t r = read_le(stream, bits, &v);
    store_by_width(out, width, v);
    return r;
}

/* n <= 8 bits at pos, reading only the octets that hold them. */
static uint32_t bits_at(const uint8_t *buf, uint32_t pos, uint32_t n)
{
    uint32_t b = pos >> 3, shift = pos & 7u;
    uint32_t w = (uint32_t)buf[b] << 8;
    if (shift + n > 8) w |= buf[b + 1];
    return ((w << shift) & 0xFFFFu) >> (16u - n);
}

uint32_t AsnTlvGetSteamArray(AsnBitStream *stream, uint32_t bits, uint8_t *dst, uint32_t *capacityBits)
{
    if (!asn_fits(stream, stream->bitPos, bits)) return ASN_ERR_BUF_END;
    uint32_t m = bits < *capacityBits ? bits : *capacityBits;
    uint32_t pos = stream->bitPos, whole = m >> 3, rest = m & 7u;
    if ((pos & 7u) == 0) {
        if (asn_copy(dst, whole, stream->buf + (pos >> 3), whole)) return ASN_ERR_BUF_END;
    } else {
        for (uint32_t i = 0; i < whole; i++) dst[i] = (uint8_t)bits_at(stream->buf, pos + 8u * i, 8);
    }
    if (rest) dst[whole] = (uint8_t)(bits_at(stream->buf, pos + 8u * whole, rest) << (8u - rest));
    *capacityBits = m;
    stream->bitPos = pos + bits;
    return 0;
}

/*
 * The field of an INTEGER, ENUMERATED or BOOLEAN: the value itself in the bits
 * that ub - lb needs. With a negative lower bound the field holds the low bits
 * of the two's complement value; as the range is below 2^w, exactly one of u
 * and u - 2^w lies in it, and the larger reading beyond ub is the negative one.
 */
static void get_value_field(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width, int le)
{
    uint32_t w = tlv_value_bits(desc);
    uint64_t u;
    uint32_t r = read_field(ctx->stream, w, le, &u);
    if (r) {
        store_by_width(value, width, 0);
        asn_fail(desc, value, ctx, r);
        return;
    }
    if (desc->lb < 0 && w < 64 && u > (uint64_t)desc->ub) u -= (uint64_t)1 << w;
    store_by_width(value, width, u);
}

void AsnTlvGetBytesOfValue(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width)
{
    get_value_field(desc, value, ctx, width, 0);
}

void AsnTlvGetBytesOfValueLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width)
{
    get_value_field(desc, value, ctx, width, 1);
}

/* ---- scalar routines ---------------------------------------------------- */

void AsnTlvDecodeInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvGetBytesOfValue(desc, value, ctx, desc->info.vint.width);
}

void AsnTlvDecodeIntLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvGetBytesOfValueLe(desc, value, ctx, desc->info.vint.width);
}

void AsnTlvDecodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvGetBytesOfValue(desc, value, ctx, 4);
}

void AsnTlvDecodeEnumLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvGetBytesOfValueLe(desc, value, ctx, 4);
}

void AsnTlvDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvGetBytesOfValue(desc, value, ctx, 1);
}

void AsnTlvDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc;
    (void)value;
    (void)ctx;
}

/* ---- strings ------------------------------------------------------------ */

static uint64_t bits_left(const AsnBitStream *s)
{
    uint64_t end = asn_end_bits(s);
    return s->bitPos < end ? end - s->bitPos : 0;
}

/*
 * The bound of a string: the imported variable's value (5 when the context has
 * no such variable), else ub when above 0, else none (UINT64_MAX).
 */
static uint32_t string_bound(const AsnDescriptor *d, const AsnCtx *ctx, uint64_t *bound)
{
    if (d->attrs & ASN1C_ATTR_HAS_IMPORT) {
        const AsnExprVar *v = tlv_var(ctx, (uint64_t)d->ub);
        if (v == NULL) return ASN_ERR_BER_END;
        *bound = v->value;
        return 0;
    }
    *bound = d->ub > 0 ? (uint64_t)d->ub : UINT64_MAX;
    return 0;
}

/*
 * A fixed-size string kept in an integer of the descriptor's width: as many
 * units (bits or octets) as its bound says and the input holds; a bound of
 * bits from a variable is taken as it is, so that more than are left fail.
 */
static void get_string_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t unitBits)
{
    uint64_t bound, v = 0;
    uint32_t r = string_bound(desc, ctx, &bound);
    if (!r) {
        uint64_t left = bits_left(ctx->stream) / unitBits;
        if (bound > left && !(unitBits == 1 && (desc->attrs & ASN1C_ATTR_HAS_IMPORT))) bound = left;
        r = bound > 64u / unitBits ? ASN_ERR_DEC_RANGE : read_be(ctx->stream, (uint32_t)bound * unitBits, &v);
    }
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    store_by_width(value, desc->info.vstr.width, v);
}

void AsnTlvDecodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    get_string_int(desc, value, ctx, 1);
}

void AsnTlvDecodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    get_string_int(desc, value, ctx, 8);
}

/*
 * Reads bits into the array at offset (with a u16 count in front of it when
 * offset is not 0) of capacity capBits; the count gets what was kept, in
 * units of unitBits. Bits beyond the capacity are passed over.
 */
static uint32_t get_array(uint8_t *v, uint32_t offset, uint64_t bits, uint64_t capBits, uint32_t unitBits,
                          AsnBitStream *s)
{
    if (offset) {
        asn_write_u16(v, 0);
        /* the count holds at most 65535 units */
        if (capBits > 65535u * (uint64_t)unitBits) capBits = 65535u * (uint64_t)unitBits;
    }
    if (bits > 0xFFFFFFFFu) return ASN_ERR_BUF_END;
    uint32_t kept = (uint32_t)capBits;
    uint32_t r = AsnTlvGetSteamArray(s, (uint32_t)bits, v + offset, &kept);
    if (r) return r;
    if (offset) asn_write_u16(v, (uint16_t)(kept / unitBits));
    return 0;
}

/* An array that holds a fixed-size string of 2, 4 or 8 octets becomes the
   native integer of that width, in place. */
static void array_to_native(uint8_t *arr, uint32_t width)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < width; i++) v = (v << 8) | arr[i];
    asn_store_width(arr, width, v);
}

void AsnTlvDecodeBitString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t *v = value;
    uint32_t offset = desc->info.vstr.offset, width = desc->info.vstr.width;
    uint64_t bound;
    uint32_t r = string_bound(desc, ctx, &bound);
    if (!r) {
        if (bound == UINT64_MAX) bound = bits_left(ctx->stream);
        r = get_array(v, offset, bound, (uint64_t)desc->limit * 8u, 1, ctx->stream);
    }
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    if ((width == 2 || width == 4 || width == 8) && desc->limit >= width) array_to_native(v + offset, width);
}

void AsnTlvDecodeBitStringPadding(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t *v = value;
    AsnBitStream *s = ctx->stream;
    uint32_t offset = desc->info.vstr.offset;
    if (offset) asn_write_u16(v, 0);
    if (desc->lb <= 0) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    uint64_t unit = (uint64_t)desc->lb, gap = (unit - s->bitPos % unit) % unit;
    if (gap == 0 || gap >= 32) return;
    uint32_t kept = desc->limit * 8u;
    uint32_t r = AsnTlvGetSteamArray(s, (uint32_t)gap, v + offset, &kept);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    if (offset) asn_write_u16(v, (uint16_t)kept);
}

static void get_octets(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t offset)
{
    uint64_t bound;
    uint32_t r = string_bound(desc, ctx, &bound);
    if (!r) {
        uint64_t left = bits_left(ctx->stream) / 8u;
        uint64_t n = bound < left ? bound : left;
        r = get_array(value, offset, 8u * n, (uint64_t)desc->limit * 8u, 8, ctx->stream);
    }
    if (r) asn_fail(desc, value, ctx, r);
}

void AsnTlvDecodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    get_octets(desc, value, ctx, desc->info.vstr.offset);
}

void AsnTlvDecodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    get_octets(desc, value, ctx, ASN_CSTYPE_OFFSET(desc->info.vchar.cstype));
}

void AsnTlvDecodeCharStringBcd(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t *v = value;
    AsnBitStream *s = ctx->stream;
    uint32_t flags = desc->info.raw.second, offset = ASN_CSTYPE_OFFSET(desc->info.vchar.cstype);
    int le = (flags & ASN_TLV_BCD_LE) != 0, filler = (flags & ASN_TLV_BCD_FILLER) != 0;
    uint64_t bound, d;
    uint32_t r = string_bound(desc, ctx, &bound);
    if (offset) asn_write_u16(v, 0);
    if (!r && (flags & ASN_TLV_BCD_INDICATOR)) {
        r = read_be(s, 1, &d);
        if (!r && d == 0) filler = 1;
    }
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint64_t n = bits_left(s) / 4u;
    if (desc->limit < n) n = desc->limit;
    if (bound < n) n = bound;
    uint32_t count = 0;
    for (uint64_t i = 0; i < n; i++) {
        r = read_field(s, 4, le, &d);
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
        if (d == 15 && filler && i + 1 == n) break;
        v[offset + count++] = (uint8_t)(d < 10 ? '0' + d : 'A' + (d - 10));
    }
    if (offset) asn_write_u16(v, (uint16_t)count);
}

/* ---- element heads -------------------------------------------------------- */

/* Reads the tag field of m and compares it with the low tagLen bits of m's
   tag; 0 with *equal set, or the read's code. */
static uint32_t read_tag(const AsnTagMemberDesc *m, AsnBitStream *s, int le, int *equal)
{
    uint64_t t;
    uint32_t r = read_field(s, m->tagLen, le, &t);
    *equal = r == 0 && t == tlv_tag_bits(m->tag, m->tagLen);
    return r;
}

static int tag_le(const AsnTagMemberDesc *m)
{
    return (m->tagAttrs & ASN_TLV_TAG_LE) != 0;
}

/*
 * What a member's head leaves for its value: the stream's size to restore
 * afterwards, and the end of the element (the bit after its last octet) when
 * a length bounds it, else UINT64_MAX.
 */
typedef struct TlvHead {
    uint32_t saved;
    uint64_t end;
} TlvHead;

/*
 * Reads m's length field. The length is corrected by lenOffset when the
 * correction does not take it below zero and multiplied by lenMul. It counts
 * octets from the end of the field and bounds the input for the member (h),
 * or it is handed to the member (lenOwner, lenValue), which a list takes as
 * its number of items. On failure the position is where it was.
 */
static uint32_t read_length(const AsnTagMemberDesc *m, AsnCtx *ctx, TlvHead *h)
{
    AsnBitStream *s = ctx->stream;
    uint32_t start = s->bitPos, n;
    h->saved = s->size;
    h->end = UINT64_MAX;
    if ((m->tagAttrs & ASN_TLV_LEN_SKIP_BIT) && (s->bitPos & 7u) == 0) {
        if (!asn_fits(s, s->bitPos, 1)) return ASN_ERR_BUF_END;
        s->bitPos++;
    }
    if (m->lenLen == 0) return 0;
    uint32_t r = m->lenLen > 32 ? ASN_ERR_UNSUPPORTED : AsnPerReadBits(s, m->lenLen, &n);
    if (r) {
        s->bitPos = start;
        return r;
    }
    int64_t len = n;
    if (-(int64_t)m->lenOffset <= len) len += m->lenOffset;
    if (m->lenMul) len *= m->lenMul;
    if (m->tagAttrs & ASN_TLV_LEN_HANDED) {
        ctx->lenOwner = m->desc;
        ctx->lenValue = len > UINT32_MAX ? UINT32_MAX : (uint32_t)len;
        return 0;
    }
    /* the length rounds the value up to whole octets: the element may end
       up to seven bits past the input, which then ends it */
    uint64_t end = (uint64_t)s->bitPos + 8u * (uint64_t)len, inputEnd = tlv_input_end(ctx);
    if (end >= inputEnd + 8u) {
        s->bitPos = start;
        return ASN_ERR_BUF_END;
    }
    if (end > inputEnd) end = inputEnd;
    s->size = (uint32_t)((end + 7u) / 8u);
    h->end = end;
    return 0;
}

/* The bits left before the end of the input: of the innermost element a
   length bounds, else of the stream. */
static uint64_t input_left(const AsnCtx *ctx)
{
    uint64_t end = tlv_input_end(ctx);
    return ctx->stream->bitPos < end ? end - ctx->stream->bitPos : 0;
}

enum { HEAD_TAKEN, HEAD_ABSENT, HEAD_FAILED };

/*
 * The head of a SEQUENCE member: tag and WHEN, then the length; or with
 * ASN_TLV_LEN_FIRST the length, then tag and WHEN. A tag that differs makes
 * an optional member absent and fails a mandatory one (15). Unless taken, the
 * position and the stream's size are as before.
 */
static int sequence_head(const AsnTagMemberDesc *m, AsnCtx *ctx, TlvHead *h, uint32_t *code)
{
    AsnBitStream *s = ctx->stream;
    uint32_t start = s->bitPos;
    int equal = 1;
    h->saved = s->size;
    h->end = UINT64_MAX;
    *code = 0;
    if (m->tagAttrs & ASN_TLV_LEN_FIRST) *code = read_length(m, ctx, h);
    if (!*code && m->tagLen) (void)read_tag(m, s, tag_le(m), &equal);
    if (!*code && !equal && !tlv_optional(m)) *code = ASN_ERR_DEC_RANGE;
    int taken = !*code && equal && tlv_when(m, ctx);
    if (taken && !(m->tagAttrs & ASN_TLV_LEN_FIRST)) *code = read_length(m, ctx, h);
    if (taken && !*code) return HEAD_TAKEN;
    s->bitPos = start;
    s->size = h->saved;
    return *code ? HEAD_FAILED : HEAD_ABSENT;
}

/* The string decoders that read up to their bound and leave the rest of the
   input to what follows. */
static int reads_to_bound(const AsnDescriptor *d)
{
    return d->dec == AsnTlvDecodeOctString || d->dec == AsnTlvDecodeCharString || d->dec == AsnTlvDecodeBitString ||
           d->dec == AsnTlvDecodeOctStringInt || d->dec == AsnTlvDecodeBitStringInt ||
           d->dec == AsnTlvDecodeCharStringBcd;
}

/*
 * After a value inside an element of known length: what the element holds
 * beyond the value is not read as what follows. Fewer than eight bits are the
 * rounding of the length to octets (the encoder goes on right after the
 * value); a whole octet or more is passed over, except after a string or a
 * list, whose element then holds more than its bound or its items: outside
 * its constraint (15), which no list takes for the end of its input.
 */
static uint32_t to_element_end(const AsnTagMemberDesc *m, AsnBitStream *s, uint64_t end)
{
    if (end == UINT64_MAX || (uint64_t)s->bitPos + 8u > end) return 0;
    if (reads_to_bound(m->desc) || tlv_is_list(m->desc)) return ASN_ERR_DEC_RANGE;
    s->bitPos = (uint32_t)end;
    return 0;
}

/* Decodes a member's value, inside the end of its element when a length
   bounds it, and runs what follows it: EXPORT, EXEC, the stream's size and
   the enclosing element's end back, the octet alignment. The value's code. */
static uint32_t member_body(const AsnTagMemberDesc *m, void *memberValue, AsnCtx *ctx, uint32_t exportPos,
                            const TlvHead *h)
{
    AsnBitStream *s = ctx->stream;
    uint32_t outer = tlv_element_end(ctx);
    if (h->end != UINT64_MAX) tlv_set_element_end(ctx, h->end < UINT32_MAX ? (uint32_t)h->end + 1u : 0);
    asn_dec_child(m->desc, memberValue, ctx);
    tlv_set_element_end(ctx, outer);
    uint32_t r = ctx->ret;
    if (!r && (r = to_element_end(m, s, h->end)) != 0) asn_fail(m->desc, memberValue, ctx, r);
    if (!r) {
        tlv_export(m, memberValue, ctx, exportPos);
        tlv_exec(m, ctx);
    }
    s->size = h->saved;
    if (!r && (m->tagAttrs & ASN_TLV_ALIGN_AFTER)) s->bitPos = asn_align_up(s->bitPos);
    return r;
}

/* ---- SEQUENCE ----------------------------------------------------------- */

/* An optional member whose value was tried and that is taken for absent: the
   position back at its start, and what its value wrote cleared. */
static void drop_member(const AsnTagMemberDesc *m, AsnCtx *ctx, uint8_t *v, uint32_t start)
{
    ctx->ret = 0;
    ctx->stream->bitPos = start;
    (void)asn_fill(v + m->offset, (size_t)m->desc->csize, 0, (size_t)m->desc->csize);
    tlv_mark(m, v, 0);
}

/* The CHOICE decoders that end without error when no alternative matches. */
static int quiet_choice(const AsnDescriptor *d)
{
    return d->dec == AsnTlvDecodeChoice || d->dec == AsnTlvDecodeChoiceUnion;
}

/*
 * Decodes a member whose head was read and records its presence. A value
 * that fails drops an optional member without WHEN when the context allows
 * it (bit 0 of tlvOptions); otherwise its code ends the SEQUENCE. A CHOICE
 * whose alternatives all fail to match is no value: a mandatory one fails
 * (15), an optional one without a tag or length of its own is absent.
 */
static uint32_t sequence_member(const AsnTagMemberDesc *m, AsnCtx *ctx, uint8_t *v, uint32_t start,
                                const TlvHead *h)
{
    uint8_t *mv = v + m->offset;
    int bare = m->tagLen == 0 && m->lenLen == 0;
    int choice = quiet_choice(m->desc) && (!tlv_optional(m) || bare);
    if (choice) mv[0] = 0;
    uint32_t r = member_body(m, mv, ctx, start, h);
    if (r == 0 && choice && mv[0] == 0) {
        if (!tlv_optional(m)) return ASN_ERR_DEC_RANGE;
        ctx->stream->bitPos = start;
        tlv_mark(m, v, 0);
        return 0;
    }
    if (r == 0) {
        tlv_mark(m, v, 1);
        return 0;
    }
    if (!(ctx->tlvOptions & 1u) || !tlv_optional(m) || tlv_has_when(m)) return r;
    drop_member(m, ctx, v, start);
    return 0;
}

/*
 * Whether a member that could not be read is an optional member the input
 * does not hold: it ran out of input (22) in the last octet, whose bits after
 * the last member are the encoder's padding to a whole octet.
 */
static int absent_in_padding(const AsnTagMemberDesc *m, uint64_t leftAtStart, uint32_t r)
{
    return r == ASN_ERR_BUF_END && leftAtStart < 8 && tlv_optional(m);
}

/*
 * Members in order. At the end of the input an optional member is absent; a
 * mandatory one is still read, so that one needing bits fails.
 */
void AsnTlvDecodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnTagMemberDesc *m = &desc->members.tag[i];
        uint32_t start = s->bitPos, r;
        uint64_t left = input_left(ctx);
        TlvHead h;
        if (left == 0 && tlv_optional(m) && !tlv_has_when(m)) {
            tlv_mark(m, v, 0);
            continue;
        }
        int head = sequence_head(m, ctx, &h, &r);
        if (head == HEAD_ABSENT) {
            tlv_mark(m, v, 0);
            continue;
        }
        if (head == HEAD_TAKEN) r = sequence_member(m, ctx, v, start, &h);
        if (absent_in_padding(m, left, r)) {
            drop_member(m, ctx, v, start);
            continue;
        }
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
    }
}

/*
 * Members whose value begins with a tag of their own: the tag decides their
 * presence. A member with a tag is optional; its element is the tag, the
 * length and the value, in this order.
 */
void AsnTlvDecodeSequenceTaggedWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnTagMemberDesc *m = &desc->members.tag[i];
        uint32_t start = s->bitPos, r;
        uint64_t left = input_left(ctx);
        TlvHead h;
        int equal = 1;
        if (left == 0 && tlv_optional(m)) {
            tlv_mark(m, v, 0);
            continue;
        }
        if (m->tagLen) {
            if (!tlv_optional(m)) {
                asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
                return;
            }
            (void)read_tag(m, s, 0, &equal);
        }
        if (!equal || !tlv_when(m, ctx)) {
            s->bitPos = start;
            tlv_mark(m, v, 0);
            continue;
        }
        r = read_length(m, ctx, &h);
        if (r) {
            AsnPerCoreDump(desc, value, ctx);
            s->bitPos = start;
            tlv_mark(m, v, 0);
            continue;
        }
        r = sequence_member(m, ctx, v, start, &h);
        if (absent_in_padding(m, left, r)) {
            drop_member(m, ctx, v, start);
            continue;
        }
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
    }
}

/* ---- CHOICE ------------------------------------------------------------- */

/* Whether alternative m begins at the current position: its tag (when it has
   one) matches, its WHEN holds and its length field reads. */
static int choice_head(const AsnTagMemberDesc *m, AsnCtx *ctx, TlvHead *h)
{
    AsnBitStream *s = ctx->stream;
    int equal = 1;
    h->saved = s->size;
    h->end = UINT64_MAX;
    if (m->tagAttrs & ASN_TLV_LEN_FIRST) {
        if (read_length(m, ctx, h)) return 0;
        if (m->tagLen) (void)read_tag(m, s, tag_le(m), &equal);
        return equal && tlv_when(m, ctx);
    }
    if (m->tagLen) (void)read_tag(m, s, tag_le(m), &equal);
    return equal && tlv_when(m, ctx) && read_length(m, ctx, h) == 0;
}

void AsnTlvDecodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint32_t start = s->bitPos, size = s->size;
    TlvHead h;
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnTagMemberDesc *m = &desc->members.tag[i];
        s->bitPos = start;
        s->size = size;
        if (!choice_head(m, ctx, &h)) continue;
        v[0] = (uint8_t)(i + 1u);
        uint32_t r = member_body(m, v + m->offset, ctx, start, &h);
        if (r) asn_fail(desc, value, ctx, r);
        return;
    }
    s->bitPos = start;
    s->size = size;
}

/* A CHOICE inside an aligned-PER open type: the open type bounds it, its own
   failures are not reported, and decoding goes on after the open type. */
void AsnTlvDecodeChoicePerWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t lenPos = s->bitPos, len;
    uint32_t r = AsnPerGetOtLength(s, 1, &len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t start = s->bitPos, size = s->size, outer = tlv_element_end(ctx);
    uint64_t end = (uint64_t)start + 8u * (uint64_t)len;
    s->size = (uint32_t)((end + 7u) / 8u);
    tlv_set_element_end(ctx, 0);
    AsnTlvDecodeChoice(desc, value, ctx);
    tlv_set_element_end(ctx, outer);
    ctx->ret = 0;
    s->size = size;
    s->bitPos = (uint32_t)end;
    if (len >= 16384) AsnPerFixAperOtLength(s->buf, lenPos, start, len);
}

/* A CHOICE that takes ub bits whatever its alternative takes. */
void AsnTlvDecodeChoiceUnion(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t start = s->bitPos;
    AsnTlvDecodeChoice(desc, value, ctx);
    if (ctx->ret || desc->ub <= 0 || (uint64_t)(s->bitPos - start) >= (uint64_t)desc->ub) return;
    if (!asn_fits(s, start, (uint64_t)desc->ub)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    s->bitPos = start + (uint32_t)desc->ub;
}

/* ---- SEQUENCE OF -------------------------------------------------------- */

/* How a list item ended without a value: its WHEN did not hold, its length
   field could not be read or ran past the input, or no item begins there
   (its tag differs, or none of a CHOICE's alternatives begins there). */
enum { ITEM_READ, ITEM_WHEN, ITEM_LENGTH, ITEM_NONE };

/*
 * One list item: the tag field, WHEN, the length, the value. A tag that
 * differs is no item: a list read up to a bound ends there, as the encoder
 * writes every item with its tag, so that what follows a shorter list is not
 * taken for its items.
 */
static uint32_t list_item(const AsnTagMemberDesc *m, void *item, AsnCtx *ctx, int *ended)
{
    AsnBitStream *s = ctx->stream;
    TlvHead h;
    *ended = ITEM_READ;
    if (m->tagLen) {
        int equal;
        uint32_t r = read_tag(m, s, tag_le(m), &equal);
        if (r) return r;
        if (!equal) {
            *ended = ITEM_NONE;
            return 0;
        }
    }
    if (!tlv_when(m, ctx)) {
        *ended = ITEM_WHEN;
        return 0;
    }
    if (read_length(m, ctx, &h)) {
        *ended = ITEM_LENGTH;
        return 0;
    }
    return member_body(m, item, ctx, s->bitPos, &h);
}

uint32_t AsnTlvDecodeListMember(const AsnTagMemberDesc *member, void *item, AsnCtx *ctx, uint8_t *stop)
{
    int ended;
    uint32_t r = list_item(member, item, ctx, &ended);
    if (ended != ITEM_READ) *stop = 1;
    return r;
}

/*
 * The code with which a list ends at an item that has no value (ended) or
 * failed (r); 0: the list ends before the item. A list whose length was
 * handed over holds that many items: a missing one fails, with 22 where
 * fewer than eight bits of input were left for it, else 15. A fixed-size
 * list fails where no item begins (15): an item whose tag differs, or a
 * CHOICE item that no alternative matches. Otherwise an
 * item without a value ends the list, and so does one that runs out of input
 * (22) where fewer than eight bits were left for it in a list of no fixed
 * size: they round a length, or the input, to octets. Other than that, 22
 * ends only a list without ASN1C_ATTR_CONSTR_FULL.
 */
static uint32_t list_end_code(const AsnDescriptor *desc, int handed, int ended, uint32_t r, uint64_t left)
{
    int fixed = tlv_fixed_list(desc);
    if (handed) return r ? r : left < 8 ? ASN_ERR_BUF_END : ASN_ERR_DEC_RANGE;
    if (r == 0) return fixed && ended == ITEM_NONE ? ASN_ERR_DEC_RANGE : 0;
    if (r != ASN_ERR_BUF_END) return r;
    return (!fixed && left < 8) || !(desc->attrs & ASN1C_ATTR_CONSTR_FULL) ? 0 : r;
}

/*
 * Items until the bound, the end of the input, or an item that stops the
 * list; with a length handed over, exactly that many (above ub: 15). The end
 * of the input is the end of the innermost element a length bounds, where
 * the list ends: an item that would pass it is cut (22), and the bits that
 * round it to octets are no item. A bound from a variable or a length can
 * exceed what the C array holds: an item beyond the array's limit is an
 * error (7), never a write past it.
 */
void AsnTlvDecodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    ctx->ret = 0;
    if (desc->memberCount == 0) return;
    const AsnTagMemberDesc *m = &desc->members.tag[0];
    int counted = m->offset != 0, fixed = tlv_fixed_list(desc), choice = quiet_choice(m->desc);
    int handed = !(desc->attrs & ASN1C_ATTR_HAS_IMPORT) && ctx->lenOwner == desc;
    uint64_t stride = m->desc->csize, n = handed ? ctx->lenValue : tlv_list_bound(desc, ctx);
    uint64_t end = tlv_input_end(ctx);
    if (counted) asn_write_u16(v, 0);
    if (handed) {
        /* the length serves this one list */
        ctx->lenOwner = NULL;
        if (desc->ub != 0 && n > (uint64_t)desc->ub) {
            asn_fail(desc, value, ctx, ASN_ERR_DEC_RANGE);
            return;
        }
    }
    uint32_t listStart = s->bitPos, count = 0;
    while (count < n) {
        if (count >= desc->limit) {
            asn_fail(desc, value, ctx, ASN_ERR_LIST_SIZE);
            return;
        }
        uint8_t *item = v + m->offset + (uint64_t)count * stride;
        uint32_t itemStart = s->bitPos, size = s->size;
        uint64_t left = end > itemStart ? end - itemStart : 0;
        int ended;
        if (choice) item[0] = 0;
        uint32_t r = list_item(m, item, ctx, &ended);
        if (r == 0 && ended == ITEM_READ && s->bitPos > end) r = ASN_ERR_BUF_END;
        if (r == 0 && ended == ITEM_READ && choice && item[0] == 0) ended = ITEM_NONE;
        if (r || ended != ITEM_READ) {
            /* the list ends before the item, and what the item wrote goes */
            s->bitPos = itemStart;
            s->size = size;
            if (r) (void)asn_fill(item, (size_t)stride, 0, (size_t)stride);
            uint32_t code = list_end_code(desc, handed, ended, r, left);
            if (code) {
                asn_fail(desc, value, ctx, code);
                return;
            }
            ctx->ret = 0;
            break;
        }
        count++;
        if (!fixed && !handed && (s->bitPos >= end || s->bitPos == listStart)) break;
    }
    if (counted) asn_write_u16(v, (uint16_t)count);
}

void AsnTlvDecodeListL4List(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvDecodeList(desc, value, ctx);
}
