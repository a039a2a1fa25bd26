/* PER SEQUENCE routines and the protocol-IE container. */
#include "per_call.h"
#include "per_members.h"
#include "per_opentype.h"

/* Passed by the NotExtYet and WithNoUsing encoders. enc_walk then forces the presence bit of any
   member carrying ASN_MEM_NO_USING or ASN_MEM_DEAD_OPT to 0, so that member is never encoded,
   whatever the value holds. */
#define SKIP_NO_USING 1u   /* encoder: not-used and dead members are written absent */
/* Used only by the key decoder. dec_walk then keeps the first octets of the last two decoded
   members in ctx->key and loads the presence bits one at a time. */
#define FOLD_KEY 2u        /* decoder: fold the members' first octets into the key */

/* Writes `bits` zero bits from position p in writes of at most 32, so 70 bits go out as 32, 32 and
   6. The stream's bitPos is not moved, and the first failed write returns ASN_ERR_BUF_FULL. */
static uint32_t put_zero_preamble(AsnBitStream *s, uint32_t p, uint32_t bits)
{
    while (bits) {
        uint32_t n = bits > 32 ? 32 : bits;
        if (asn_put_bits(s, p, n, 0)) return ASN_ERR_BUF_FULL;
        p += n;
        bits -= n;
    }
    return 0;
}

/* Encodes one member at its offset inside the parent value. On failure the error stays in
   ctx->ret, the member is dumped with its own descriptor, and -1 tells the caller to stop. */
ASN_INLINE int enc_member(const AsnCmMemberDesc *m, uint8_t *v, AsnCtx *ctx)
{
    asn_enc_walk_member(m->desc, v + m->offset, ctx);
    if (ctx->ret) {
        AsnPerCoreDump(m->desc, v + m->offset, ctx);
        return -1;
    }
    return 0;
}

/* depth is passed through unchanged, so every member of one walk sees the same depth. */
ASN_INLINE int dec_member(const AsnCmMemberDesc *m, uint8_t *v, AsnCtx *ctx, uint16_t depth)
{
    asn_dec_walk_member(m->desc, v + m->offset, ctx, depth);
    if (ctx->ret) {
        AsnPerCoreDump(m->desc, v + m->offset, ctx);
        return -1;
    }
    return 0;
}

/* Presence bits on their way into the preamble, held back and written
 * together, up to 32 at a time. */
typedef struct {
    uint32_t at;    /* where the held bits go */
    uint32_t held;  /* how many */
    uint32_t bits;  /* the held bits, the first one most significant */
} Preamble;

/* Writes the held bits in one call at pr->at and moves pr->at past them, leaving the stream's
   bitPos alone. With nothing held it does nothing, and a full buffer fails the SEQUENCE. */
static int flush_flags(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, Preamble *pr)
{
    if (pr->held == 0) return 0;
    if (asn_put_bits(ctx->stream, pr->at, pr->held, pr->bits)) {
        asn_fail(desc, v, ctx, ASN_ERR_BUF_FULL);
        return -1;
    }
    pr->at += pr->held;
    pr->held = 0;
    pr->bits = 0;
    return 0;
}

/*
 * Encodes members [0, count) after the preamble of `room` bits at *P, which
 * it fills: the presence bits of the optional members, then zeros. *P ends
 * after the presence bits. The bits the preamble holds are written together;
 * a table with more optional members than preamble bits gets each further
 * bit written before its member, as the walk reaches it.
 */
