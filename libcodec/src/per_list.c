/* PER SEQUENCE OF routines: inline, overflow, scalable, protocol-IE and empty-container lists; SET stubs. */
#include "per_call.h"
#include "per_opentype.h"
#include "per_value.h"

/* 1 when the descriptor carries ASN1C_ATTR_CONSTR_EXT, else 0; passed as the ext argument so that
   the item count gets an extension bit in front of it. */
#define EXT(d) (((d)->attrs & ASN1C_ATTR_CONSTR_EXT) ? 1 : 0)

/* The item of a list is described by its first member; NULL when the descriptor has no members,
   which every coder below checks before using the result. */
static const AsnCmMemberDesc *item_member(const AsnDescriptor *desc)
{
    return desc->memberCount ? &desc->members.cm[0] : NULL;
}

/* The product is taken in 64 bits so that i * csize cannot wrap in 32 bits before it is added to
   base. */
static uint8_t *item_at(uint8_t *base, const AsnDescriptor *item, uint32_t i)
{
    return base + (uint64_t)i * item->csize;
}

/* Writes the item count of a constrained list after checking it against the C
 * value's capacity (over -> err). Returns -1 after a failure, 0 with ctx->ret
 * cleared otherwise. */
static int enc_count(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count, uint32_t err,
                     uint8_t ext)
{
    AsnBitStream *s = ctx->stream;
    /* desc->limit is the number of items the C value can hold, so a count above it is refused
       before anything is written. */
    if (count > desc->limit) {
        asn_fail(desc, value, ctx, err);
        return -1;
    }
    /* The count goes out as a constrained whole number in [lb, ub], and asn_put_int advances
       s->bitPos itself; e.g. lb 1, ub 16, unaligned and not extensible: range 15 takes 4 bits, and
       count 3 is written as 2. */
    uint32_t r = asn_put_int(s, s->bitPos, &s->bitPos, count, (uint32_t)desc->lb, (uint32_t)desc->ub,
                              ctx->aligned, ext);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return -1;
    }
    /* The item loop that follows checks ctx->ret after each item, so it must start cleared. */
    ctx->ret = 0;
    return 0;
}

/* Encodes items [0, n) from base. */
static int enc_items(AsnDescriptor *item, uint8_t *base, uint32_t n, AsnCtx *ctx)
{
    /* Items are encoded in order, and the loop stops at the first one that leaves ctx->ret set. */
    for (uint32_t i = 0; i < n; i++) {
        asn_enc_walk_member(item, item_at(base, item, i), ctx);
        if (ctx->ret) {
            /* The failure is reported with the item's own descriptor and address, not the list's. */
            AsnPerCoreDump(item, item_at(base, item, i), ctx);
            return -1;
        }
    }
    return 0;
}

static int dec_items(const AsnDescriptor *desc, void *value, AsnDescriptor *item, uint8_t *base, uint32_t n,
                     AsnCtx *ctx)
{
    /* The depth is read once before the loop and handed to each member call. */
    uint16_t depth = asn_depth(ctx);
    for (uint32_t i = 0; i < n; i++) {
        asn_dec_walk_member(item, item_at(base, item, i), ctx, depth);
        if (ctx->ret) {
            /* Unlike enc_items, a decode failure is reported against the whole list value. */
            AsnPerCoreDump(desc, value, ctx);
            return -1;
        }
    }
    return 0;
}

/* Items beyond what the C value holds: each is decoded into the first item's place and dropped. */
static void drop_items(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t *first, uint32_t surplus)
{
    AsnDescriptor *item = item_member(desc)->desc;
    /* Bit 0 of ctx->flags marks that items were dropped, as the SLC decoder also does. */
    ctx->flags |= 1u;
    for (uint32_t i = 0; i < surplus; i++) {
        /* Each surplus item is decoded into the first item's storage only to move the stream past
           it, so its content is overwritten every time. */
        asn_dec_child(item, first, ctx);
        if (ctx->ret) {
            /* Whatever the item decoder reported, the list records ASN_ERR_DECODE. */
            asn_fail(desc, value, ctx, ASN_ERR_DECODE);
            return;
        }
    }
}

/* The first item was overwritten by dropped ones: decode it again from its
 * position, then move back after the list. */
