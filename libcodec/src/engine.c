/* The codec engine: contexts, whole-message calls, the envelope, light and any calls. */
#include "per_internal.h"
#include "per_opentype.h"
#include "safe_mem.h"
#include "trap_internal.h"

/* These fourteen classes are passed to AsnCreateBufferPool when the caller gives none. Their first
   values double from 64 to 524288. */
static const CodecPoolClass kDefaultClasses[14] = {
    { 64, 100 }, { 128, 200 }, { 256, 500 }, { 512, 100 }, { 1024, 50 }, { 2048, 50 },
    { 4096, 50 }, { 8192, 20 }, { 16384, 20 }, { 32768, 14 }, { 65536, 12 },
    { 131072, 5 }, { 262144, 2 }, { 524288, 1 },
};

/* The context owns a zeroed protocol table indexed by protocolId, the findings table and a buffer
   pool. Any failure frees what was made and returns NULL. */
AsnCtx *CodecCreate(const CodecCreateParam *param)
{
    if (param == NULL || param->protocols == NULL) return NULL;
    AsnCtx *ctx = (AsnCtx *)AsnBootMalloc(sizeof(AsnCtx));
    size_t tableSize = sizeof(CodecProtocol) * CODEC_MAX_PROTOCOLS;
    CodecProtocol *table = (CodecProtocol *)AsnBootMalloc(tableSize);
    if (ctx == NULL || table == NULL) goto fail_table;
    if (asn_fill(ctx, sizeof *ctx, 0, sizeof *ctx) || asn_fill(table, tableSize, 0, tableSize))
        goto fail_table;
    /* An empty circular list is a head that points to itself. CodecPerFreeDecode drains it back to
       this state. */
    ctx->overflowList.next = ctx->overflowList.prev = &ctx->overflowList;
    ctx->protocols = table;
    for (uint32_t i = 0; i < param->protocolCount; i++) {
        const CodecProtocol *p = &param->protocols[i];
        /* Entries with an out-of-range id are skipped. A later entry with the same id overwrites
           the earlier slot. */
        if (p->protocolId >= CODEC_MAX_PROTOCOLS) continue;
        CodecProtocol *slot = &table[p->protocolId];
        if (asn_copy(slot, sizeof *slot, p, sizeof *p)) goto fail_table;
        /* Every copied slot starts with the pool allocator. CodecRegAllocator can replace it
           afterwards. */
        slot->alloc = AsnAllocBuffer;
        slot->free = AsnFreeBuffer;
    }
    ctx->diag.ies = (AsnIeRecord *)AsnBootMalloc(sizeof(AsnIeRecord) * ASN_DIAG_MAX_IES);
    if (ctx->diag.ies == NULL) goto fail_table;
    /* A count of 0 or a NULL class array both select the defaults. */
    if (param->poolClassCount == 0 || param->poolClasses == NULL)
        ctx->pool = AsnCreateBufferPool(kDefaultClasses, 14);
    else
        ctx->pool = AsnCreateBufferPool(param->poolClasses, param->poolClassCount);
    if (ctx->pool == NULL) {
        AsnBootFree(ctx->diag.ies);
        goto fail_table;
    }
    return ctx;
/* A nonzero result from asn_fill or asn_copy also leads here. */
fail_table:
    if (table) AsnBootFree(table);
    if (ctx) AsnBootFree(ctx);
    return NULL;
}

void CodecDestroy(AsnCtx *ctx)
{
    if (ctx == NULL) return;
    /* The trap state is released before the context memory that holds it is freed. */
    AsnBootFree(ctx->protocols);
    AsnBootFree(ctx->diag.ies);
    AsnDestroyBufferPool(ctx->pool);
    if (ctx->ignoreIe) AsnBootFree(ctx->ignoreIe);
    asn_trap_release(ctx);
    AsnBootFree(ctx);
}

void CodecMakeProcedure(AsnCtx *ctx, const void *procedure16)
{
    if (ctx == NULL || procedure16 == NULL) return;
    (void)asn_copy(ctx->procedure, sizeof ctx->procedure, procedure16, 16);
}

void CodecRegAllocator(AsnCtx *ctx, uint16_t protocol, CodecAllocFn alloc, CodecFreeFn free)
{
    /* Alloc and free are set together, so a slot never mixes one caller routine with one pool
       routine. They serve CodecPerDecode and CodecPerFreeDecode. */
    if (ctx == NULL || protocol >= CODEC_MAX_PROTOCOLS || alloc == NULL || free == NULL) return;
    ctx->protocols[protocol].alloc = alloc;
    ctx->protocols[protocol].free = free;
}