static int enc_walk(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, uint32_t count, uint32_t *P,
                    unsigned opts, uint32_t room)
{
    /* The caller has already moved the stream past the preamble room, so flags are written back
       into that room while members are encoded at the stream's bitPos after it. */
    Preamble pr = { *P, 0, 0 };
    uint32_t seen = 0;
    uint16_t skip = (opts & SKIP_NO_USING) ? (ASN_MEM_NO_USING | ASN_MEM_DEAD_OPT) : 0;
    for (uint32_t i = 0; i < count; i++) {
        const AsnCmMemberDesc *m = &desc->members.cm[i];
        uint16_t attrs = m->attrs;
        if (attrs & ASN_MEM_OPTIONAL) {
            /* A 0 bit here, whether taken from the value or forced by the skip mask, marks the
               member absent on the wire and also keeps it from being encoded below. */
            uint32_t pres = (uint32_t)asn_member_present(attrs, m->pridx, m->offset, v);
            if (attrs & skip) pres = 0;
            /* Any optional member past the room first flushes what is held, which keeps the bits
               in table order, and then has its own bit written alone at once. */
            if (++seen <= room) {
                pr.bits = (pr.bits << 1) | pres;
                if (++pr.held == 32 && flush_flags(desc, v, ctx, &pr)) return -1;
            } else {
                if (flush_flags(desc, v, ctx, &pr)) return -1;
                pr.bits = pres;
                pr.held = 1;
                if (flush_flags(desc, v, ctx, &pr)) return -1;
            }
            if (!pres) continue;
        }
        if (enc_member(m, v, ctx)) return -1;
    }
    *P = pr.at + pr.held;
    /* *P now names the bit right after the last presence bit, and the dead-member encoders put
       their extension flag there. With room 5 and three optional members, pad is 2, so held bits
       101 become 10100 and go out in one 5-bit write. */
    uint32_t pad = seen < room ? room - seen : 0;
    /* When flags plus padding exceed 32 bits, the flags go out alone and the zeros follow through
       put_zero_preamble. The 64-bit shift covers a pad of exactly 32 with nothing held. */
    if (pr.held + pad <= 32) {
        /* the usual preamble: flags and zeros in one write */
        pr.bits = (uint32_t)((uint64_t)pr.bits << pad);
        pr.held += pad;
        pad = 0;
    }
    if (flush_flags(desc, v, ctx, &pr)) return -1;
    if (pad && put_zero_preamble(ctx->stream, pr.at, pad)) {
        asn_fail(desc, v, ctx, ASN_ERR_BUF_FULL);
        return -1;
    }
    return 0;
}

/* A counted member gets its u16 count set to 0. A bitmap-tracked member (BIT_OPT or NO_USING) gets
   position *r cleared and *r advanced. Any other member is left untouched. *r runs across the
   whole walk, so positions follow table order. */
static void mark_absent(const AsnCmMemberDesc *m, uint8_t *v, uint32_t *r)
{
    if (m->attrs & ASN_MEM_CNT_OPT) {
        asn_write_u16(v + m->offset, 0);
    } else if (m->attrs & (ASN_MEM_BIT_OPT | ASN_MEM_NO_USING)) {
        asn_bitmap_set(v, *r, 0);
        (*r)++;
    }
}

/* Decodes members [0, count) with the preamble at *P. The presence bits are
 * read 57 at a time; bits past the input read as 0, as asn_peek_flag does. */
static int dec_walk(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, uint32_t count, uint32_t *P, uint32_t *r,
                    unsigned opts)
{
    AsnBitStream *s = ctx->stream;
    uint16_t depth = asn_depth(ctx);
    uint64_t flags = 0;
    uint32_t left = 0, pos = *P;
    /* The key restarts from 0 on every key walk. */
    if (opts & FOLD_KEY) ctx->key = 0;
    for (uint32_t i = 0; i < count; i++) {
        const AsnCmMemberDesc *m = &desc->members.cm[i];
        uint16_t attrs = m->attrs;
        if (attrs & ASN_MEM_OPTIONAL) {
            /* A new load is taken only when the previous one is used up; pos has by then advanced
               by one for each flag consumed. */
            if (left == 0) {
                /* a key walk has no preamble: its bits are read where they lie, one by one */
                flags = asn_load_flags(s, pos);
                left = (opts & FOLD_KEY) ? 1 : 57;
            }
            uint32_t bit = (uint32_t)(flags >> 63);
            flags <<= 1;
            left--;
            pos++;
            /* An absent member is only marked absent. Apart from its count or bitmap bit, its
               storage keeps whatever it held. */
            if (!bit) {
                mark_absent(m, v, r);
                continue;
            }
            if (attrs & ASN_MEM_BIT_OPT) {
                asn_bitmap_set(v, *r, 1);
                (*r)++;
            }
        }
        if (dec_member(m, v, ctx, depth)) {
            *P = pos;
            return -1;
        }
        /* Only the last two first octets are kept: after members starting 0x12 and then 0x34 the
           key is 0x1234, and a third starting 0x56 makes it 0x3456. */
        if (opts & FOLD_KEY) ctx->key = (uint16_t)(((ctx->key & 0xFFu) << 8) | v[m->offset]);
    }
    *P = pos;
    return 0;
}

