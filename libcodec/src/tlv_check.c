/*
 * The TLV encoder's read-back check. In some layouts the decoder decides how
 * a member reads by the bits that follow it, which belong to the next
 * member: an absent optional member is taken for present when those bits
 * hold its tag, a list read up to a bound takes them for one more item, a
 * string without a length of its own reads on to its bound, an alternative
 * is taken when an earlier one's tag matches too. The element forms that are
 * only read (little-endian tags, the length first, a skipped bit, a length
 * offset or multiplier, alignment after a member) are written tag first and
 * big-endian, which the decoder reads back only by chance. So the outermost
 * TLV encode decodes what it wrote, from the variables it started with, and
 * compares the result with the value: one that reads back as another value,
 * or not at all, is refused (13) instead of being reported written.
 */
#include "tlv_internal.h"
#include "safe_mem.h"

/* ---- comparing values ------------------------------------------------------ */

static int same_bits(const uint8_t *a, const uint8_t *b, uint64_t bits)
{
    uint64_t whole = bits / 8u;
    uint32_t rest = (uint32_t)(bits % 8u);
    if (memcmp(a, b, (size_t)whole) != 0) return 0;
    return rest == 0 || ((a[whole] ^ b[whole]) & (uint8_t)(0xFF00u >> rest)) == 0;
}

/* A string in an array at offset: its count of units when offset is not 0
   (the u16 in front of it), else ub units. */
static int same_array(const AsnDescriptor *d, const uint8_t *a, const uint8_t *b, uint32_t offset, uint32_t unitBits)
{
    uint64_t units = d->ub > 0 ? (uint64_t)d->ub : 0;
    if (offset) {
        units = asn_read_u16(a);
        if (units != asn_read_u16(b)) return 0;
    }
    return same_bits(a + offset, b + offset, units * unitBits);
}

/* The field an INTEGER, ENUMERATED, BOOLEAN or a string kept in an integer
   is written as, in *field; 0 when d is none of these. */
static int scalar_field(const AsnDescriptor *d, AsnTypeRoutine dec, const void *v, uint64_t *field)
{
    uint64_t bits, x;
    if (dec == AsnTlvDecodeInt) {
        bits = tlv_value_bits(d);
        x = d->lb < 0 ? (uint64_t)asn_read_signed(v, d->info.vint.width) : tlv_read_uint(v, d->info.vint.width);
    } else if (dec == AsnTlvDecodeEnum) {
        bits = tlv_value_bits(d);
        x = asn_read_width(v, 4);
    } else if (dec == AsnTlvDecodeBool) {
        bits = tlv_value_bits(d);
        x = asn_read_width(v, 1);
        if (bits == 1) x = x != 0;
    } else if (dec == AsnTlvDecodeBitStringInt || dec == AsnTlvDecodeOctStringInt) {
        bits = (dec == AsnTlvDecodeOctStringInt ? 8u : 1u) * (uint64_t)(d->ub > 0 ? d->ub : 0);
        x = tlv_read_uint(v, d->info.vstr.width);
    } else {
        return 0;
    }
    *field = bits >= 64 ? x : x & (((uint64_t)1 << bits) - 1u);
    return 1;
}

static int same_members(const AsnDescriptor *d, const uint8_t *a, const uint8_t *b)
{
    for (uint32_t i = 0; i < d->memberCount; i++) {
        const AsnTagMemberDesc *m = &d->members.tag[i];
        if (tlv_optional(m)) {
            int present = asn_member_present(m->attrs, m->pridx, m->offset, a);
            if (present != asn_member_present(m->attrs, m->pridx, m->offset, b)) return 0;
            if (!present) continue;
        }
        if (!tlv_same_value(m->desc, a + m->offset, b + m->offset)) return 0;
    }
    return 1;
}

int tlv_same_value(const AsnDescriptor *d, const void *a, const void *b)
{
    const uint8_t *x = a, *y = b;
    AsnTypeRoutine dec = asn_trap_routine(d);
    uint64_t fa, fb;
    if (dec == AsnTlvDecodeSequence || dec == AsnTlvDecodeSequenceTaggedWhen) return same_members(d, x, y);
    if (dec == AsnTlvDecodeChoice) {
        if (x[0] != y[0]) return 0;
        if (x[0] == 0 || x[0] > d->memberCount) return 1;
        const AsnTagMemberDesc *m = &d->members.tag[x[0] - 1u];
        return tlv_same_value(m->desc, x + m->offset, y + m->offset);
    }
    if (tlv_is_list(d)) {
        uint64_t count = tlv_list_count(d, x);
        if (count != tlv_list_count(d, y)) return 0;
        if (count == 0) return 1;
        const AsnTagMemberDesc *m = &d->members.tag[0];
        for (uint64_t i = 0; i < count; i++) {
            uint64_t at = m->offset + i * m->desc->csize;
            if (!tlv_same_value(m->desc, x + at, y + at)) return 0;
        }
        return 1;
    }
    if (dec == AsnTlvDecodeBitString) return same_array(d, x, y, d->info.vstr.offset, 1);
    if (dec == AsnTlvDecodeOctString) return same_array(d, x, y, d->info.vstr.offset, 8);
    if (dec == AsnTlvDecodeCharString) return same_array(d, x, y, ASN_CSTYPE_OFFSET(d->info.vchar.cstype), 8);
    if (dec == AsnTlvDecodeNull) return 1;
    if (scalar_field(d, dec, x, &fa) && scalar_field(d, dec, y, &fb)) return fa == fb;
    return memcmp(x, y, (size_t)d->csize) == 0;
}