static void redo_first(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t *first, uint32_t firstItemPos)
{
    AsnBitStream *s = ctx->stream;
    /* The position after the last dropped item, where the stream has to continue. */
    uint32_t after = s->bitPos;
    /* Rewinds to where the first item began, so that its real content is decoded again over what
       the dropped items left there. */
    s->bitPos = firstItemPos;
    asn_dec_child(item_member(desc)->desc, first, ctx);
    if (ctx->ret) {
        asn_fail(desc, value, ctx, ASN_ERR_DECODE);
        return;
    }
    /* The position is restored only on success; after a failure the stream stays just past the
       first item. */
    s->bitPos = after;
}

/* Whether the first item's place lies inside the value. */
static int first_place_ok(const AsnDescriptor *desc, const AsnCmMemberDesc *m)
{
    /* Needs room for at least one item, and the first item must lie fully inside the value; e.g.
       offset 8 plus item size 4 fits a value of 12 octets. */
    return desc->limit > 0 && m->offset + m->desc->csize <= desc->csize;
}

void AsnPerSkipListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count)
{
    const AsnCmMemberDesc *m = item_member(desc);
    /* Nothing to skip without an item member or when the count fits the capacity. */
    if (m == NULL || count <= desc->limit) return;
    /* Without a first item's place there is nowhere to decode the surplus into, so it cannot be
       skipped and decoding fails. */
    if (!first_place_ok(desc, m)) {
        ctx->flags |= 1u;
        asn_fail(desc, value, ctx, ASN_ERR_DECODE);
        return;
    }
    /* The surplus is count minus capacity; e.g. count 10 with limit 8 drops 2 items. */
    drop_items(desc, value, ctx, (uint8_t *)value + m->offset, count - desc->limit);
}

void AsnPerDecodeListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count,
                          uint32_t firstItemPos)
{
    const AsnCmMemberDesc *m = item_member(desc);
    uint32_t limit = desc->limit;
    if (m == NULL || count <= limit) return;
    AsnDescriptor *item = m->desc;
    /* Octets needed for the surplus items, computed in 64 bits; e.g. count 20, limit 16 and items
       of 12 octets give 48. */
    uint64_t extra = (uint64_t)(count - limit) * item->csize;
    /* The overflow block is used only when the descriptor allows items over the limit, a list
       allocator is set, the value has its last 8 octets for the pointer and the size fits 32 bits. */
    if ((desc->attrs & ASN_MEM_CAN_OVER_LIMIT) && ctx->listAlloc && desc->csize >= 8 && extra <= 0xFFFFFFFFu) {
        uint8_t *block = (uint8_t *)ctx->listAlloc(ctx->pool, (uint32_t)extra);
        if (block) {
            /* The block belongs to the value from here on, also on failure: it
             * is given back by whoever owns the list allocator. */
            memset(block, 0, (size_t)extra);
            /* The block pointer goes into the value's last 8 octets, the same place
               AsnPerEncodeListOverflow reads it from. */
            memcpy((uint8_t *)value + desc->csize - 8, &block, sizeof block);
            /* The full count replaces the min(count, limit) that dec_counted stored, so the count
               read back is above the limit and points the encoder to the block. */
            asn_write_u16(value, (uint16_t)count);
            /* The surplus items are decoded into the block; any failure there is recorded as
               ASN_ERR_DECODE. */
            if (dec_items(desc, value, item, block, count - limit, ctx)) ctx->ret = ASN_ERR_DECODE;
            return;
        }
    }
    /* Without a block, the surplus is decoded through the first item's place and dropped. */
    AsnPerSkipListRest(desc, value, ctx, count);
    /* Reading the first item again is needed only when the dropping succeeded and overwrote that
       place. */
    if (ctx->ret == 0 && first_place_ok(desc, m)) redo_first(desc, value, ctx, (uint8_t *)value + m->offset, firstItemPos);
}

/* Stores min(count, limit), decodes those, then handles the rest. */
static void dec_counted(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count)
{
    const AsnCmMemberDesc *m = item_member(desc);
    if (m == NULL) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    /* The count stored and decoded is capped at the capacity; e.g. count 5 with limit 4 gives 4. */
    uint32_t n = count < desc->limit ? count : desc->limit;
    /* A list of fixed size may keep its items at offset 0, without a count
     * in front of them: nothing to store then. */
    if (m->offset >= sizeof(uint16_t)) asn_write_u16(value, (uint16_t)n);
    /* The start of the first item, kept so that redo_first can decode it again after surplus items
       have overwritten it. */
    uint32_t firstItemPos = ctx->stream->bitPos;
    ctx->ret = 0;
    if (dec_items(desc, value, m->desc, (uint8_t *)value + m->offset, n, ctx)) return;
    /* The surplus is handled only once every stored item has decoded without error. */
    if (count > desc->limit) AsnPerDecodeListRest(desc, value, ctx, count, firstItemPos);
}

void AsnPerEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    const AsnCmMemberDesc *m = item_member(desc);
    /* The item count is the u16 at the start of the value. */
    uint32_t count = asn_read_u16(value);
    if (m == NULL) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    /* The count must fit the capacity and is written with an extension bit when the descriptor is
       extensible. */
    if (enc_count(desc, value, ctx, count, ASN_ERR_BUF_END, EXT(desc))) return;
    enc_items(m->desc, (uint8_t *)value + m->offset, count, ctx);
}

void AsnPerDecodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t count;
    /* The count is a constrained number in [lb, ub]; a set extension bit makes asn_get_int fail,
       so only root counts are decoded. */
    uint32_t r = asn_get_int(ctx->stream, &count, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, EXT(desc));
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    dec_counted(desc, value, ctx, count);
}

void AsnPerEncodeListUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    const AsnCmMemberDesc *m = item_member(desc);
    uint32_t count = asn_read_u16(value), bits;
    /* A count above the capacity is refused before the length is written. */
    if (m == NULL || count > desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    /* With ub above 65535, AsnPerPutLength uses the general length form: one octet below 128 and
       two octets below 16384. */
    uint32_t r = AsnPerPutLength(s, ctx->aligned, count, 0, 0x7FFFFFFFu, s->bitPos, &bits);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    /* AsnPerPutLength reports how many bits it wrote instead of moving the position, so the caller
       advances bitPos. */
    s->bitPos += bits;
    ctx->ret = 0;
    enc_items(m->desc, (uint8_t *)value + m->offset, count, ctx);
}

void AsnPerDecodeListUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t count;
    /* The count is a length determinant; it is bounded by the C value like any list. */
    uint32_t r = AsnPerGetGeneralLength(ctx->stream, ctx->aligned, &count);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    dec_counted(desc, value, ctx, count);
}

void AsnPerEncodeListFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    const AsnCmMemberDesc *m = item_member(desc);
    /* The list has a fixed size taken from lb, and no count goes on the wire. */
    uint32_t n = (uint32_t)desc->lb;
    if (m == NULL || n > desc->limit) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    ctx->ret = 0;
    enc_items(m->desc, (uint8_t *)value + m->offset, n, ctx);
}

void AsnPerDecodeListFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* No count is read: lb is the count, and dec_counted stores it only when the items do not
       start at offset 0. */
    dec_counted(desc, value, ctx, (uint32_t)desc->lb);
}

void AsnPerEncodeListOverflow(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    const AsnCmMemberDesc *m = item_member(desc);
    /* inline_n is the number of items taken from the array inside the value; the rest, if any,
       come from the overflow block. */
    uint32_t count = asn_read_u16(value), bits, inline_n = count;
    uint8_t *block = NULL;
    if (m == NULL) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    /* Counts above 16383 are refused before anything is written, so a general-form length always
       fits one or two octets. */
    if (count > 16383) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    if (count > desc->limit) {
        /* Items beyond the array lie in the overflow block. */
        if ((desc->attrs & ASN_MEM_CAN_OVER_LIMIT) && desc->csize >= 8)
            memcpy(&block, (uint8_t *)value + desc->csize - 8, sizeof block);
        /* A count above the capacity with no block to hold the rest cannot be encoded. */
        if (block == NULL) {
            asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
            return;
        }
        /* The array supplies limit items; e.g. count 20 with limit 16 takes 16 from the array and
           4 from the block. */
        inline_n = desc->limit;
    }
    /* The length lies in [0, ub]; when ub is above 65535 the general form is used. */
    uint32_t r = AsnPerPutLength(s, ctx->aligned, count, 0, (uint32_t)desc->ub, s->bitPos, &bits);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    s->bitPos += bits;
    ctx->ret = 0;
    if (enc_items(m->desc, (uint8_t *)value + m->offset, inline_n, ctx)) return;
    /* The block items follow the array items, numbered on from the capacity. */
    if (block) enc_items(m->desc, block, count - inline_n, ctx);
}