/* Moves past the preamble; 22 when it runs past the input. */
static int skip_preamble(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, uint32_t *P)
{
    /* *P keeps the preamble start so the flags can be read there later, while the stream jumps
       past the whole preamble. Its size comes from the descriptor, not from the count of optional
       members. */
    AsnBitStream *s = ctx->stream;
    *P = s->bitPos;
    if (!asn_fits(s, s->bitPos, desc->info.vstru.preambleBits)) {
        asn_fail(desc, v, ctx, ASN_ERR_BUF_END);
        return -1;
    }
    s->bitPos += desc->info.vstru.preambleBits;
    return 0;
}

/* Moves past the room of the preamble, which enc_walk fills; 12 when it runs
 * past the buffer. */
static int reserve_preamble(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, uint32_t *P)
{
    /* A preamble of 0 bits needs no fit check and leaves the stream where it is. */
    AsnBitStream *s = ctx->stream;
    uint32_t n = desc->info.vstru.preambleBits;
    *P = s->bitPos;
    if (n && !asn_fits(s, s->bitPos, n)) {
        asn_fail(desc, v, ctx, ASN_ERR_BUF_FULL);
        return -1;
    }
    s->bitPos += n;
    return 0;
}

static int put_ext_bit(const AsnDescriptor *desc, uint8_t *v, AsnCtx *ctx, uint32_t bit)
{
    AsnBitStream *s = ctx->stream;
    if (asn_put_flag(s, s->bitPos, bit)) {
        asn_fail(desc, v, ctx, ASN_ERR_BUF_FULL);
        return -1;
    }
    s->bitPos++;
    return 0;
}

/* ---- plain paths --------------------------------------------------------- */

/* A SEQUENCE without members has no member table (a null pointer), so the
 * walks index the table instead of forming its end pointer. */
void AsnPerEncodeSequenceBald(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* Every member is written back to back, with no preamble or presence bits, and the first
       failure stops the loop with ctx->ret already set. */
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++)
        if (enc_member(&desc->members.cm[i], value, ctx)) return;
}

void AsnPerDecodeSequenceBald(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint16_t depth = asn_depth(ctx);
    ctx->ret = 0;
    for (uint32_t i = 0; i < desc->memberCount; i++)
        if (dec_member(&desc->members.cm[i], value, ctx, depth)) return;
}

void AsnPerEncodeSequenceKey(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnPerEncodeSequenceBald(desc, value, ctx);
}

void AsnPerDecodeSequenceKey(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* ctx->key ends holding the first octets of the last two members decoded. */
    uint32_t P = ctx->stream->bitPos, r = 0;
    ctx->ret = 0;
    dec_walk(desc, value, ctx, desc->memberCount, &P, &r, FOLD_KEY);
}

static void enc_preamble_seq(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count, unsigned opts)
{
    uint32_t P;
    ctx->ret = 0;
    if (reserve_preamble(desc, value, ctx, &P)) return;
    enc_walk(desc, value, ctx, count, &P, opts, desc->info.vstru.preambleBits);
}

static int dec_preamble_seq(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count, uint32_t *P,
                            uint32_t *r)
{
    ctx->ret = 0;
    if (skip_preamble(desc, value, ctx, P)) return -1;
    return dec_walk(desc, value, ctx, count, P, r, 0);
}

void AsnPerEncodeSequenceNoExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    enc_preamble_seq(desc, value, ctx, desc->memberCount, 0);
}

void AsnPerDecodeSequenceNoExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t P, r = 0;
    dec_preamble_seq(desc, value, ctx, desc->memberCount, &P, &r);
}

/* The extension bit is always 0; this form never writes extension additions. */
void AsnPerEncodeSequenceBaldExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (put_ext_bit(desc, value, ctx, 0)) return;
    AsnPerEncodeSequenceBald(desc, value, ctx);
}

static void skip_unknown_ext(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* The extension content is passed over, not decoded, with the context's clear byte. A failure
       dumps the whole SEQUENCE. */
    ctx->ret = AsnPerSkipExtUnsupported(ctx->stream, ctx->aligned, &ctx->flags, asn_clear_byte(ctx));
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeSequenceBaldExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* The extension bit comes first on the wire, so it is read before the root members. Skipping
       runs only when those decoded without error. */
    uint32_t e = asn_get_flag(ctx->stream);
    AsnPerDecodeSequenceBald(desc, value, ctx);
    if (!ctx->ret && e) skip_unknown_ext(desc, value, ctx);
}

