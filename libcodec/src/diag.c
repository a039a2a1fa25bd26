/* IE diagnosis: verdict levels, findings and the ignore list. */
#include "asn_codec_types.h"
#include "safe_mem.h"

/* Levels only rise during a call, so the verdict is the most severe level seen since begin_call or
   begin_any last set it to 0. */
static void raise_level(AsnCtx *ctx, uint8_t level)
{
    if (ctx->diag.level < level) ctx->diag.level = level;
}

/* Stores at most one finding per IE id. A later finding for an id already in the table is dropped,
   so the first criticality and missing flag stay. */
static void record(AsnCtx *ctx, uint16_t ieId, uint8_t criticality, uint8_t missing)
{
    AsnDiagInfo *d = &ctx->diag;
    /* Once ASN_DIAG_MAX_IES findings are stored, further ones are not kept but lift the level to
       at least 5, so the overflow still shows in the verdict. */
    if (d->ieCount >= ASN_DIAG_MAX_IES) {
        raise_level(ctx, 5);
        return;
    }
    /* A context without a findings table, such as the zeroed one of a light call, still gets its
       level raised but keeps no findings. */
    if (d->ies == NULL) return;
    for (uint32_t i = 0; i < d->ieCount; i++)
        if (d->ies[i].ieId == ieId) return;
    AsnIeRecord *r = &d->ies[d->ieCount++];
    r->ieId = ieId;
    r->criticality = criticality;
    r->missing = missing;
    /* Marks where the stream stood when the finding was made, or 0 when the context has no stream. */
    r->bitPos = ctx->stream ? ctx->stream->bitPos : 0;
}

/* A match needs the current protocol and IE id and either the current message index or the
   wildcard 0xFFFF. Entries past CODEC_IGNORE_IE_MAX are never read, whatever count says. */
static int ignored(const AsnCtx *ctx, uint16_t ieId)
{
    const CodecIgnoreIeList *l = ctx->ignoreIe;
    if (l == NULL) return 0;
    for (uint32_t i = 0; i < l->count && i < CODEC_IGNORE_IE_MAX; i++) {
        const CodecIgnoreIe *e = &l->entries[i];
        if (e->protocolId == ctx->protocolId && e->ieId == ieId &&
            (e->msgIndex == ctx->msgIndex || e->msgIndex == 0xFFFF))
            return 1;
    }
    return 0;
}

static void classify(AsnCtx *ctx, uint16_t ieId, uint8_t c, int failed)
{
    uint8_t level, recorded;
    /* Example: c 0 not ignored gives level 9, recorded 0. c 0 ignored or c 1 gives level 2,
       recorded 1. c 2 gives level 3, recorded 2. Any other c gives level 10, recorded 2. */
    if (c == 0 && !ignored(ctx, ieId)) level = 9, recorded = 0;
    else if (c == 0 || c == 1) level = 2, recorded = 1;
    else if (c == 2) level = 3, recorded = 2;
    else level = 10, recorded = 2;
    /* A failed IE forces level 10 but keeps the recorded criticality chosen above. */
    if (failed) level = 10;
    raise_level(ctx, level);
    record(ctx, ieId, recorded, 0);
}

void AsnCheckUnknownPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality)
{
    classify(ctx, ieId, criticality, 0);
}

void AsnPduErrRecord(AsnCtx *ctx, uint16_t ieId, uint8_t criticality, uint8_t failed)
{
    classify(ctx, ieId, criticality, failed != 0);
}

void AsnCheckRepeatPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality)
{
    /* Unlike classify, a repeated IE always gives level 7 and records its criticality unchanged. */
    raise_level(ctx, 7);
    record(ctx, ieId, criticality, 0);
}

void AsnCheckMissPdu(AsnCtx *ctx, uint64_t presentMask, const AsnDescriptor *container)
{
    /* Bit i of presentMask tells whether member i is present. Members from index 64 have no bit
       and count as absent, and the uint8_t index stops the walk at 255 members. */
    for (uint8_t i = 0; i < container->memberCount && i < 255; i++) {
        const AsnOtMemberDesc *m = &container->members.ot[i];
        int present = i < 64 && ((presentMask >> i) & 1u);
        if (!m->mandatory || present) continue;
        /* Absent mandatory members map criticality 0 to level 8, 2 to 6 and 1 to 4. Other values
           are recorded without raising the level. */
        if (m->critic == 0) raise_level(ctx, 8);
        else if (m->critic == 2) raise_level(ctx, 6);
        else if (m->critic == 1) raise_level(ctx, 4);
        record(ctx, m->ieId, m->critic, 1);
    }
}

