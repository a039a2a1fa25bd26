/* PER CHOICE routines: by index, with extension alternatives, and by IE identifier (open type). */
#include "per_call.h"
#include "per_opentype.h"

/* index is 1-based. The member is decoded at its offset, and the current depth is handed over so
   that asn_dec_walk_member can restore it. */
static void dec_alt(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t index)
{
    const AsnCmMemberDesc *m = &desc->members.cm[index - 1u];
    asn_dec_walk_member(m->desc, (uint8_t *)value + m->offset, ctx, asn_depth(ctx));
    if (ctx->ret) AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
}

void AsnPerEncodeCmChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    /* The alternative number is the first octet of value. */
    uint32_t index = *(uint8_t *)value, root = desc->info.vchoice.rootCount;
    uint32_t r = asn_put_choice(s, s->bitPos, &s->bitPos, index, 1, root, ctx->aligned, 0);
    /* asn_put_choice checks index against 1..root. An index it accepts but that lies beyond
       memberCount still fails, with ASN_ERR_CHOICE. */
    if (!r && index > desc->memberCount) r = ASN_ERR_CHOICE;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    const AsnCmMemberDesc *m = &desc->members.cm[index - 1u];
    asn_enc_walk_member(m->desc, (uint8_t *)value + m->offset, ctx);
    if (ctx->ret) AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
}

void AsnPerDecodeCmChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t index = 0;
    uint32_t root = desc->info.vchoice.rootCount;
    uint32_t r = asn_get_choice(ctx->stream, &index, 1, root, ctx->aligned, 0);
    /* Index 0 or one beyond the member table is rejected before anything is stored in value. */
    if (!r && (index == 0 || index > desc->memberCount)) r = ASN_ERR_DEC_RANGE;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    *(uint8_t *)value = index;
    dec_alt(desc, value, ctx, index);
}

void AsnPerEncodeCmChoiceExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t index = *(uint8_t *)value, root = desc->info.vchoice.rootCount;
    /* Both checks run before any bits are written. Index 0 gives ASN_ERR_ENC_RANGE, and an index
       beyond memberCount gives ASN_ERR_CHOICE. */
    if (index > desc->memberCount || index == 0) {
        asn_fail(desc, value, ctx, index == 0 ? ASN_ERR_ENC_RANGE : ASN_ERR_CHOICE);
        return;
    }
    uint32_t r = asn_put_choice(s, s->bitPos, &s->bitPos, index, 1, root, ctx->aligned, 1);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    const AsnCmMemberDesc *m = &desc->members.cm[index - 1u];
    ctx->ret = 0;
    /* Extension alternatives are written as an open type rather than in place. */
    if (m->attrs & ASN_MEM_EXT) {
        if (asn_encode_open_type(m->desc, (uint8_t *)value + m->offset, ctx, 1))
            AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
        return;
    }
    asn_enc_walk_member(m->desc, (uint8_t *)value + m->offset, ctx);
    if (ctx->ret) AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
}

void AsnPerDecodeCmChoiceExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t index = 0;
    uint32_t root = desc->info.vchoice.rootCount, len;
    uint32_t r = asn_get_choice(s, &index, 1, root, ctx->aligned, 1);
    if (!r && index == 0) r = ASN_ERR_DEC_RANGE;
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    *(uint8_t *)value = index;
    ctx->ret = 0;
    /* A known root alternative is decoded directly. Anything else, whether a known extension or an
       unknown index, is wrapped in an open-type length read next. */
    if (index <= desc->memberCount && !(desc->members.cm[index - 1u].attrs & ASN_MEM_EXT)) {
        dec_alt(desc, value, ctx, index);
        return;
    }
    r = AsnPerGetOtLength(s, ctx->aligned, &len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t start = s->bitPos;
    if (index > desc->memberCount) {
        /* An alternative this decoder does not know: blanked and skipped.
         * The value keeps its number (it encodes as 9) and flags bit 0
         * tells the caller that content was left out. */
        Asn1SecClearUnkownBytes(start, len, ctx->aligned, asn_clear_byte(ctx), s);
        AsnPerSkipBytes(s, start, len, ctx->aligned);
        ctx->flags |= 1u;
        return;
    }
    dec_alt(desc, value, ctx, index);
    if (ctx->ret) return;
    /* The alternative must not read past the open type's len octets. After that, the stream moves
       to the open type's end however much was used. */
    if ((uint64_t)s->bitPos > (uint64_t)start + 8u * (uint64_t)len) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
        return;
    }
    AsnPerSkipBytes(s, start, len, ctx->aligned);
}

void AsnPerEncodeOtChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t index = *(uint8_t *)value;
    /* Index 0 and indexes beyond the table both fail with ASN_ERR_UNSUPPORTED. */
    if (index == 0 || index > desc->memberCount) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    const AsnOtMemberDesc *m = &desc->members.ot[index - 1u];
    if (asn_encode_open_type(m->desc, (uint8_t *)value + m->offset, ctx, 0))
        AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
}

/* No alternative number is read from the stream. The alternative is the first member whose ieId
   equals ctx->key. asn_int_done sets that key from the preceding INTEGER whose descriptor has
   info.vint.key set. */
void AsnPerDecodeOtChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t len, k;
    uint32_t r = AsnPerGetOtLength(s, ctx->aligned, &len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return;
    }
    uint32_t start = s->bitPos;
    ctx->ret = 0;
    /* If two members share an ieId, the first one wins. */
    for (k = 0; k < desc->memberCount; k++)
        if (desc->members.ot[k].ieId == ctx->key) break;
    if (k == desc->memberCount) {
        /* An IE this table does not know. The value holds no alternative
         * (index 0, which encodes as 14); the IE goes to the diagnosis with
         * the criticality read just before it, which the IE field's
         * ENUMERATED reader left in the scratch word. Its contents are
         * blanked and skipped. */
        *(uint8_t *)value = 0;
        /* Criticality values above 2 are passed on as 3. */
        AsnCheckUnknownPdu(ctx, ctx->key, (uint8_t)(ctx->scratch > 2u ? 3u : ctx->scratch));
        Asn1SecClearUnkownBytes(start, len, ctx->aligned, asn_clear_byte(ctx), s);
        AsnPerSkipBytes(s, start, len, ctx->aligned);
        return;
    }
    const AsnOtMemberDesc *m = &desc->members.ot[k];
    *(uint8_t *)value = (uint8_t)(k + 1u);
    asn_dec_walk_member(m->desc, (uint8_t *)value + m->offset, ctx, asn_depth(ctx));
    if (ctx->ret) {
        AsnPerCoreDump(m->desc, (uint8_t *)value + m->offset, ctx);
        return;
    }
    /* Overrunning the open type here fails with ASN_ERR_DECODE, not with ASN_ERR_BUF_END as in the
       extensible CHOICE. */
    if ((uint64_t)s->bitPos > (uint64_t)start + 8u * (uint64_t)len) {
        asn_fail(desc, value, ctx, ASN_ERR_DECODE);
        return;
    }
    AsnPerSkipBytes(s, start, len, ctx->aligned);
}