void AsnPerDecodeListOverflow(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t count;
    /* The length is read in [0, ub]; the general form applies when ub is above 65535. */
    uint32_t r = AsnPerGetLength(ctx->stream, ctx->aligned, &count, 0, (uint32_t)desc->ub);
    /* 16384, the smallest length of the multiplier form, is still accepted; anything larger is
       refused. */
    if (!r && count > 16384) r = ASN_ERR_UNSUPPORTED;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    dec_counted(desc, value, ctx, count);
}

void AsnPerEncodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    const AsnCmMemberDesc *m = item_member(desc);
    uint8_t *items = NULL;
    /* The items of this list lie behind a pointer stored at the member offset, not inline in the
       value. */
    if (m) memcpy(&items, (uint8_t *)value + m->offset, sizeof items);
    /* A missing item pointer, or a missing member, is refused as ASN_ERR_ENC_RANGE. */
    if (items == NULL) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    uint32_t count = asn_read_u16(value);
    /* The count never carries an extension bit here. */
    if (enc_count(desc, value, ctx, count, ASN_ERR_BUF_END, 0)) return;
    enc_items(m->desc, items, count, ctx);
}

void AsnPerDecodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    const AsnCmMemberDesc *m = item_member(desc);
    uint32_t count;
    uint32_t r = asn_get_int(s, &count, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, 0);
    /* The count is read before the missing member is noticed, so the stream has already moved on. */
    if (!r && m == NULL) r = ASN_ERR_UNSUPPORTED;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t n = count < desc->limit ? count : desc->limit;
    /* Only min(count, limit) is stored; surplus items are dropped further on. */
    asn_write_u16(value, (uint16_t)n);
    ctx->ret = 0;
    /* An empty list allocates nothing and leaves the item pointer as it was. */
    if (n == 0) return;
    /* The items plus 16 octets in front of them for the list link. */
    uint64_t bytes = (uint64_t)n * m->desc->csize + 16u;
    AsnListLink *block = bytes <= 0xFFFFFFFFu ? (AsnListLink *)AsnAllocBuffer(ctx->pool, (uint32_t)bytes) : NULL;
    if (block == NULL) {
        asn_fail(desc, value, ctx, ASN_ERR_DECODE);
        return;
    }
    memset(block, 0, (size_t)bytes);
    /* The block is linked at the tail of the ring rooted at ctx->overflowList, just before its
       head. */
    block->next = &ctx->overflowList;
    block->prev = ctx->overflowList.prev;
    ctx->overflowList.prev->next = block;
    ctx->overflowList.prev = block;
    /* The items start right after the link. */
    uint8_t *items = (uint8_t *)(block + 1);
    /* The value keeps the address of the items, not of the block. */
    memcpy((uint8_t *)value + m->offset, &items, sizeof items);
    uint32_t firstItemPos = s->bitPos;
    if (dec_items(desc, value, m->desc, items, n, ctx)) return;
    /* The surplus is decoded through the first item's place and dropped, and then the first item
       is decoded again from its saved position. */
    if (count > n) {
        drop_items(desc, value, ctx, items, count - n);
        if (ctx->ret == 0) redo_first(desc, value, ctx, items, firstItemPos);
    }
}

/* Aliases under the other naming order, with the same behaviour. */
void AsnPerEncodeListScalable(const AsnDescriptor *d, void *v, AsnCtx *c) { AsnPerEncodeScalableList(d, v, c); }
void AsnPerDecodeListScalable(const AsnDescriptor *d, void *v, AsnCtx *c) { AsnPerDecodeScalableList(d, v, c); }

/* ---- lists of protocol IEs ----------------------------------------------- */

void AsnPerEncodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* Without a member nothing is written and ctx->ret is left untouched. */
    if (desc->memberCount == 0) return;
    const AsnOtMemberDesc *m = &desc->members.ot[0];
    uint32_t count = asn_read_u16(value);
    /* A count above the capacity is recorded as ASN_ERR_LIST_SIZE. */
    if (enc_count(desc, value, ctx, count, ASN_ERR_LIST_SIZE, 0)) return;
    uint8_t *base = (uint8_t *)value + m->offset;
    for (uint32_t i = 0; i < count; i++) {
        /* Each item is written with its IE framing by AsnPerEncodeIeField, stepping through the
           array by the item size. */
        AsnPerEncodeIeField(m, item_at(base, m->desc, i), ctx);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
}

void AsnPerDecodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t count;
    uint32_t r = asn_get_int(s, &count, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, 0);
    /* The count is read before a missing member is noticed. */
    if (!r && desc->memberCount == 0) r = ASN_ERR_UNSUPPORTED;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    const AsnOtMemberDesc *m = &desc->members.ot[0];
    uint32_t n = count < desc->limit ? count : desc->limit;
    asn_write_u16(value, (uint16_t)n);
    uint8_t *base = (uint8_t *)value + m->offset;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t id, len;
        /* Each IE starts with an id in 0..65535, which must equal the member's ieId. */
        r = asn_get_int(s, &id, 0, 65535, ctx->aligned, 0);
        if (!r && id != m->ieId) r = ASN_ERR_DEC_RANGE;
        /* The criticality, in 0..2, is kept in ctx->scratch. */
        if (!r) r = asn_get_int(s, &ctx->scratch, 0, 2, ctx->aligned, 0);
        /* The length of the open type, in octets. */
        if (!r) r = AsnPerGetOtLength(s, ctx->aligned, &len);
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
        uint32_t start = s->bitPos;
        asn_dec_child(m->desc, item_at(base, m->desc, i), ctx);
        /* The value must not run past its open type; e.g. len 3 allows at most 24 bits from start. */
        if (!ctx->ret && (uint64_t)s->bitPos > (uint64_t)start + 8u * (uint64_t)len) ctx->ret = ASN_ERR_BUF_END;
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
        /* Moves to the end of the open type, from start by len octets, past any part of it the
           value decoder did not read. */
        AsnPerSkipBytes(s, start, len, ctx->aligned);
    }
    ctx->ret = 0;
    if (count > n) ctx->flags |= 1u;  /* items dropped, also when skipping them stops early */
    /* Surplus IEs are skipped one by one; a failure only stops the skipping and is not reported. */
    for (uint32_t i = n; i < count; i++) {
        AsnPerSkipIeField(desc, value, ctx);
        if (ctx->ret) {
            ctx->ret = 0;
            break;
        }
    }
}

void AsnPerDecodeNullPdu(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t id, crit;
    /* The id and the criticality are read in the same forms as an SLC item. */
    uint32_t r = asn_get_int(s, &id, 0, 65535, ctx->aligned, 0);
    if (!r) r = asn_get_int(s, &crit, 0, 2, ctx->aligned, 0);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    /* The id is narrowed to 16 bits and the criticality to 8 bits. */
    AsnCheckUnknownPdu(ctx, (uint16_t)id, (uint8_t)crit);
    ctx->ret = 0;
    /* With diag.level above 3 the open type is left unread and the call still succeeds. */
    if (ctx->diag.level > 3) return;
    r = asn_skip_open_type(ctx, 0);
    if (r) asn_fail(desc, value, ctx, r);
}

void AsnPerDecodeNullPduList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t count;
    /* An extension bit is stepped over without being read, but only while an octet of input is
       left. */
    if ((desc->attrs & ASN1C_ATTR_EXT) && (s->bitPos >> 3) < s->size) s->bitPos++;
    uint32_t r = asn_get_int(s, &count, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, 0);
    if (r) {
        /* Running out of input while reading the count still goes through asn_fail, but leaves
           ctx->ret at 0. */
        asn_fail(desc, value, ctx, r == ASN_ERR_BUF_END ? 0 : r);
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        AsnPerDecodeNullPdu(desc, value, ctx);
        /* An item that runs out of input counts as success. */
        if (ctx->ret == ASN_ERR_BUF_END) ctx->ret = 0;
        /* The loop stops at any other failure, when diag.level rises above 3 or once the input is
           used up. */
        if (ctx->ret || ctx->diag.level > 3 || s->bitPos >= asn_end_bits(s)) return;
    }
}

void AsnPerEncodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value;
    /* SET is not encoded: nothing is written and the result is ASN_ERR_UNSUPPORTED. */
    ctx->ret = ASN_ERR_UNSUPPORTED;
}

void AsnPerDecodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value;
    /* SET is not decoded either: nothing is read. */
    ctx->ret = ASN_ERR_UNSUPPORTED;
}