void CodecSetOption(AsnCtx *ctx, int32_t option, uint32_t reserved, const void *arg)
{
    /* Option 0 replaces the list with a copy of arg, keeping at most CODEC_IGNORE_IE_MAX entries;
       NULL or an empty list clears it. Options 1 and 2 edit single entries. Other options do
       nothing. */
    if (reserved != 0 || ctx == NULL) return;
    if (option == 0) {
        const CodecIgnoreIeList *src = (const CodecIgnoreIeList *)arg;
        if (ctx->ignoreIe) AsnBootFree(ctx->ignoreIe);
        ctx->ignoreIe = NULL;
        if (src == NULL || src->count == 0) return;
        CodecIgnoreIeList *l = (CodecIgnoreIeList *)AsnBootMalloc(sizeof *l);
        if (l == NULL) return;
        uint32_t n = src->count > CODEC_IGNORE_IE_MAX ? CODEC_IGNORE_IE_MAX : src->count;
        l->count = (uint8_t)n;
        if (asn_copy(l->entries, sizeof l->entries, src->entries, n * sizeof(CodecIgnoreIe))) {
            AsnBootFree(l);
            return;
        }
        ctx->ignoreIe = l;
    } else if (option == 1 || option == 2) {
        CodecSetOptionIgnoreIeSingle(&ctx->ignoreIe, option, (const CodecIgnoreIe *)arg);
    }
}

/* Each encode or decode rewinds the stream to bit 0 and clears the findings, so the previous
   call's diagnosis is gone once the next call starts. */
static void begin_call(AsnCtx *ctx, const CodecProtocol *p, AsnBitStream *stream)
{
    ctx->stream = stream;
    ctx->ret = 0;
    ctx->aligned = p->aligned == 1 ? 1 : 0;
    ctx->protocolId = p->protocolId;
    stream->bitPos = 0;
    ctx->diag.level = 0;
    ctx->diag.ieCount = 0;
}

static int uses_envelope(const CodecProtocol *p)
{
    /* Aligned protocols with an id below 10 wrap each message in a header of choice index,
       procedure code and criticality, with the message following as an open type. */
    return p->aligned == 1 && p->protocolId < 10;
}

/* Pads the last octet with zero bits and rounds the position up. */
static void finish_octet(AsnBitStream *s)
{
    /* Example: bitPos 13 gets 3 zero bits, moves to 16, and size becomes 2. */
    if (s->bitPos & 7u) {
        asn_put_bits(s, s->bitPos, 8u - (s->bitPos & 7u), 0);
        s->bitPos = asn_align_up(s->bitPos);
    }
    s->size = s->bitPos / 8u;
}

uint32_t CodecPerEncode(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex, const void *value,
                        uint32_t size, AsnBitStream *stream)
{
    if (ctx == NULL || protocol >= CODEC_MAX_PROTOCOLS || value == NULL || stream == NULL)
        return ASN_ERR_PARAM;
    CodecProtocol *p = &ctx->protocols[protocol];
    if (p->msgCount == 0 || p->msgs == NULL) return ASN_ERR_UNSUPPORTED;
    if (msgIndex >= p->msgCount) return ASN_ERR_INDEX;
    begin_call(ctx, p, stream);
    ctx->msgIndex = msgIndex;
    const CodecMsgEntry *m = &p->msgs[msgIndex];
    AsnDescriptor *desc = m->desc;
    /* The caller's size must cover the descriptor's csize. */
    if (desc == NULL || desc->csize > size) return ASN_ERR_INDEX;
    void *v = (void *)(uintptr_t)value;
    /* The hook sees direction 0 before any bit is written, and ASN_ERR_DROPPED ends the call with
       the stream empty of output. */
    if (p->hook && p->hook(p->protocolId, msgIndex, v, size, 0) == ASN_ERR_DROPPED)
        return ASN_ERR_DROPPED;
    if (!uses_envelope(p)) {
        desc->enc(desc, v, ctx);
        if (ctx->ret) {
            /* Only aligned protocols dump the value on failure. */
            if (p->aligned == 1) AsnPerCoreDump(desc, v, ctx);
            return ctx->ret;
        }
        finish_octet(stream);
        return 0;
    }
    /* msgType goes out as choice index msgType + 1. The decoder subtracts 1 and rejects index 0. */
    uint32_t r = AsnPerPutChoice(stream, stream->bitPos, &stream->bitPos, m->msgType + 1u, 1, 3, 1, 1);
    if (!r) r = asn_put_int(stream, stream->bitPos, &stream->bitPos, m->procCode, 0, 255, 1, 0);
    if (!r) r = asn_put_int(stream, stream->bitPos, &stream->bitPos, m->criticality, 0, 2, 1, 0);
    /* A header error is kept in ctx->ret as well as returned. */
    if (r) return ctx->ret = r;
    r = asn_encode_open_type(desc, v, ctx, 0);
    if (r) return r;
    /* This path rounds the size up without writing pad bits, so a partial last octet keeps
       whatever bits it already held. Example: bitPos 13 gives size 2. */
    stream->size = (stream->bitPos + 7u) / 8u;
    return 0;
}

