/* BER routines of SEQUENCE, SEQUENCE OF and CHOICE. */
#include "ber_internal.h"
#include "per_members.h"

/* Untagged CHOICEs nested in untagged CHOICEs are searched this deep. */
#define ASN_BER_CHOICE_DEPTH 8u

/* Presence flags as the C value keeps them. */
static void mark_presence(const AsnBerMemberDesc *m, uint8_t *v, int present)
{
    if (m->attrs & ASN_MEM_CNT_OPT) {
        if (!present) asn_write_u16(v + m->offset, 0);
    } else if (m->attrs & ASN_MEM_BIT_OPT) {
        asn_bitmap_set(v, (uint8_t)m->pridx, present);
    }
}

static int member_present(const AsnBerMemberDesc *m, const uint8_t *v)
{
    return asn_member_present(m->attrs, (uint8_t)m->pridx, m->offset, v);
}

/* ---- explicit member tags over tagged types ------------------------------ */

void asn_ber_enc_wrapped(const AsnBerMemberDesc *m, void *value, AsnCtx *ctx)
{
    AsnBerFrame f;
    uint32_t r = asn_ber_open(ctx->stream, &m->localTag, 0, &f);
    if (r) {
        asn_fail(m->desc, value, ctx, r);
        return;
    }
    ctx->berLocalTag = NULL;
    m->desc->enc(m->desc, value, ctx);
    if (ctx->ret) return;
    r = asn_ber_close(ctx->stream, &f);
    if (r) asn_fail(m->desc, value, ctx, r);
}

uint32_t asn_ber_dec_wrapped(const AsnBerMemberDesc *m, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t len, r = asn_ber_get_wrapper(s, &m->localTag, &len);
    if (r) {
        asn_fail(m->desc, value, ctx, r);
        return r;
    }
    uint32_t end = asn_ber_pos(s) + len, size = asn_ber_narrow(s, end);
    ctx->berLocalTag = NULL;
    asn_dec_child(m->desc, value, ctx);
    s->size = size;
    if (!ctx->ret && asn_ber_pos(s) != end) asn_fail(m->desc, value, ctx, ASN_ERR_BUF_END);
    return ctx->ret;
}

/* ---- CHOICE alternatives ------------------------------------------------- */

static int choice_find(const AsnDescriptor *desc, const AsnBerId *id, uint32_t depth);

/*
 * Whether an alternative starts with the identifier. Only the tag number is
 * compared, not the class or the form: the decoder of the alternative checks
 * those and fails on a mismatch.
 */
static int alternative_matches(const AsnBerMemberDesc *m, const AsnBerId *id, uint32_t depth)
{
    AsnLocalTag t = asn_ber_member_tag(m);
    if (t.number != -1) return id->number == (uint64_t)t.number;
    uint32_t uni;
    if (AsnBerBuiltinTypeToUniTag(m->desc, &uni) == 0) return id->number == uni;
    return asn_ber_is_choice(m->desc) && depth < ASN_BER_CHOICE_DEPTH && choice_find(m->desc, id, depth + 1) >= 0;
}

/* The first alternative that the identifier selects, or -1. */
static int choice_find(const AsnDescriptor *desc, const AsnBerId *id, uint32_t depth)
{
    for (uint32_t i = 0; i < desc->memberCount; i++)
        if (alternative_matches(&desc->members.ber[i], id, depth)) return (int)i;
    return -1;
}

/* Whether the identifier starts the member: class, form and number of its
 * tag, or of its type's universal tag; an untagged CHOICE by its
 * alternatives. 0 or 1, or -1 with the code in *err. */
static int member_matches(const AsnBerMemberDesc *m, const AsnBerId *id, uint32_t *err)
{
    AsnLocalTag t = asn_ber_member_tag(m);
    if (t.number != -1)
        return id->tagClass == t.tagClass && id->number == (uint64_t)t.number &&
               id->constructed == (uint32_t)asn_ber_tag_constructed(m->desc, &t);
    uint32_t uni;
    uint32_t r = AsnBerBuiltinTypeToUniTag(m->desc, &uni);
    if (r == 0)
        return id->tagClass == BER_TAG_CLASS_UNIVERSAL && id->number == uni &&
               id->constructed == (uni == ASN_BER_UNI_SEQUENCE);
    if (asn_ber_is_choice(m->desc)) return choice_find(m->desc, id, 0) >= 0;
    *err = r;
    return -1;
}

/* ---- SEQUENCE ------------------------------------------------------------ */

void AsnBerEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    AsnBerFrame f;
    uint8_t *v = (uint8_t *)value;
    uint32_t r = asn_ber_open(s, &t, ASN_BER_UNI_SEQUENCE, &f);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnBerMemberDesc *m = &desc->members.ber[i];
        if ((m->attrs & ASN_MEM_OPTIONAL) && !member_present(m, v)) continue;
        asn_ber_enc_member(m, v, ctx);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
    asn_ber_done(desc, value, ctx, asn_ber_close(s, &f));
}

/*
 * Members are read in order from the contents, which bound every member
 * read. An optional member is present when the next identifier starts it;
 * optional and extension members are absent once the contents are used up,
 * and every presence flag is written either way. Octets left after the last
 * member are unknown extensions of an extensible type (skipped, flags bit 0)
 * or malformed input.
 */
void AsnBerDecodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    uint8_t *v = (uint8_t *)value;
    uint32_t len, r = asn_ber_get_header(s, &t, ASN_BER_UNI_SEQUENCE, &len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t end = asn_ber_pos(s) + len, size = asn_ber_narrow(s, end);
    for (uint32_t i = 0; i < desc->memberCount && !r; i++) {
        const AsnBerMemberDesc *m = &desc->members.ber[i];
        int optional = (m->attrs & ASN_MEM_OPTIONAL) != 0;
        if (optional || (m->attrs & ASN_MEM_EXT)) {
            int present = 0;
            AsnBerId id;
            if (asn_ber_pos(s) < end && asn_ber_peek_id(s, &id) == 0)
                present = optional ? member_matches(m, &id, &r) : 1;
            if (present < 0) break;
            mark_presence(m, v, present);
            if (!present) continue;
        }
        if (asn_ber_dec_member(m, v, ctx)) {
            s->size = size;
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
    s->size = size;
    if (!r && asn_ber_pos(s) < end) {
        if (desc->attrs & ASN1C_ATTR_EXT) {
            asn_ber_seek(s, end);
            ctx->flags |= 1u;
        } else {
            r = ASN_ERR_BUF_END;
        }
    }
    asn_ber_done(desc, value, ctx, r);
}

/* ---- SEQUENCE OF --------------------------------------------------------- */

/* Items the C value holds: `limit`, bounded by the C size when the tables give one. */
static uint32_t item_capacity(const AsnDescriptor *desc, const AsnBerMemberDesc *m)
{
    uint32_t cap = desc->limit;
    uint64_t stride = m->desc->csize;
    if (desc->csize && stride) {
        uint64_t room = desc->csize > m->offset ? (desc->csize - m->offset) / stride : 0;
        if (room < cap) cap = (uint32_t)room;
    }
    return cap;
}

/* Every item is coded under the item member's tag, in both directions. */
void AsnBerEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    AsnBerFrame f;
    if (desc->memberCount == 0) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    const AsnBerMemberDesc *m = &desc->members.ber[0];
    uint32_t count = asn_read_u16(value);
    if (count > item_capacity(desc, m)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    uint32_t r = asn_ber_open(s, &t, ASN_BER_UNI_SEQUENCE, &f);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint8_t *base = (uint8_t *)value;
    for (uint32_t i = 0; i < count; i++) {
        asn_ber_enc_member(m, base + (uint64_t)i * m->desc->csize, ctx);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
    }
    asn_ber_done(desc, value, ctx, asn_ber_close(s, &f));
}

/* Items are read until the contents are used up; one more than the C value
 * holds fails with 5, as an oversized string does. The count is written
 * from zero. */
void AsnBerDecodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    uint32_t len, r = desc->memberCount ? asn_ber_get_header(s, &t, ASN_BER_UNI_SEQUENCE, &len) : ASN_ERR_UNSUPPORTED;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    const AsnBerMemberDesc *m = &desc->members.ber[0];
    uint32_t cap = item_capacity(desc, m), count = 0;
    uint32_t end = asn_ber_pos(s) + len, size = asn_ber_narrow(s, end);
    uint8_t *base = (uint8_t *)value;
    asn_write_u16(value, 0);
    while (asn_ber_pos(s) < end) {
        if (count >= cap) {
            r = ASN_ERR_BER_END;
            break;
        }
        if (asn_ber_dec_member(m, base + (uint64_t)count * m->desc->csize, ctx)) {
            s->size = size;
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
        asn_write_u16(value, (uint16_t)++count);
    }
    s->size = size;
    asn_ber_done(desc, value, ctx, r);
}

/* ---- CHOICE -------------------------------------------------------------- */

/* A tagged CHOICE (the tag in force, from the member or the type) wraps the
 * alternative in a constructed identifier of that tag, as tags on CHOICE
 * types are always explicit. */
void AsnBerEncodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    AsnBerFrame f = { ASN_BER_NO_FRAME, ASN_BER_NO_FRAME };
    uint32_t sel = *(const uint8_t *)value;
    if (sel == 0 || sel - 1u >= desc->memberCount) {
        asn_fail(desc, value, ctx, ASN_ERR_CHOICE);
        return;
    }
    uint32_t r = t.number != -1 ? asn_ber_open(s, &t, 0, &f) : 0;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    asn_ber_enc_member(&desc->members.ber[sel - 1u], (uint8_t *)value, ctx);
    if (ctx->ret) {
        AsnPerCoreDump(desc, value, ctx);
        return;
    }
    asn_ber_done(desc, value, ctx, asn_ber_close(s, &f));
}

/* The selector is written with the width that the union's offset leaves
 * in front of it. */
static void store_selector(const AsnDescriptor *desc, void *value, uint32_t sel)
{
    uint32_t w = (uint32_t)(desc->members.ber[0].offset & 0xFFu);
    if (w != 2 && w != 4 && w != 8) w = 1;
    asn_store_width(value, w, sel);
}

void AsnBerDecodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    uint32_t len, end = 0, size = s->size, r = 0;
    if (t.number != -1) {
        r = asn_ber_get_wrapper(s, &t, &len);
        if (r) {
            asn_fail(desc, value, ctx, r);
            return;
        }
        end = asn_ber_pos(s) + len;
        size = asn_ber_narrow(s, end);
    }
    AsnBerId id;
    int i = -1;
    r = asn_ber_peek_id(s, &id);
    if (!r) {
        i = choice_find(desc, &id, 0);
        if (i < 0) r = ASN_ERR_CHOICE;
    }
    if (!r) {
        const AsnBerMemberDesc *m = &desc->members.ber[i];
        store_selector(desc, value, m->choiceIdx + 1u);
        r = asn_ber_dec_member(m, (uint8_t *)value, ctx);
    }
    s->size = size;
    /* the wrapper holds exactly the one alternative */
    if (!r && t.number != -1 && asn_ber_pos(s) != end) r = ASN_ERR_BUF_END;
    asn_ber_done(desc, value, ctx, r);
}
