/* Internal helpers shared by the TLV decoders and encoders. */
#ifndef ORVANE_TLV_INTERNAL_H
#define ORVANE_TLV_INTERNAL_H

#include "asn_codec_types.h"
#include "asn_expr.h"
#include "asn_tlv_dec.h"
#include "asn_tlv_enc.h"
#include "per_internal.h"
#include "per_members.h"
#include "per_value.h"
#include "trap_internal.h"

/* The expression variable numbered id, or NULL when the context has none such. */
static inline AsnExprVar *tlv_var(const AsnCtx *ctx, uint64_t id)
{
    if (ctx->vars == NULL || id >= ctx->varCount) return NULL;
    return &((AsnExprVar *)ctx->vars)[id];
}

static inline int tlv_has_when(const AsnTagMemberDesc *m)
{
    return m->whenExpr != NULL && m->whenNum != 0;
}

/* A member without WHEN is always wanted; with one, when it evaluates to non-zero. */
static inline int tlv_when(const AsnTagMemberDesc *m, AsnCtx *ctx)
{
    uint32_t r = 0;
    if (!tlv_has_when(m)) return 1;
    return AsnExprEvaluate(m->whenExpr, m->whenNum, ctx, &r) == 0 && r != 0;
}

/* EXEC runs for its assignments; its result and errors are not used. */
static inline void tlv_exec(const AsnTagMemberDesc *m, AsnCtx *ctx)
{
    uint32_t r;
    if (m->execExpr != NULL && m->execNum != 0) (void)AsnExprEvaluate(m->execExpr, m->execNum, ctx, &r);
}

/* EXPORT publishes the member's value, read by its descriptor's width, and
   the bit position where the member (or list item value) began. */
static inline void tlv_export(const AsnTagMemberDesc *m, const void *memberValue, AsnCtx *ctx, uint32_t bitPos)
{
    const AsnExprDescriptor *e = m->exportExpr;
    if (e == NULL || e->type != CODEC_EXPR_ELEM_VARIABLE) return;
    AsnExprVar *var = tlv_var(ctx, e->u.varId);
    if (var == NULL) return;
    var->value = asn_read_width(memberValue, m->desc->info.raw.first);
    var->bitPos = bitPos;
}

static inline int tlv_optional(const AsnTagMemberDesc *m)
{
    return (m->attrs & ASN_MEM_OPTIONAL) != 0;
}

/* Records whether an optional member is present in its parent's value: the
   presence bit, or for a counted member a count of 0 when absent. */
static inline void tlv_mark(const AsnTagMemberDesc *m, uint8_t *parent, int present)
{
    if (!tlv_optional(m)) return;
    if (m->attrs & ASN_MEM_BIT_OPT) asn_bitmap_set(parent, m->pridx, present);
    else if ((m->attrs & ASN_MEM_CNT_OPT) && !present) asn_write_u16(parent + m->offset, 0);
}

/* The low n bits of a tag (n <= 64): what a tag field of n bits holds. */
static inline uint64_t tlv_tag_bits(uint64_t tag, uint32_t n)
{
    return n >= 64 ? tag : tag & ((1ull << n) - 1u);
}

static inline int tlv_fixed_list(const AsnDescriptor *d)
{
    return d->lb == d->ub && d->ub != 0;
}

/* Whether d is coded by the list routines, the ones that take a length
   handed over (ASN_TLV_LEN_HANDED) as their number of items. */
static inline int tlv_is_list(const AsnDescriptor *d)
{
    AsnTypeRoutine dec = asn_trap_routine(d);
    return dec == AsnTlvDecodeList || dec == AsnTlvDecodeListL4List;
}

/* The items a list value holds: its size when it is fixed, else the u16
   count in front of the items (none without one). */
static inline uint64_t tlv_list_count(const AsnDescriptor *d, const void *value)
{
    if (d->memberCount == 0) return 0;
    if (tlv_fixed_list(d)) return (uint64_t)d->lb;
    return d->members.tag[0].offset ? asn_read_u16(value) : 0;
}

/*
 * The item bound of a list: the imported variable (0 when the context has no
 * such variable), else the length handed over to this list, else the limit;
 * the last two lowered to ub when it is set.
 */
static inline uint64_t tlv_list_bound(const AsnDescriptor *d, const AsnCtx *ctx)
{
    if (d->attrs & ASN1C_ATTR_HAS_IMPORT) {
        const AsnExprVar *v = tlv_var(ctx, (uint64_t)d->ub);
        return v == NULL ? 0 : v->value;
    }
    uint64_t n = ctx->lenOwner == d ? ctx->lenValue : d->limit;
    if (d->ub != 0 && (uint64_t)d->ub < n) n = (uint64_t)d->ub;
    return n;
}

/* Bits needed for ub - lb, at least one: the width of INTEGER, ENUMERATED
   and BOOLEAN fields. */
static inline uint32_t tlv_value_bits(const AsnDescriptor *d)
{
    uint8_t w;
    AsnPerGetBitWidth64((uint64_t)d->ub - (uint64_t)d->lb, &w);
    return w;
}

/*
 * Where the input ends, in bits. A stream ends on an octet boundary, but an
 * element that a length bounds ends where its length says, which may lie
 * inside the stream's last octet: the length counts octets, rounded up, and
 * the next element follows right after the value, so the bits beyond that
 * end belong to what follows. While such an element's value is decoded, its
 * end plus one is kept in bytes 4 to 7 of the context's reserved bytes (0
 * outside one; bytes 0 and 1 hold the nesting depth); an end that does not
 * lie in the running stream's last octet is not that stream's.
 */
static inline uint32_t tlv_element_end(const AsnCtx *ctx)
{
    uint32_t e;
    __builtin_memcpy(&e, ctx->reserved + 4, 4);
    return e;
}

static inline void tlv_set_element_end(AsnCtx *ctx, uint32_t e)
{
    __builtin_memcpy(ctx->reserved + 4, &e, 4);
}

static inline uint64_t tlv_input_end(const AsnCtx *ctx)
{
    uint64_t end = asn_end_bits(ctx->stream), e = tlv_element_end(ctx);
    return e != 0 && e - 1u <= end && end - (e - 1u) < 8u ? e - 1u : end;
}

/*
 * Whether a TLV encode is under way on the context: its outermost routine
 * sets byte 2 of the reserved bytes while the value is written, and then
 * reads back what it wrote (tlv_check.c); the routines it calls only write.
 */
static inline int tlv_encoding(const AsnCtx *ctx)
{
    return ctx->reserved[2] != 0;
}

static inline void tlv_set_encoding(AsnCtx *ctx, int on)
{
    ctx->reserved[2] = on ? 1u : 0u;
}

/* Runs the encode routine self as the outermost TLV encode and refuses (13)
   a value that does not read back as itself. */
void tlv_encode_checked(const AsnDescriptor *desc, void *value, AsnCtx *ctx, AsnTypeRoutine self);

/* Whether two C values of d are the same value as the TLV encoder writes it:
   what it writes of them, and nothing it does not (absent members, unused
   bytes). */
int tlv_same_value(const AsnDescriptor *d, const void *a, const void *b);

/* The value of an integer C type of width 1, 2, 4 or 8 octets; 64 bits wide
   values keep all their bits. Other widths read 0. */
static inline uint64_t tlv_read_uint(const void *value, uint32_t width)
{
    uint64_t v;
    if (width != 8) return asn_read_width(value, width);
    memcpy(&v, value, 8);
    return v;
}

#endif
