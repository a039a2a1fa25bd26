/*
 * TLV encoders: per member a tag field, a length field reserved first and
 * filled in after the value (the octets from the end of the length field to
 * the end of the value, rounded up; the number of items of a list to which
 * the length is handed over), and the value. Tags and lengths are written
 * big-endian, tag first; the other layouts are only read. The routines whose
 * values can read back as other values (constructed ones and strings of a
 * size of their own) check what they wrote when they are the outermost TLV
 * routine of the encode (tlv_check.c).
 */
#include "tlv_internal.h"

/* ---- element writers ------------------------------------------------------ */

uint32_t AsnTlvEncodeTagBegin(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t *lenPos)
{
    if (member->tagLen > 32 || member->lenLen > 32) return ASN_ERR_UNSUPPORTED;
    /* nothing moves until both fields fit */
    uint32_t pos = stream->bitPos;
    if (!asn_fits(stream, pos, (uint64_t)member->tagLen + member->lenLen)) return ASN_ERR_BUF_FULL;
    if (member->tagLen && asn_put_bits(stream, pos, member->tagLen, (uint32_t)member->tag)) return ASN_ERR_BUF_FULL;
    pos += member->tagLen;
    if (member->lenLen && asn_put_bits(stream, pos, member->lenLen, 0)) return ASN_ERR_BUF_FULL;
    *lenPos = pos;
    stream->bitPos = pos + member->lenLen;
    return 0;
}

/* Fills the length field at lenPos with len, or with the value's octets when
   len is UINT64_MAX. A length that its field cannot hold is refused (13)
   rather than cut. */
static uint32_t put_length(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t lenPos, uint64_t len)
{
    uint32_t n = member->lenLen;
    if (n == 0) return 0;
    if (n > 32) return ASN_ERR_UNSUPPORTED;
    if (!asn_fits(stream, lenPos, n) || (uint64_t)stream->bitPos < (uint64_t)lenPos + n) return ASN_ERR_BUF_FULL;
    if (len == UINT64_MAX) len = ((uint64_t)stream->bitPos - lenPos - n + 7u) / 8u;
    if (n < 32 && (len >> n) != 0) return ASN_ERR_ENC_RANGE;
    return asn_put_bits(stream, lenPos, n, (uint32_t)len) ? ASN_ERR_BUF_FULL : 0;
}

uint32_t AsnTlvEncodeTagEnd(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t lenPos)
{
    return put_length(member, stream, lenPos, UINT64_MAX);
}

/*
 * One element: WHEN must hold for a member that is present, then tag,
 * length placeholder, value, EXPORT, EXEC and the length. A list to which
 * the decoder hands the length (ASN_TLV_LEN_HANDED) reads it as its number
 * of items, and gets that. EXPORT records exportFromElement ? the element's
 * start : the value's start.
 */
static void put_element(const AsnTagMemberDesc *m, const void *value, AsnCtx *ctx, int exportFromElement)
{
    AsnBitStream *s = ctx->stream;
    uint32_t elementStart = s->bitPos, lenPos;
    if (!tlv_when(m, ctx)) {
        ctx->ret = ASN_ERR_ENC_RANGE;
        return;
    }
    uint32_t r = AsnTlvEncodeTagBegin(m, s, &lenPos);
    if (r) {
        ctx->ret = r;
        return;
    }
    uint32_t valueStart = s->bitPos;
    ctx->ret = 0;
    m->desc->enc(m->desc, (void *)value, ctx);
    if (ctx->ret) return;
    tlv_export(m, value, ctx, exportFromElement ? elementStart : valueStart);
    tlv_exec(m, ctx);
    int items = (m->tagAttrs & ASN_TLV_LEN_HANDED) && tlv_is_list(m->desc);
    ctx->ret = put_length(m, s, lenPos, items ? tlv_list_count(m->desc, value) : UINT64_MAX);
}

void AsnTlvEncodeTagMember(const AsnTagMemberDesc *member, const void *value, AsnCtx *ctx)
{
    put_element(member, value, ctx, 0);
}

/* ---- scalar routines ---------------------------------------------------- */

/* Writes the low n (<= 64) bits of v at the position and moves past them. */
static void put_field(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t n, uint64_t v)
{
    AsnBitStream *s = ctx->stream;
    if (n > 64) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    if (n < 64) v &= ((uint64_t)1 << n) - 1u;
    if (AsnPerPutLLNBit(s, s->bitPos, n, v)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    s->bitPos += n;
    ctx->ret = 0;
}

/*
 * INTEGER: the value itself (two's complement with a negative lower bound)
 * in the bits that ub - lb needs. A value outside lb..ub does not fit its
 * field: refused with 13 rather than cut.
 */
void AsnTlvEncodeInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t width = desc->info.vint.width;
    uint64_t v;
    int inRange;
    if (desc->lb < 0) {
        int64_t sv = asn_read_signed(value, width);
        inRange = sv >= desc->lb && sv <= desc->ub;
        v = (uint64_t)sv;
    } else {
        v = tlv_read_uint(value, width);
        inRange = v >= (uint64_t)desc->lb && v <= (uint64_t)desc->ub;
    }
    if (!inRange) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    put_field(desc, value, ctx, tlv_value_bits(desc), v);
}

void AsnTlvEncodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t w = tlv_value_bits(desc), v = asn_read_width(value, 4);
    if (w > 32) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    if ((int64_t)v < desc->lb || (int64_t)v > desc->ub) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    put_field(desc, value, ctx, w, v);
}

/* BOOLEAN: a one-bit field holds whether the value is not 0; a wider one the
   value, which must fit it. */
void AsnTlvEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t w = tlv_value_bits(desc), v = asn_read_width(value, 1);
    if (w == 1) v = v != 0;
    else if (w < 8 && (v >> w) != 0) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    put_field(desc, value, ctx, w, v);
}

void AsnTlvEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc;
    (void)value;
    ctx->ret = 0;
}

/* Forms that are read but not written. */
#define TLV_NOT_WRITTEN(routine, code)                                      \
    void routine(const AsnDescriptor *desc, void *value, AsnCtx *ctx)       \
    {                                                                       \
        asn_fail(desc, value, ctx, code);                                   \
    }

TLV_NOT_WRITTEN(AsnTlvEncodeIntLe, ASN_ERR_NOT_IMPL)
TLV_NOT_WRITTEN(AsnTlvEncodeEnumLe, ASN_ERR_NOT_IMPL)
TLV_NOT_WRITTEN(AsnTlvEncodeBitStringPadding, ASN_ERR_UNSUPPORTED)
TLV_NOT_WRITTEN(AsnTlvEncodeCharStringBcd, ASN_ERR_UNSUPPORTED)
TLV_NOT_WRITTEN(AsnTlvEncodeChoicePerWhen, ASN_ERR_UNSUPPORTED)
TLV_NOT_WRITTEN(AsnTlvEncodeChoiceUnion, ASN_ERR_UNSUPPORTED)

/* ---- strings ------------------------------------------------------------ */

/* Fixed-size strings kept in an integer: ub bits, or ub octets (32 bits at most). */
static void put_string_int(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint64_t bits)
{
    if (desc->ub < 0 || bits > 32) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    put_field(desc, value, ctx, (uint32_t)bits, tlv_read_uint(value, desc->info.vstr.width));
}

void AsnTlvEncodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    put_string_int(desc, value, ctx, (uint64_t)desc->ub);
}

void AsnTlvEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    put_string_int(desc, value, ctx, 8u * (uint64_t)desc->ub);
}

/*
 * The array at offset: as many units as the u16 count in front of it says,
 * or ub units when there is no count. More than the array holds, or more
 * than ub, is refused (13): the decoder reads ub units at most.
 */
static void put_array(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t offset, uint32_t unitBits)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint64_t units = offset ? asn_read_u16(v) : (desc->ub > 0 ? (uint64_t)desc->ub : 0);
    if (units * unitBits > (uint64_t)desc->limit * 8u || (desc->ub > 0 && units > (uint64_t)desc->ub)) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    if (AsnPerCopyBitStrIntoStream(s, v + offset, (uint32_t)(units * unitBits), s->bitPos, &s->bitPos)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    ctx->ret = 0;
}

void AsnTlvEncodeBitString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeBitString);
        return;
    }
    put_array(desc, value, ctx, desc->info.vstr.offset, 1);
}

void AsnTlvEncodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeOctString);
        return;
    }
    put_array(desc, value, ctx, desc->info.vstr.offset, 8);
}

void AsnTlvEncodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeCharString);
        return;
    }
    put_array(desc, value, ctx, ASN_CSTYPE_OFFSET(desc->info.vchar.cstype), 8);
}

/* ---- constructed routines ----------------------------------------------- */

static void put_members(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t *v = value;
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnTagMemberDesc *m = &desc->members.tag[i];
        if (tlv_optional(m) && !asn_member_present(m->attrs, m->pridx, m->offset, v)) continue;
        put_element(m, v + m->offset, ctx, 1);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
}

void AsnTlvEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeSequence);
        return;
    }
    put_members(desc, value, ctx);
}

/* The tag of a member of a tagged-when SEQUENCE is its element's tag field:
   tag, length, value, as the decoder reads them. */
void AsnTlvEncodeSequenceTaggedWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeSequenceTaggedWhen);
        return;
    }
    put_members(desc, value, ctx);
}

/* The alternative shows only through its tag. */
void AsnTlvEncodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeChoice);
        return;
    }
    uint8_t *v = value;
    if (v[0] == 0 || v[0] > desc->memberCount) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    const AsnTagMemberDesc *m = &desc->members.tag[v[0] - 1u];
    put_element(m, v + m->offset, ctx, 1);
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

/* A fixed-size list writes its size in items whatever its count says; a
   count above the bound or the array's limit is refused (13). */
void AsnTlvEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (!tlv_encoding(ctx)) {
        tlv_encode_checked(desc, value, ctx, AsnTlvEncodeList);
        return;
    }
    uint8_t *v = value;
    ctx->ret = 0;
    if (desc->memberCount == 0) return;
    const AsnTagMemberDesc *m = &desc->members.tag[0];
    uint64_t count = tlv_list_count(desc, v);
    if (count > tlv_list_bound(desc, ctx) || count > desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    for (uint64_t i = 0; i < count; i++) {
        AsnTlvEncodeTagMember(m, v + m->offset + i * m->desc->csize, ctx);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
}

void AsnTlvEncodeListL4List(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnTlvEncodeList(desc, value, ctx);
}