uint32_t CodecPerDecode(AsnCtx *ctx, uint16_t protocol, uint16_t *msgIndex, void **value,
                        uint32_t *size, AsnBitStream *stream)
{
    if (ctx == NULL || protocol >= CODEC_MAX_PROTOCOLS || value == NULL || stream == NULL)
        return ASN_ERR_PARAM;
    CodecProtocol *p = &ctx->protocols[protocol];
    if (p->msgCount == 0 || p->msgs == NULL) return ASN_ERR_UNSUPPORTED;
    begin_call(ctx, p, stream);
    if (!uses_envelope(p)) {
        /* Without the envelope, the caller names the message through *msgIndex. */
        if (msgIndex == NULL || *msgIndex >= p->msgCount || p->msgs[*msgIndex].desc == NULL ||
            p->msgs[*msgIndex].desc->csize > 0xFFFFFFFFu)
            return ctx->ret = ASN_ERR_INDEX;
        ctx->msgIndex = *msgIndex;
        AsnDescriptor *desc = p->msgs[*msgIndex].desc;
        void *buf = p->alloc ? p->alloc(ctx->pool, (uint32_t)desc->csize) : NULL;
        if (buf == NULL) return ctx->ret = ASN_ERR_DECODE;
        /* Not cleared: the decoders write every presence bit, count and
         * choice index, and message values can be hundreds of kilobytes. */
        desc->dec(desc, buf, ctx);
        /* The buffer is handed back even when decoding failed, so the caller must free it with
           CodecPerFreeDecode either way. */
        if (ctx->ret) AsnPerCoreDump(desc, buf, ctx);
        *value = buf;
        if (size) *size = (uint32_t)desc->csize;
        return ctx->ret;
    }
    uint8_t idx = 0;
    uint32_t proc = 0, crit = 0, len;
    uint32_t r = AsnPerGetChoice(stream, &idx, 1, 3, 1, 1);
    if (!r) r = asn_get_int(stream, &proc, 0, 255, 1, 0);
    if (!r) r = asn_get_int(stream, &crit, 0, 2, 1, 0);
    /* Header errors return without a diagnosis and without setting ctx->ret. */
    if (r || idx == 0) return ASN_ERR_DECODE;
    uint8_t msgType = (uint8_t)(idx - 1u);
    r = AsnPerGetOtLength(stream, 1, &len);
    if (r) {
        ctx->ret = r;
        /* The diagnosis uses the received header values, because no table entry is known yet. */
        AsnDiagnoseResult((uint8_t)proc, msgType, (uint8_t)crit, 0, ctx);
        return ASN_ERR_DECODE;
    }
    uint32_t start = stream->bitPos;
    /* Without msgIndexOf the index is 0xFFFF, which the range check below rejects. */
    uint16_t index = p->msgIndexOf ? p->msgIndexOf((uint8_t)proc, msgType) : 0xFFFF;
    if (index >= p->msgCount || p->msgs[index].desc == NULL ||
        p->msgs[index].desc->csize > 0xFFFFFFFFu) {
        ctx->ret = ASN_ERR_DECODE;
        AsnDiagnoseResult((uint8_t)proc, msgType, (uint8_t)crit, 0, ctx);
        return ASN_ERR_DECODE;
    }
    const CodecMsgEntry *m = &p->msgs[index];
    AsnDescriptor *desc = m->desc;
    uint32_t csize = (uint32_t)desc->csize;
    void *buf = p->alloc ? p->alloc(ctx->pool, csize) : NULL;
    if (buf == NULL) {
        ctx->ret = ASN_ERR_DECODE;
        /* From here on the diagnosis uses the table entry's header, not the received one. */
        AsnDiagnoseResult(m->procCode, m->msgType, m->criticality, 0, ctx);
        return ASN_ERR_DECODE;
    }
    ctx->msgIndex = index;
    /* start is taken after the length, so with len 4 from start 100 the message may end at bit 132
       at most. */
    desc->dec(desc, buf, ctx);
    /* The message must stay inside its open type. */
    if (ctx->ret == 0 && (uint64_t)stream->bitPos > (uint64_t)start + 8u * (uint64_t)len)
        ctx->ret = ASN_ERR_BUF_END;
    /* The diagnosis runs after the bound check, so an overrun becomes level 10 and keeps
       ASN_ERR_BUF_END. */
    AsnDiagnoseResult(m->procCode, m->msgType, m->criticality, 0, ctx);
    /* The hook sees direction 1 after decoding. A dropped buffer is freed here, and *value and
       *msgIndex are left untouched. */
    if (p->hook && p->hook(p->protocolId, index, buf, csize, 1) == ASN_ERR_DROPPED) {
        if (p->free) p->free(ctx->pool, buf);
        return ASN_ERR_DROPPED;
    }
    *value = buf;
    if (size) *size = csize;
    if (msgIndex) *msgIndex = index;
    /* The result can be ASN_ERR_FAIL or ASN_ERR_DEC_RANGE from the diagnosis, with the buffer
       still returned. */
    return ctx->ret;
}