void AsnDiagnoseResult(uint8_t procCode, uint8_t msgType, uint8_t criticality, uint16_t ieExtra,
                       AsnCtx *ctx)
{
    AsnDiagInfo *d = &ctx->diag;
    /* A coding error already in ret forces level 10 and keeps that error. Otherwise a nonzero
       level becomes ASN_ERR_DEC_RANGE at 10 and ASN_ERR_FAIL below it. Level 0 leaves the header
       fields untouched. */
    if (ctx->ret != 0) {
        d->level = 10;
    } else if (d->level != 0) {
        ctx->ret = d->level == 10 ? ASN_ERR_DEC_RANGE : ASN_ERR_FAIL;
    } else {
        return;
    }
    d->procCode = procCode;
    d->msgType = msgType;
    d->criticality = criticality;
    d->ieExtra = ieExtra;
}

uint32_t CodecPerDiagnoseLast(AsnCtx *ctx, uint16_t protocol, uint16_t lastMsgIndex,
                              uint32_t *size, AsnBitStream *stream, CodecDiagResult *out)
{
    if (out) {
        out->level = 0;
        out->msgIndex = 0;
        out->buffer = NULL;
    }
    /* out is reset before this check, so a caller always sees level 0 and no buffer when 0 is
       returned. */
    if (stream == NULL || protocol >= CODEC_MAX_PROTOCOLS || ctx == NULL || out == NULL) return 0;
    CodecProtocol *p = &ctx->protocols[protocol];
    if (p->msgCount == 0 || p->msgs == NULL) {
        stream->size = 0;
        return 0;
    }
    uint8_t level = ctx->diag.level;
    out->level = level;
    out->msgIndex = p->diagMsgIndex;
    /* No message is built without a builder, when the last message was the diagnosis message
       itself, at level 2 or lower, or for a bad diagnosis index. */
    if (p->buildDiag == NULL || p->diagMsgIndex == lastMsgIndex || level <= 2 ||
        p->diagMsgIndex >= p->msgCount || p->msgs[p->diagMsgIndex].desc == NULL) {
        stream->size = 0;
        return 0;
    }
    const AsnDescriptor *dd = p->msgs[p->diagMsgIndex].desc;
    /* csize is wider than 32 bits, and a size that does not fit the pool's uint32_t is refused. */
    if (dd->csize > 0xFFFFFFFFu) {
        stream->size = 0;
        return 0;
    }
    uint32_t csize = (uint32_t)dd->csize;
    void *buf = AsnAllocBuffer(ctx->pool, csize);
    if (buf == NULL) {
        stream->size = 0;
        return 0;
    }
    (void)asn_fill(buf, csize, 0, csize);
    /* The builder must run before the encode, because CodecPerEncode's begin_call resets
       ctx->diag.level and ieCount. */
    p->buildDiag(&ctx->diag, buf);
    /* On failure the buffer goes back to the pool. On success the caller owns it through
       out->buffer. */
    if (CodecPerEncode(ctx, protocol, p->diagMsgIndex, buf, csize, stream) != 0) {
        AsnFreeBuffer(ctx->pool, buf);
        stream->size = 0;
        return 0;
    }
    out->buffer = buf;
    if (size) *size = csize;
    /* The level was saved before the encode reset it. */
    return level;
}

void CodecSetOptionIgnoreIeSingle(CodecIgnoreIeList **list, int32_t option,
                                  const CodecIgnoreIe *entry)
{
    /* Option 1 appends and option 2 removes. The list is created on first use and freed whenever
       it ends up empty, even after another option value. */
    if (list == NULL || entry == NULL) return;
    if (*list == NULL) {
        CodecIgnoreIeList *l = (CodecIgnoreIeList *)AsnBootMalloc(sizeof *l);
        if (l == NULL) return;
        if (asn_fill(l, sizeof *l, 0, sizeof *l)) {
            AsnBootFree(l);
            return;
        }
        *list = l;
    }
    CodecIgnoreIeList *l = *list;
    if (option == 1) {
        /* A full list drops the new entry without notice. */
        if (l->count < CODEC_IGNORE_IE_MAX) l->entries[l->count++] = *entry;
    } else if (option == 2) {
        /* Compacts in place with w trailing i. Every entry with the same message index, IE and
           protocol is removed, so duplicates go together. 0xFFFF matches only a 0xFFFF entry here. */
        uint32_t w = 0;
        for (uint32_t i = 0; i < l->count && i < CODEC_IGNORE_IE_MAX; i++) {
            const CodecIgnoreIe *e = &l->entries[i];
            if (e->msgIndex == entry->msgIndex && e->ieId == entry->ieId &&
                e->protocolId == entry->protocolId)
                continue;
            l->entries[w++] = *e;
        }
        l->count = (uint8_t)w;
    }
    if (l->count == 0) {
        AsnBootFree(l);
        *list = NULL;
    }
}