/* ---- the read-back check --------------------------------------------------- */

/* A copy of the context's expression variables, in place when they are few. */
typedef struct VarCopy {
    AsnExprVar *vars;
    AsnExprVar local[16];
} VarCopy;

static int copy_vars(const AsnCtx *ctx, VarCopy *c)
{
    size_t n = ctx->vars != NULL ? ctx->varCount : 0;
    c->vars = c->local;
    if (n > 16) c->vars = AsnMalloc(n * sizeof(AsnExprVar));
    if (c->vars == NULL) return 0;
    if (n) (void)asn_copy(c->vars, n * sizeof(AsnExprVar), ctx->vars, n * sizeof(AsnExprVar));
    return 1;
}

static void put_vars(AsnCtx *ctx, const VarCopy *c)
{
    size_t n = ctx->vars != NULL ? ctx->varCount : 0;
    if (n) (void)asn_copy(ctx->vars, n * sizeof(AsnExprVar), c->vars, n * sizeof(AsnExprVar));
}

static void drop_vars(VarCopy *c)
{
    if (c->vars != c->local) AsnFree(c->vars);
}

/* The bits after the value in its last octet are sent with it: they are
   written as zero. */
static void clear_padding(AsnBitStream *s)
{
    uint32_t pad = (uint32_t)(-(int32_t)s->bitPos) & 7u;
    if (pad) (void)asn_put_bits(s, s->bitPos, pad, 0);
}

/*
 * Decodes the octets written from start on, as the peer receives them (the
 * value ends the input), into zeroed scratch space: 0 when that gives the
 * value back and reads to the last octet, 13 when it does not, 6 without
 * memory for it. The decode starts from the variables the encode started
 * from (before); it fires no traps, drops nothing (tlvOptions 0) and leaves
 * the context as the encode left it.
 */
static uint32_t read_back(const AsnDescriptor *desc, const void *value, AsnCtx *ctx, uint32_t start,
                          const VarCopy *before)
{
    _Alignas(16) uint8_t local[256];
    uint64_t size = desc->csize ? desc->csize : 1;
    AsnScratch scratch = asn_scratch_take(ctx, size, local, sizeof local);
    VarCopy after;
    if (scratch.p == NULL || !copy_vars(ctx, &after)) {
        asn_scratch_give(ctx, scratch, local);
        return ASN_ERR_DECODE;
    }
    (void)asn_fill(scratch.p, (size_t)size, 0, (size_t)size);

    AsnBitStream *out = ctx->stream;
    uint32_t end = out->bitPos;
    AsnBitStream in = { (uint32_t)(((uint64_t)end + 7u) / 8u), out->buf, start };
    const AsnDescriptor *lenOwner = ctx->lenOwner;
    uint32_t lenValue = ctx->lenValue, tlvOptions = ctx->tlvOptions, trapCount = ctx->trapCount;
    uint32_t elementEnd = tlv_element_end(ctx);
    uint8_t flags = ctx->flags;
    put_vars(ctx, before);
    ctx->stream = &in;
    tlv_set_element_end(ctx, 0);
    ctx->lenOwner = NULL;
    ctx->tlvOptions = 0;
    ctx->trapCount = 0;
    ctx->ret = 0;
    asn_trap_routine(desc)(desc, scratch.p, ctx);
    int same = ctx->ret == 0 && (in.bitPos + 7u) / 8u == in.size && tlv_same_value(desc, value, scratch.p);
    ctx->stream = out;
    tlv_set_element_end(ctx, elementEnd);
    ctx->lenOwner = lenOwner;
    ctx->lenValue = lenValue;
    ctx->tlvOptions = tlvOptions;
    ctx->trapCount = trapCount;
    ctx->flags = flags;
    put_vars(ctx, &after);
    drop_vars(&after);
    asn_scratch_give(ctx, scratch, local);
    return same ? 0 : ASN_ERR_ENC_RANGE;
}

void tlv_encode_checked(const AsnDescriptor *desc, void *value, AsnCtx *ctx, AsnTypeRoutine self)
{
    VarCopy before;
    if (!copy_vars(ctx, &before)) {
        asn_fail(desc, value, ctx, ASN_ERR_DECODE);
        return;
    }
    uint32_t start = ctx->stream->bitPos;
    tlv_set_encoding(ctx, 1);
    ctx->ret = 0;
    self(desc, value, ctx);
    tlv_set_encoding(ctx, 0);
    if (ctx->ret == 0) {
        clear_padding(ctx->stream);
        uint32_t r = read_back(desc, value, ctx, start, &before);
        if (r) asn_fail(desc, value, ctx, r);
    }
    drop_vars(&before);
}
