/*
 * Traps, access points and watch points. Trap records live on the shared
 * descriptor tables for the life of the process; a context sees the traps
 * whose identifiers it registered in its own table, with its own argument.
 * Installing is serialised by the module semaphore; the wrappers run
 * without it.
 */
#include "asn_ber_dec.h"
#include "safe_mem.h"
#include "trap_internal.h"

CodecTrapModule g_codecTrapModule;

uint32_t CodecTrapInit(void)
{
    if (g_codecTrapModule.initialised) return 0;
    uint32_t handle = 0, r = AsnSmCreate(&handle);
    if (r) return r;
    g_codecTrapModule.semaphore = handle;
    g_codecTrapModule.initialised = 1;
    return 0;
}

/* ---- wrappers ------------------------------------------------------------ */

static uint32_t start_of(const AsnCtx *ctx)
{
    return ctx->stream ? ctx->stream->bitPos : 0;
}

/* Calls the slots' callbacks (encoders or decoders) that this context registered. */
static void fire(const CodecTrap *t, const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t start, int dec)
{
    for (uint32_t i = 0; i < CODEC_TRAP_SLOTS; i++) {
        const CodecTrapSlot *s = &t->slots[i];
        CodecTrapCallback cb = dec ? s->decCb : s->encCb;
        if (cb == NULL || s->id >= ctx->trapCount || ctx->traps[s->id] == NULL) continue;
        cb(desc, value, ctx, start, ctx->traps[s->id]->arg);
    }
}

static void trap_encode(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    const CodecTrap *t = desc->trap;
    if (t == NULL) return;
    fire(t, desc, value, ctx, start_of(ctx), 0);
    t->origEnc(desc, value, ctx);
}

static void trap_decode(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    const CodecTrap *t = desc->trap;
    if (t == NULL) return;
    uint32_t start = start_of(ctx);
    t->origDec(desc, value, ctx);
    if (ctx->ret == 0) fire(t, desc, value, ctx, start, 1);
}

/* ---- installing ---------------------------------------------------------- */

/* Fills slot `slot` of the record; a used slot takes only the same callbacks. */
static uint32_t fill_slot(CodecTrap *t, const CodecTrapSpec *spec, uint8_t slot, uint32_t *id)
{
    CodecTrapSlot *s = &t->slots[slot];
    if (s->id != CODEC_TRAP_FREE_SLOT) {
        if (s->encCb != spec->encCb || s->decCb != spec->decCb) return ASN_ERR_PARAM;
        *id = s->id;
        return 0;
    }
    s->id = *id = g_codecTrapModule.nextTrapId++;
    s->specHigh = (uint32_t)(spec->word0 >> 32);
    s->encCb = spec->encCb;
    s->decCb = spec->decCb;
    s->arg = spec->arg;
    return 0;
}

/* Hangs a trap record on the descriptor, or fills a slot of the one it has. */
static uint32_t install(AsnDescriptor *desc, const CodecTrapSpec *spec, uint8_t slot, uint32_t *id)
{
    if (desc->trap != NULL) return fill_slot(desc->trap, spec, slot, id);
    CodecTrap *t = (CodecTrap *)AsnMalloc(sizeof *t);
    if (t == NULL) return ASN_ERR_PARAM;
    if (asn_fill(t, sizeof *t, 0, sizeof *t)) {
        AsnFree(t);
        return ASN_ERR_PARAM;
    }
    for (uint32_t i = 0; i < CODEC_TRAP_SLOTS; i++) t->slots[i].id = CODEC_TRAP_FREE_SLOT;
    fill_slot(t, spec, slot, id);
    t->origEnc = desc->enc;
    t->origDec = desc->dec;
    desc->trap = t;
    desc->enc = trap_encode;
    desc->dec = trap_decode;
    return 0;
}

/* Makes room for entry `id` in the context's table, in blocks of 64
 * entries; a failure leaves the table as it was. */