void AsnPerEncodeSequenceNotExtYet(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    if (put_ext_bit(desc, value, ctx, 0)) return;
    enc_preamble_seq(desc, value, ctx, desc->memberCount, SKIP_NO_USING);
}

void AsnPerDecodeSequenceNotExtYet(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t P, r = 0, e = asn_get_flag(ctx->stream);
    if (dec_preamble_seq(desc, value, ctx, desc->memberCount, &P, &r)) return;
    if (e) skip_unknown_ext(desc, value, ctx);
}

/* ---- dead members -------------------------------------------------------- */

void AsnPerEncodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    /* No extension bit goes in front. Instead, a 0 flag is written at P, the bit after the
       presence bits, once all members are written. */
    uint32_t P;
    ctx->ret = 0;
    if (reserve_preamble(desc, value, ctx, &P)) return;
    if (enc_walk(desc, value, ctx, desc->memberCount, &P, 0, desc->info.vstru.preambleBits)) return;
    if (asn_put_flag(ctx->stream, P, 0)) asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
}

void AsnPerDecodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t P, r = 0, n;
    /* The flag at P says whether a protocol-extension container follows the root members. */
    if (dec_preamble_seq(desc, value, ctx, desc->memberCount, &P, &r)) return;
    if (!asn_peek_flag(ctx->stream, P)) return;
    /* The container's IE count is constrained to 1..65535, and each IE is then passed over whole. */
    uint32_t rc = asn_get_int(ctx->stream, &n, 1, 65535, ctx->aligned, 0);
    if (rc) {
        asn_fail(desc, value, ctx, rc);
        return;
    }
    ctx->flags |= 1u;  /* the protocol extensions are left out of the value */
    while (n--) {
        AsnPerSkipIeField(desc, value, ctx);
        if (ctx->ret) return;
    }
}

void AsnPerEncodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t P;
    ctx->ret = 0;
    /* The last member of the table is never encoded. A SEQUENCE with no members writes nothing and
       leaves ctx->ret at 0. */
    if (desc->memberCount == 0 || reserve_preamble(desc, value, ctx, &P)) return;
    if (enc_walk(desc, value, ctx, desc->memberCount - 1u, &P, 0, desc->info.vstru.preambleBits)) return;
    if (asn_put_flag(ctx->stream, P, 0)) asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
}

void AsnPerDecodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint32_t P, r = 0;
    /* The last member is never decoded. When its flag is set and input remains, only bit 0 of
       ctx->flags records it, and the stream is not moved past it. */
    if (desc->memberCount == 0) return;
    if (dec_preamble_seq(desc, value, ctx, desc->memberCount - 1u, &P, &r)) return;
    AsnBitStream *s = ctx->stream;
    if (asn_peek_flag(s, P) && (s->bitPos >> 3) < s->size) ctx->flags |= 1u;
}

void AsnPerEncodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    enc_preamble_seq(desc, value, ctx, desc->memberCount, SKIP_NO_USING);
}

void AsnPerDecodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint32_t P, r = 0;
    ctx->ret = 0;
    /* This loop is separate from dec_walk because not-used and dead members need their own
       handling; each flag is peeked at P inside the preamble already skipped. */
    if (skip_preamble(desc, value, ctx, &P)) return;
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnCmMemberDesc *m = &desc->members.cm[i];
        if (!(m->attrs & ASN_MEM_OPTIONAL)) {
            if (dec_member(m, v, ctx, asn_depth(ctx))) return;
            continue;
        }
        uint32_t bit = asn_peek_flag(s, P++);
        if (!bit) {
            /* a count is cleared; a dead member takes no bitmap position */
            if ((m->attrs & ASN_MEM_CNT_OPT) || !(m->attrs & ASN_MEM_DEAD_OPT)) mark_absent(m, v, &r);
            continue;
        }
        /* A present not-used member still occupies the wire. It is decoded into a zeroed scratch
           buffer from ctx->pool and thrown away, and its bitmap position is set to 0, so the value
           reads it as absent. */
        if (m->attrs & ASN_MEM_NO_USING) {
            asn_bitmap_set(v, r++, 0);
            /* AsnAllocBuffer takes a 32-bit size, so a larger csize fails before the cast. */
            if (m->desc->csize > 0xFFFFFFFFu) {
                asn_fail(m->desc, NULL, ctx, ASN_ERR_DECODE);
                return;
            }
            void *scratch = AsnAllocBuffer(ctx->pool, (uint32_t)m->desc->csize);
            if (scratch == NULL) {
                asn_fail(m->desc, NULL, ctx, ASN_ERR_DECODE);
                return;
            }
            memset(scratch, 0, (size_t)m->desc->csize);
            asn_dec_child(m->desc, scratch, ctx);
            /* The dump sees the partial scratch value, and the buffer is freed on success and
               failure alike. */
            if (ctx->ret) AsnPerCoreDump(m->desc, scratch, ctx);
            AsnFreeBuffer(ctx->pool, scratch);
            if (ctx->ret) return;
            continue;
        }
        /* A present dead member with input left is not decoded: bit 0 of ctx->flags is set and the
           stream stays put. With no input left, it falls through to the ordinary path below. */
        if ((m->attrs & ASN_MEM_DEAD_OPT) && (s->bitPos >> 3) < s->size) {
            ctx->flags |= 1u;
            continue;
        }
        if (m->attrs & ASN_MEM_BIT_OPT) asn_bitmap_set(v, r++, 1);
        if (dec_member(m, v, ctx, asn_depth(ctx))) return;
    }
}

/* ---- extension additions ------------------------------------------------- */

void AsnPerEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    /* An extNum larger than memberCount counts as 0, making every member a root member. The
       additions are the last ext entries of the table. */
    uint32_t ext = desc->extNum <= desc->memberCount ? desc->extNum : 0;
    uint32_t root = desc->memberCount - ext, last = 0, P;
    /* last is one past the last present addition. With additions present at k = 0 and 2 out of
       five, last is 3 and the bitmap has three bits, the middle one 0. */
    for (uint32_t k = 0; k < ext; k++) {
        const AsnCmMemberDesc *m = &desc->members.cm[root + k];
        if (asn_member_present(m->attrs, m->pridx, m->offset, v)) last = k + 1;
    }
    ctx->ret = 0;
    /* The extension bit is 1 only when some addition is present, and the preamble room follows it. */
    if (put_ext_bit(desc, value, ctx, last > 0)) return;
    if (reserve_preamble(desc, value, ctx, &P)) return;
    if (enc_walk(desc, v, ctx, root, &P, 0, desc->info.vstru.preambleBits)) return;
    if (last == 0) return;
    /* The bitmap length goes out as last - 1 in 7 bits, a 0 bit then six bits, so only lengths up
       to 64 fit. */
    if (last - 1u > 63u) {
        asn_fail(desc, value, ctx, ASN_ERR_UNSUPPORTED);
        return;
    }
    if (asn_put_bits(s, s->bitPos, 7, last - 1u)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    s->bitPos += 7;
    for (uint32_t k = 0; k < last; k++) {
        const AsnCmMemberDesc *m = &desc->members.cm[root + k];
        if (asn_put_flag(s, s->bitPos, (uint32_t)asn_member_present(m->attrs, m->pridx, m->offset, v))) {
            asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
            return;
        }
        s->bitPos++;
    }
    /* Each present addition is written as an open type, in the same order as its bit. */
    for (uint32_t k = 0; k < last; k++) {
        const AsnCmMemberDesc *m = &desc->members.cm[root + k];
        if (!asn_member_present(m->attrs, m->pridx, m->offset, v)) continue;
        if (asn_encode_open_type(m->desc, v + m->offset, ctx, 1)) {
            AsnPerCoreDump(m->desc, v + m->offset, ctx);
            return;
        }
    }
}

void AsnPerDecodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint32_t ext = desc->extNum <= desc->memberCount ? desc->extNum : 0;
    uint32_t root = desc->memberCount - ext, P, r = 0, n = 0, k = 0;
    uint32_t e = asn_get_flag(s);
    if (dec_preamble_seq(desc, value, ctx, root, &P, &r)) return;
    if (e) {
        /* The bitmap length arrives as length minus one: a decoded 2 means three bits. */
        uint32_t rc = AsnPerGetNormalSmallInt(s, &n, ctx->aligned);
        if (rc) {
            asn_fail(desc, value, ctx, rc);
            return;
        }
        n += 1;
        P = s->bitPos;
        /* All n bits must be available before any is used. The stream then moves past the bitmap,
           and the bits are read back from P + k. */
        if (!asn_fits(s, P, n)) {
            asn_fail(desc, value, ctx, ASN_ERR_BUF_END);
            return;
        }
        s->bitPos += n;
        for (k = 0; k < n; k++) {
            uint32_t bit = asn_peek_flag(s, P + k);
            /* Bits beyond the known additions belong to additions this table lacks, so m is NULL
               for them. */
            const AsnCmMemberDesc *m = k < ext ? &desc->members.cm[root + k] : NULL;
            if (m && !bit) {
                mark_absent(m, v, &r);
                continue;
            }
            if (!bit) continue;
            if (m && (m->attrs & ASN_MEM_BIT_OPT)) asn_bitmap_set(v, r++, 1);
            if (!m) ctx->flags |= 1u;
            uint32_t lenPos = s->bitPos, len;
            rc = AsnPerGetOtLength(s, ctx->aligned, &len);
            if (rc) {
                asn_fail(desc, value, ctx, rc);
                return;
            }
            uint32_t start = s->bitPos;
            if (m) {
                if (dec_member(m, v, ctx, asn_depth(ctx))) return;
                /* A member that read past its open type fails. One that read less is moved to the
                   open type's end, so leftover octets are ignored. */
                if ((uint64_t)s->bitPos > (uint64_t)start + 8u * (uint64_t)len) {
                    asn_fail(m->desc, v + m->offset, ctx, ASN_ERR_BUF_END);
                    return;
                }
                AsnPerSkipBytes(s, start, len, ctx->aligned);
            } else {
                /* Content of an unknown addition is cleared with the context's clear byte before
                   being skipped. */
                Asn1SecClearUnkownBytes(start, len, ctx->aligned, asn_clear_byte(ctx), s);
                AsnPerSkipBytes(s, start, len, ctx->aligned);
            }
            if (ctx->aligned == 1 && len >= 16384) AsnPerFixAperOtLength(s->buf, lenPos, start, len);
        }
    }
    /* Additions the received bitmap did not reach are marked absent. When the extension bit was 0,
       k is still 0, so all of them are. */
    for (; k < ext; k++) mark_absent(&desc->members.cm[root + k], v, &r);
}

/* ---- protocol-IE container ----------------------------------------------- */

static uint32_t count_bounds(const AsnDescriptor *desc, uint32_t *lb, uint32_t *ub)
{
    /* A fully constrained container takes its count bounds from the descriptor; otherwise it uses
       0..65535. The return is always 0. */
    if (desc->attrs & ASN1C_ATTR_CONSTR_FULL) {
        *lb = (uint32_t)desc->lb;
        *ub = (uint32_t)desc->ub;
    } else {
        *lb = 0;
        *ub = 65535;
    }
    return 0;
}

void AsnPerEncodeSlcStru(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint32_t lb, ub, countPos, count = 0;
    count_bounds(desc, &lb, &ub);
    ctx->ret = 0;
    if ((desc->attrs & ASN1C_ATTR_EXT) && put_ext_bit(desc, value, ctx, 0)) return;
    /* The count precedes the IEs but is known only after them, so lb is written at countPos as a
       placeholder and rewritten at the end. */
    countPos = s->bitPos;
    uint32_t rc = asn_put_int(s, s->bitPos, &s->bitPos, lb, lb, ub, ctx->aligned, 0);
    if (rc) {
        asn_fail(desc, value, ctx, rc);
        return;
    }
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnOtMemberDesc *m = &desc->members.ot[i];
        /* Mandatory members are always written; an optional one only when the value marks it
           present. */
        int pres = !(m->attrs & ASN_MEM_OPTIONAL) || asn_member_present(m->attrs, m->pridx, m->offset, v);
        if (!pres) continue;
        AsnPerEncodeIeField(m, v + m->offset, ctx);
        if (ctx->ret) {
            AsnPerCoreDump(desc, value, ctx);
            return;
        }
        count++;
    }
    /* The count is kept in one octet: more IEs cannot be written correctly. */
    if (count > 255) {
        asn_fail(desc, value, ctx, ASN_ERR_LIST_SIZE);
        return;
    }
    uint32_t end;
    /* The rewrite's end position goes to `end` and is dropped, so bitPos stays after the last IE. */
    ctx->ret = asn_put_int(s, countPos, &end, count, lb, ub, ctx->aligned, 0);
    if (ctx->ret) AsnPerCoreDump(desc, value, ctx);
}

