/*
 * Discarding decoders: they read a value, check it as a reader does, and keep
 * nothing. Members of a discarded value are decoded into scratch space of
 * their own size, never into a shared object.
 */
#include "per_internal.h"
#include "per_opentype.h"
#include "safe_mem.h"

/* Same test as ASN_INT_EXT: the extensible-constraint attribute gives 1. */
#define EXT(d) (((d)->attrs & ASN1C_ATTR_CONSTR_EXT) ? 1 : 0)

/* Decodes one member into scratch space of the member's size. */
static void dec_discarded(const AsnDescriptor *member, AsnCtx *ctx)
{
    /* Scratch space is at least 16 octets. asn_scratch_take is offered the 256-octet stack buffer.
       A NULL result fails the member with ASN_ERR_DECODE. */
    uint64_t size = member->csize < 16 ? 16 : member->csize;
    uint8_t local[256];
    AsnScratch scratch = asn_scratch_take(ctx, size, local, sizeof local);
    if (scratch.p == NULL) {
        ctx->ret = ASN_ERR_DECODE;
        return;
    }
    (void)asn_fill(scratch.p, (size_t)size, 0, (size_t)size);
    asn_dec_child(member, scratch.p, ctx);
    if (ctx->ret) AsnPerCoreDump(member, scratch.p, ctx);
    asn_scratch_give(ctx, scratch, local);
}

/* NULL takes no bits. ctx->ret is left as the caller had it. */
void AsnPerDecodeNullDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value, (void)ctx;
}

void AsnPerDecodeBoolDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value;
    (void)asn_get_flag(ctx->stream);
    ctx->ret = 0;
}

void AsnPerDecodeRealDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    double v;
    /* The real is decoded into a local and dropped. */
    ctx->ret = AsnPerGetReal(ctx->stream, &v, ctx->aligned);
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeIntDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint64_t local = 0;
    uint32_t v;
    int64_t i64;
    /* With a full constraint, a negative lower bound and an extensible range each go to their own
       reader, into an 8-octet local. Those readers set ctx->ret themselves. An unconstrained
       integer is read as a 64-bit value. */
    if (desc->attrs & ASN1C_ATTR_CONSTR_FULL) {
        if (desc->lb < 0) {
            AsnPerDecodeIntNeg(desc, &local, ctx);
            return;
        }
        if (EXT(desc)) {
            AsnPerDecodeIntExt(desc, &local, ctx);
            return;
        }
        ctx->ret = asn_get_int(ctx->stream, &v, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, 0);
    } else {
        ctx->ret = AsnPerGetInt64Uc(ctx->stream, &i64, ctx->aligned);
    }
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeEnumDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    ctx->ret = AsnPerGetEnum(ctx->stream, &v, (uint32_t)desc->lb, desc->info.venum.maxRoot, ctx->aligned, EXT(desc));
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeBitStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    /* A non-zero info.vstr.width selects the integer form, whose size is lb bits. */
    if (desc->info.vstr.width)
        ctx->ret = AsnPerGetBitStrInt(ctx->stream, &v, (uint8_t)desc->lb, ctx->aligned, EXT(desc));
    else
        ctx->ret = AsnPerGetBitStrArrDummy(ctx->stream, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, EXT(desc));
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeOctStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t v;
    /* Here the integer form's size comes from ub rather than lb. */
    if (desc->info.vstr.width)
        ctx->ret = AsnPerGetOctStrInt(ctx->stream, &v, (uint8_t)desc->ub, ctx->aligned, EXT(desc));
    else
        ctx->ret = AsnPerGetOctStrArrDummy(ctx->stream, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, EXT(desc));
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeListDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)value;
    uint32_t count;
    /* The count is a constrained number only under a full constraint with ub <= 65535. A fixed
       size (lb == ub) reads no bits. Any other case reads a general length. */
    if ((desc->attrs & ASN1C_ATTR_CONSTR_FULL) && desc->ub <= 65535) {
        if (desc->lb != desc->ub)
            ctx->ret = asn_get_int(ctx->stream, &count, (uint32_t)desc->lb, (uint32_t)desc->ub, ctx->aligned, 0);
        else
            count = (uint32_t)desc->lb, ctx->ret = 0;
    } else {
        ctx->ret = AsnPerGetGeneralLength(ctx->stream, ctx->aligned, &count);
    }
    if (ctx->ret) {
        /* Failures are dumped against g_dummyDumped rather than the caller's value. */
        AsnPerCoreDump(desc, &g_dummyDumped, ctx);
        return;
    }
    /* Without an item descriptor, nothing past the count is read. */
    if (desc->memberCount == 0) return;
    /* The item count is capped at 65535. Each item gets its own scratch space, and the first
       failure stops the loop. */
    if (count > 65535) count = 65535;
    const AsnDescriptor *item = desc->members.cm[0].desc;
    for (uint32_t i = 0; i < count; i++) {
        dec_discarded(item, ctx);
        if (ctx->ret) return;
    }
}

void AsnPerDecodeSequenceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)value;
    AsnBitStream *s = ctx->stream;
    /* For an extensible SEQUENCE, the extension bit comes before the presence bits. */
    uint32_t e = (desc->attrs & ASN1C_ATTR_EXT) ? asn_get_flag(s) : 0;
    uint32_t P = s->bitPos, n;
    if (!asn_fits(s, P, desc->info.vstru.preambleBits)) {
        asn_fail(desc, &g_dummyDumped, ctx, ASN_ERR_BUF_END);
        return;
    }
    /* The presence bits are skipped as a block. P then walks them one by one for each OPTIONAL
       root member, in member order. */
    s->bitPos += desc->info.vstru.preambleBits;
    /* An extNum larger than memberCount is treated as 0. Root members are the first memberCount -
       ext. */
    uint32_t ext = desc->extNum <= desc->memberCount ? desc->extNum : 0;
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount - ext; i++) {
        const AsnCmMemberDesc *m = &desc->members.cm[i];
        if ((m->attrs & ASN_MEM_OPTIONAL) && !asn_peek_flag(s, P++)) continue;
        dec_discarded(m->desc, ctx);
        if (ctx->ret) return;
    }
    if (!e) return;
    /* The encoded count n means n + 1 extension flags. For example, n = 2 gives flags at P, P+1
       and P+2. */
    ctx->ret = AsnPerGetNormalSmallInt(s, &n, ctx->aligned);
    if (!ctx->ret && !asn_fits(s, s->bitPos, n + 1u)) ctx->ret = ASN_ERR_BUF_END;
    if (ctx->ret) {
        AsnPerCoreDump(desc, &g_dummyDumped, ctx);
        return;
    }
    P = s->bitPos;
    s->bitPos += n + 1u;
    for (uint32_t k = 0; k <= n; k++) {
        /* Each flagged extension is an open type, skipped by its length. */
        if (!asn_peek_flag(s, P + k)) continue;
        uint32_t len;
        ctx->ret = AsnPerGetOtLength(s, ctx->aligned, &len);
        if (ctx->ret) {
            AsnPerCoreDump(desc, &g_dummyDumped, ctx);
            return;
        }
        AsnPerSkipBytes(s, s->bitPos, len, ctx->aligned);
    }
}

void AsnPerDecodeCmChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)value;
    uint8_t index = 0;
    uint32_t root = desc->info.vchoice.rootCount, len;
    ctx->ret = AsnPerGetChoice(ctx->stream, &index, 1, root, ctx->aligned, EXT(desc));
    if (!ctx->ret && index == 0) ctx->ret = ASN_ERR_DEC_RANGE;
    if (ctx->ret) {
        AsnPerCoreDump(desc, &g_dummyDumped, ctx);
        return;
    }
    /* An index beyond the root or beyond the member table is treated as an extension and skipped
       by its open-type length. */
    if (index <= root && index <= desc->memberCount) {
        dec_discarded(desc->members.cm[index - 1u].desc, ctx);
        return;
    }
    ctx->ret = AsnPerGetOtLength(ctx->stream, ctx->aligned, &len);
    if (ctx->ret) {
        AsnPerCoreDump(desc, &g_dummyDumped, ctx);
        return;
    }
    AsnPerSkipBytes(ctx->stream, ctx->stream->bitPos, len, ctx->aligned);
}

/* The whole open type is skipped without looking at its contents. */
void AsnPerDecodeOtChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t len;
    ctx->ret = AsnPerGetOtLength(ctx->stream, ctx->aligned, &len);
    if (ctx->ret) {
        AsnPerCoreDump(desc, value, ctx);
        return;
    }
    AsnPerSkipBytes(ctx->stream, ctx->stream->bitPos, len, ctx->aligned);
}