static int grow_table(AsnCtx *ctx, uint32_t id)
{
    if (id < ctx->trapCount) return 0;
    uint64_t blocks = (uint64_t)(id - ctx->trapCount) / CODEC_TRAP_TABLE_BLOCK + 1u;
    uint64_t count = ctx->trapCount + blocks * CODEC_TRAP_TABLE_BLOCK;
    if (count > 0xFFFFFFFFu) return -1;
    size_t bytes = (size_t)count * sizeof(CodecTrapRef *), old = (size_t)ctx->trapCount * sizeof(CodecTrapRef *);
    CodecTrapRef **table = (CodecTrapRef **)AsnMalloc(bytes);
    if (table == NULL) return -1;
    if ((old && asn_copy(table, bytes, ctx->traps, old)) || asn_fill((uint8_t *)table + old, bytes - old, 0, bytes - old)) {
        AsnFree(table);
        return -1;
    }
    AsnFree(ctx->traps);
    ctx->traps = table;
    ctx->trapCount = (uint32_t)count;
    return 0;
}

/* Registers the identifier in the context; silent on failure (the trap then
 * never fires there). An entry already there is kept. */
static void register_trap(AsnCtx *ctx, const AsnDescriptor *desc, uint32_t id, void *arg)
{
    if (grow_table(ctx, id) || ctx->traps[id] != NULL) return;
    CodecTrapRef *ref = (CodecTrapRef *)AsnMalloc(sizeof *ref);
    if (ref == NULL) return;
    ref->desc = desc;
    ref->arg = arg;
    ctx->traps[id] = ref;
}

static int bad_args(const AsnCtx *ctx, const void *desc, const CodecTrapSpec *spec, uint8_t slot)
{
    return ctx == NULL || desc == NULL || spec == NULL || slot >= CODEC_TRAP_SLOTS || !g_codecTrapModule.initialised;
}

/* Installs and registers; the caller holds the semaphore. */
static uint32_t trap_locked(AsnCtx *ctx, AsnDescriptor *desc, const CodecTrapSpec *spec, uint8_t slot)
{
    uint32_t id;
    uint32_t r = install(desc, spec, slot, &id);
    if (!r) register_trap(ctx, desc, id, spec->arg);
    return r;
}

uint32_t CodecTrapType(AsnCtx *ctx, AsnDescriptor *desc, const CodecTrapSpec *spec, uint8_t slot)
{
    if (bad_args(ctx, desc, spec, slot)) return ASN_ERR_FAIL;
    AsnSmP(g_codecTrapModule.semaphore);
    uint32_t r = trap_locked(ctx, desc, spec, slot);
    AsnSmV(g_codecTrapModule.semaphore);
    return r;
}

/* ---- member traps -------------------------------------------------------- */

AsnTypeRoutine asn_trap_routine(const AsnDescriptor *d)
{
    return d->trap != NULL && d->dec == trap_decode ? d->trap->origDec : d->dec;
}

/*
 * The member descriptor pointer of the first member at `offset`, or NULL. BER
 * parents hold AsnBerMemberDesc records; other parents AsnOtMemberDesc
 * records when they have ASN1C_ATTR_HAS_PDU, else AsnCmMemberDesc records.
 */
static AsnDescriptor **member_at(AsnDescriptor *parent, uint64_t offset)
{
    AsnTypeRoutine dec = asn_trap_routine(parent);
    for (uint32_t i = 0; i < parent->memberCount; i++) {
        if (dec == AsnBerDecodeSequence || dec == AsnBerDecodeList || dec == AsnBerDecodeChoice) {
            if (parent->members.ber[i].offset == offset) return &parent->members.ber[i].desc;
        } else if (parent->attrs & ASN1C_ATTR_HAS_PDU) {
            if (parent->members.ot[i].offset == offset) return &parent->members.ot[i].desc;
        } else if (parent->members.cm[i].offset == offset) {
            return &parent->members.cm[i].desc;
        }
    }
    return NULL;
}