/* A light call: aligned PER with a zeroed context of its own, from the
 * stream's start. Returns the routine's result (dumped on failure). */
static uint32_t run_light(const AsnDescriptor *desc, void *value, AsnBitStream *stream, AsnTypeRoutine routine)
{
    /* The local context has no pool, protocol table, ignore list or findings table, so diagnosis
       levels still rise but nothing is recorded. */
    AsnCtx ctx;
    (void)asn_fill(&ctx, sizeof ctx, 0, sizeof ctx);
    ctx.stream = stream;
    ctx.aligned = 1;
    ctx.overflowList.next = ctx.overflowList.prev = &ctx.overflowList;
    stream->bitPos = 0;
    routine(desc, value, &ctx);
    if (ctx.ret) AsnPerCoreDump(desc, value, &ctx);
    return ctx.ret;
}

uint32_t CodecPerEncodeLight(const AsnDescriptor *desc, const void *value, uint32_t size,
                             AsnBitStream *stream)
{
    /* size is only checked against csize. */
    if (desc == NULL || value == NULL || stream == NULL || desc->csize > size) return ASN_ERR_PARAM;
    uint32_t r = run_light(desc, (void *)(uintptr_t)value, stream, desc->enc);
    if (r) return r;
    stream->size = (stream->bitPos + 7u) / 8u;
    return 0;
}

uint32_t CodecPerDecodeLight(const AsnDescriptor *desc, void *value, uint32_t *size,
                             AsnBitStream *stream)
{
    /* *size holds the capacity on entry and csize on success. */
    if (desc == NULL || size == NULL || value == NULL || stream == NULL || *size < desc->csize)
        return ASN_ERR_PARAM;
    uint32_t r = run_light(desc, value, stream, desc->dec);
    if (r) return r;
    *size = (uint32_t)desc->csize;
    return 0;
}

static void begin_any(AsnCtx *ctx, AsnBitStream *stream)
{
    ctx->stream = stream;
    ctx->ret = 0;
    ctx->aligned = 0;
    /* Unlike begin_call, the stream position is not rewound, so these calls carry on from the
       caller's bitPos. They always run unaligned, as protocol 1. */
    ctx->protocolId = 1;
    ctx->diag.level = 0;
    ctx->diag.ieCount = 0;
}

uint32_t CodecUperEncodeAny(AsnCtx *ctx, const AsnDescriptor *desc, const void *value,
                            AsnBitStream *stream)
{
    if (ctx == NULL || desc == NULL || value == NULL || stream == NULL) return ASN_ERR_PARAM;
    begin_any(ctx, stream);
    void *v = (void *)(uintptr_t)value;
    desc->enc(desc, v, ctx);
    /* Only the encode side dumps on failure. */
    if (ctx->ret) AsnPerCoreDump(desc, v, ctx);
    return ctx->ret;
}

uint32_t CodecUperDecodeAny(AsnCtx *ctx, const AsnDescriptor *desc, void *value, void *size,
                            AsnBitStream *stream)
{
    if (ctx == NULL || desc == NULL || value == NULL || size == NULL || stream == NULL)
        return ASN_ERR_PARAM;
    begin_any(ctx, stream);
    desc->dec(desc, value, ctx);
    return ctx->ret;
}

void CodecPerFreeDecode(AsnCtx *ctx, uint16_t protocol, void *value)
{
    if (ctx == NULL || value == NULL || protocol >= CODEC_MAX_PROTOCOLS) return;
    CodecProtocol *p = &ctx->protocols[protocol];
    /* The value goes to the protocol's free routine. The overflow buffers are then unlinked from
       the tail and always returned with AsnFreeBuffer, until the head points to itself again. */
    if (p->free) p->free(ctx->pool, value);
    AsnListLink *head = &ctx->overflowList;
    while (head->prev != head) {
        AsnListLink *b = head->prev;
        b->prev->next = head;
        head->prev = b->prev;
        AsnFreeBuffer(ctx->pool, b);
    }
}

CodecMsgEntry *CodecGetMsgInfo(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex)
{
    if (ctx == NULL || protocol >= CODEC_MAX_PROTOCOLS) return NULL;
    CodecProtocol *p = &ctx->protocols[protocol];
    /* The pointer refers into the context's table, so changes through it affect later calls. */
    if (msgIndex >= p->msgCount || p->msgs == NULL) return NULL;
    return &p->msgs[msgIndex];
}