void AsnPerDecodeSlcStru(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint8_t *v = value;
    uint32_t lb, ub, count, rc;
    uint64_t foundMask = 0, met[4] = { 0 };  /* repeats tracked for the first 256 members */
    count_bounds(desc, &lb, &ub);
    ctx->ret = 0;
    /* The extension bit is stepped over without being read, and only while input remains. */
    if ((desc->attrs & ASN1C_ATTR_EXT) && (s->bitPos >> 3) < s->size) s->bitPos++;
    rc = asn_get_int(s, &count, lb, ub, ctx->aligned, 0);
    if (rc) {
        asn_fail(desc, value, ctx, rc);
        return;
    }
    for (uint32_t i = 0; i < desc->memberCount; i++) {
        const AsnOtMemberDesc *m = &desc->members.ot[i];
        /* Every optional member starts out absent, so an IE that never arrives reads as absent.
           Only an IE decoded without error sets its bit again. */
        if (m->attrs & ASN_MEM_CNT_OPT) asn_write_u16(v + m->offset, 0);
        else if (m->attrs & ASN_MEM_BIT_OPT) asn_bitmap_set(v, m->pridx, 0);
    }
    uint8_t clear = asn_clear_byte(ctx);
    /* Each IE carries an id (0..65535), a criticality (0..2) and an open-type length. A failure in
       any of these stops the whole container. */
    for (uint32_t n = 0; n < count; n++) {
        uint32_t id, crit, len;
        rc = asn_get_int(s, &id, 0, 65535, ctx->aligned, 0);
        if (!rc) rc = asn_get_int(s, &crit, 0, 2, ctx->aligned, 0);
        uint32_t lenPos = s->bitPos;
        if (!rc) rc = AsnPerGetOtLength(s, ctx->aligned, &len);
        if (rc) {
            asn_fail(desc, value, ctx, rc);
            return;
        }
        uint32_t start = s->bitPos, k;
        /* The first member with a matching ieId wins. k equal to memberCount means the id is
           unknown. */
        for (k = 0; k < desc->memberCount; k++)
            if (desc->members.ot[k].ieId == id) break;
        if (k == desc->memberCount) {
            AsnCheckUnknownPdu(ctx, (uint16_t)id, (uint8_t)crit);
            (void)asn_after_open_type(start, len, ctx->aligned, clear, s);
        } else {
            const AsnOtMemberDesc *m = &desc->members.ot[k];
            /* Found mandatory members are tracked only for the first 64 table positions. */
            if (m->mandatory && k < 64) foundMask |= 1ull << k;
            /* A repeated member is reported but still decoded, overwriting the earlier occurrence. */
            if (k < 256 && ((met[k >> 6] >> (k & 63u)) & 1u)) AsnCheckRepeatPdu(ctx, (uint16_t)id, (uint8_t)crit);
            else if (k < 256) met[k >> 6] |= 1ull << (k & 63u);
            asn_dec_child(m->desc, v + m->offset, ctx);
            /* A failed IE does not stop the container. Its bytes are cleared, it is dumped and
               recorded with its mandatory flag, and ctx->ret is reset so the next IE is read. A
               good IE's bytes are skipped without clearing. */
            uint32_t failed = ctx->ret;
            /* A value that runs past its open type counts as a failed IE. */
            if (!failed && (uint64_t)s->bitPos > (uint64_t)start + 8u * (uint64_t)len) failed = ASN_ERR_BUF_END;
            (void)asn_after_open_type(start, len, ctx->aligned, failed ? clear : 0, s);
            if (failed) {
                AsnPerCoreDump(m->desc, v + m->offset, ctx);
                AsnPduErrRecord(ctx, (uint16_t)id, (uint8_t)crit, m->mandatory);
                ctx->ret = 0;
            } else if (m->attrs & ASN_MEM_BIT_OPT) {
                asn_bitmap_set(v, m->pridx, 1);
            }
        }
        if (ctx->aligned == 1 && len >= 16384) AsnPerFixAperOtLength(s->buf, lenPos, start, len);
    }
    /* The mandatory mask to compare against is kept on the first member. An empty table never
       checks. */
    if (desc->memberCount && foundMask != desc->members.ot[0].mandMask) AsnCheckMissPdu(ctx, foundMask, desc);
}