/*
 * The member is pointed at a private copy of its descriptor, which carries
 * the trap; a copy takes over the trap record of the descriptor it copies. A
 * member already pointing at such a copy is trapped in place rather than
 * copied again, so that repeated installs do not pile up copies.
 */
uint32_t CodecTrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, const CodecTrapSpec *spec,
                         uint8_t slot)
{
    if (bad_args(ctx, parent, spec, slot)) return ASN_ERR_FAIL;
    AsnDescriptor *copy = (AsnDescriptor *)AsnMalloc(sizeof *copy);
    if (copy == NULL) return ASN_ERR_PARAM;
    AsnSmP(g_codecTrapModule.semaphore);
    uint32_t r = 0;
    AsnDescriptor **member = member_at(parent, memberOffset);
    if (member == NULL) {
        r = ASN_ERR_DECODE;
    } else if ((*member)->trap != NULL && (*member)->trap->origin != NULL) {
        r = trap_locked(ctx, *member, spec, slot);
    } else if (asn_copy(copy, sizeof *copy, *member, sizeof *copy)) {
        r = ASN_ERR_PARAM;
    } else {
        r = trap_locked(ctx, copy, spec, slot);
        if (!r) {
            copy->trap->origin = *member;
            *member = copy;
            copy = NULL;
        }
    }
    AsnSmV(g_codecTrapModule.semaphore);
    AsnFree(copy);
    return r;
}

uint32_t CodecUntrapType(AsnCtx *ctx, AsnDescriptor *desc, uint8_t slot)
{
    (void)ctx, (void)desc, (void)slot;
    return 0;
}

uint32_t CodecUntrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, uint8_t slot)
{
    (void)ctx, (void)parent, (void)memberOffset, (void)slot;
    return 0;
}

void CodecTrapGetOriginRule(const AsnDescriptor *desc)
{
    (void)desc;
}

/* ---- access points and watch points -------------------------------------- */

static void access_point(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t start, void *arg)
{
    (void)desc, (void)ctx, (void)start;
    *(void **)arg = value;
}

static void watch_point(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t start, void *arg)
{
    (void)desc, (void)value;
    if (ctx->wpCache != NULL) ctx->wpCache[(uintptr_t)arg & 0xFFu] = (uint16_t)start;
}

uint32_t CodecCreateAccessPoint(AsnCtx *ctx, const CodecAccessPoint *points, uint16_t count)
{
    if (ctx == NULL || points == NULL) return ASN_ERR_FAIL;
    for (uint32_t i = 0; i < count; i++) {
        if (points[i].desc == NULL) continue;
        CodecTrapSpec spec = { 0, NULL, access_point, (void *)points[i].variable };
        (void)CodecTrapType(ctx, points[i].desc, &spec, 1);
    }
    return 0;
}

uint32_t CodecCreateWatchPoint(AsnCtx *ctx, const CodecWatchPoint *points, uint16_t count)
{
    if (ctx == NULL || points == NULL) return ASN_ERR_FAIL;
    for (uint32_t i = 0; i < count; i++) {
        if (points[i].parent == NULL) continue;
        CodecTrapSpec spec = { 0, NULL, watch_point, (void *)(uintptr_t)points[i].index };
        (void)CodecTrapMember(ctx, points[i].parent, points[i].memberOffset, &spec, 2);
    }
    return 0;
}

void CodecPushWpCache(AsnCtx *ctx, uint16_t **array)
{
    if (ctx != NULL) ctx->wpCache = array != NULL ? *array : NULL;
}

uint16_t *CodecPopWpCache(AsnCtx *ctx)
{
    if (ctx == NULL) return NULL;
    uint16_t *a = ctx->wpCache;
    ctx->wpCache = NULL;
    return a;
}

void asn_trap_release(AsnCtx *ctx)
{
    for (uint32_t i = 0; i < ctx->trapCount; i++) AsnFree(ctx->traps[i]);
    AsnFree(ctx->traps);
    ctx->traps = NULL;
    ctx->trapCount = 0;
}
