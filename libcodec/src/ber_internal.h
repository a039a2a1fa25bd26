/* Internal helpers shared by the BER sources: octet positions, the tag in
 * force, identifier and length octets, reserved lengths. */
#ifndef ORVANE_BER_INTERNAL_H
#define ORVANE_BER_INTERNAL_H

#include "asn_ber_dec.h"
#include "asn_ber_enc.h"
#include "per_internal.h"

#define ASN_BER_UNI_BOOLEAN 1u
#define ASN_BER_UNI_INTEGER 2u
#define ASN_BER_UNI_BIT_STRING 3u
#define ASN_BER_UNI_OCTET_STRING 4u
#define ASN_BER_UNI_NULL 5u
#define ASN_BER_UNI_REAL 9u
#define ASN_BER_UNI_ENUMERATED 10u
#define ASN_BER_UNI_SEQUENCE 16u

/* No reserved length octet (a frame without an explicit outer tag). */
#define ASN_BER_NO_FRAME 0xFFFFFFFFu

/* The octet at which the stream stands; BER keeps bitPos a multiple of 8. */
static inline uint32_t asn_ber_pos(const AsnBitStream *s)
{
    return s->bitPos >> 3;
}

/* The end of the octets a stream can reach: positions are bit numbers of 32
 * bits, so a stream of 2^29 octets or more ends where asn_end_bits ends it,
 * and no position can wrap around to the start of the buffer. */
static inline uint32_t asn_ber_end(const AsnBitStream *s)
{
    return (uint32_t)(asn_end_bits(s) >> 3);
}

/* Octets of input (or room) left from the current position. */
static inline uint32_t asn_ber_left(const AsnBitStream *s)
{
    uint32_t p = asn_ber_pos(s), end = asn_ber_end(s);
    return p < end ? end - p : 0;
}

static inline void asn_ber_seek(AsnBitStream *s, uint32_t octet)
{
    s->bitPos = octet << 3;
}

/*
 * A member's tag (number not -1) over the tag of its type: an implicit tag
 * replaces the type's own and keeps its form, so over an explicit tag it
 * wraps the value as an explicit one does ([9] IMPLICIT T with
 * T ::= [APPLICATION 4] EXPLICIT INTEGER: A9 03 02 01 v).
 */
static inline AsnLocalTag asn_ber_tag_over(const AsnLocalTag *member, const AsnDescriptor *desc)
{
    AsnLocalTag t = *member;
    if (desc->localTag.number != -1 && desc->localTag.mode == BER_TAG_MODE_EXPLICIT) t.mode = BER_TAG_MODE_EXPLICIT;
    return t;
}

/*
 * The tag in force for a routine of `desc`: the member tag the parent
 * pointed at, else the type's own. A member written without a tag keeps the
 * tag of its type. The pointer is cleared as it is read, so that a tag can
 * never outlive the member call it was meant for (a failed call, a later
 * message on the same context, the items after the first of a list).
 */
static inline AsnLocalTag asn_ber_tag_in_force(const AsnDescriptor *desc, AsnCtx *ctx)
{
    AsnLocalTag t = desc->localTag;
    if (ctx->berLocalTag != NULL) {
        if (ctx->berLocalTag->number != -1) t = asn_ber_tag_over(ctx->berLocalTag, desc);
        ctx->berLocalTag = NULL;
    }
    return t;
}

/* The tag a member is written with: its own, else the tag of its type. */
static inline AsnLocalTag asn_ber_member_tag(const AsnBerMemberDesc *m)
{
    return m->localTag.number != -1 ? asn_ber_tag_over(&m->localTag, m->desc) : m->desc->localTag;
}

/*
 * Whether a member's explicit tag stands over a type with another tag of its
 * own; the member's tag then wraps the type's whole encoding, own tag
 * included ([7] EXPLICIT H with H ::= [APPLICATION 5] IMPLICIT SEQUENCE:
 * A7 len 65 len contents), where a type without a tag has its universal tag
 * inside. A type written in the member (`a [0] INTEGER`) carries the
 * member's tag as its own: the same tag, written once.
 */
static inline int asn_ber_wraps_own_tag(const AsnBerMemberDesc *m)
{
    const AsnLocalTag *mt = &m->localTag, *own = &m->desc->localTag;
    return mt->number != -1 && mt->mode == BER_TAG_MODE_EXPLICIT && own->number != -1 &&
           (own->number != mt->number || own->tagClass != mt->tagClass || own->mode != mt->mode);
}

/* A member under asn_ber_wraps_own_tag: the wrapper of the member's tag
 * around the type coded under its own tag. The decoder reads the wrapper,
 * which must hold exactly the one value, and returns ctx->ret. */
void asn_ber_enc_wrapped(const AsnBerMemberDesc *m, void *value, AsnCtx *ctx);
uint32_t asn_ber_dec_wrapped(const AsnBerMemberDesc *m, void *value, AsnCtx *ctx);

static inline int asn_ber_is_choice(const AsnDescriptor *desc)
{
    return desc->asn1Type == ASN1_TYPE_CHOICE;
}

/* Whether the outermost identifier of a value of `desc` under tag t is
 * constructed: explicit tags and tagged CHOICEs wrap the value, SEQUENCE and
 * SEQUENCE OF are constructed themselves. */
int asn_ber_tag_constructed(const AsnDescriptor *desc, const AsnLocalTag *t);

/* A peeked identifier. */
typedef struct AsnBerId {
    uint32_t tagClass;
    uint32_t constructed;
    uint64_t number;
} AsnBerId;

/* Reads the identifier at the position without moving; 0 or ASN_ERR_BER_END. */
uint32_t asn_ber_peek_id(const AsnBitStream *s, AsnBerId *id);

/*
 * Reads identifier and length of a value with universal tag `uni` under tag
 * t (explicit: the outer identifier and length, then the inner ones, which
 * must fill the outer contents exactly). The contents must lie within the
 * input. 0 or the result code.
 */
uint32_t asn_ber_get_header(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, uint32_t *len);

/* Reads an identifier (class, form, number) and a length; for the
 * constructed wrapper of a tagged CHOICE. */
uint32_t asn_ber_get_wrapper(AsnBitStream *s, const AsnLocalTag *t, uint32_t *len);

/* Writes identifier and length of a primitive value of `len` octets. */
uint32_t asn_ber_put_header(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, uint32_t len);

/* Positions of the reserved length octets of a value being written. */
typedef struct AsnBerFrame {
    uint32_t outer;  /* explicit tag's length octet, or ASN_BER_NO_FRAME */
    uint32_t inner;  /* the value's own length octet, or ASN_BER_NO_FRAME */
} AsnBerFrame;

/* Opens a constructed value (uni 16) or, with uni 0, the wrapper of a tagged
 * CHOICE; the lengths are reserved as one octet each. */
uint32_t asn_ber_open(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, AsnBerFrame *f);

/* Opens an explicit tag's outer identifier around a primitive whose length
 * writer fills its own length (REAL). */
uint32_t asn_ber_open_outer(AsnBitStream *s, const AsnLocalTag *t, AsnBerFrame *f);

/* Fills the reserved lengths, innermost first; a long form moves the
 * contents up by its extra octets. 0 or ASN_ERR_BUF_FULL. */
uint32_t asn_ber_close(AsnBitStream *s, const AsnBerFrame *f);

/* Reads n (<= 8) octets as a big-endian number; 0 or ASN_ERR_BER_END. */
uint32_t asn_ber_get_be(AsnBitStream *s, uint32_t n, uint64_t *out);

/* Writes n octets from memory; 0 or ASN_ERR_BUF_FULL. */
uint32_t asn_ber_put_bytes(AsnBitStream *s, const uint8_t *src, uint32_t n);

/* Reads n octets into memory of dmax octets; 0, ASN_ERR_BER_END past the input. */
uint32_t asn_ber_get_bytes(AsnBitStream *s, uint8_t *dst, size_t dmax, uint32_t n);

/* Writes the identifier of a value under tag t, without an explicit tag's
 * outer identifier (asn_ber_open_outer writes that). */
uint32_t asn_ber_put_id(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni);

/* Reads the header of a primitive routine under its tag in force; on failure
 * the code is stored and -1 returned. */
static inline int asn_ber_dec_head(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uni,
                                   uint32_t *len)
{
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    uint32_t r = asn_ber_get_header(ctx->stream, &t, uni, len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return -1;
    }
    return 0;
}

/* Writes the header of a primitive value of len octets; -1 after a failure. */
static inline int asn_ber_enc_head(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uni,
                                   uint32_t len)
{
    AsnLocalTag t = asn_ber_tag_in_force(desc, ctx);
    uint32_t r = asn_ber_put_header(ctx->stream, &t, uni, len);
    if (r) {
        asn_fail(desc, value, ctx, r);
        return -1;
    }
    return 0;
}

/* Stores the result of a routine: 0, or the code with the failure hook. */
static inline void asn_ber_done(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t r)
{
    if (r) asn_fail(desc, value, ctx, r);
    else ctx->ret = 0;
}

/* Runs the member routine of a constructed value under the member's tag;
 * the decoder counts the nesting depth. */
static inline void asn_ber_enc_member(const AsnBerMemberDesc *m, uint8_t *base, AsnCtx *ctx)
{
    ctx->ret = 0;
    if (asn_ber_wraps_own_tag(m)) {
        asn_ber_enc_wrapped(m, base + m->offset, ctx);
        return;
    }
    ctx->berLocalTag = (AsnLocalTag *)&m->localTag;
    m->desc->enc(m->desc, base + m->offset, ctx);
    ctx->berLocalTag = NULL;
}

static inline uint32_t asn_ber_dec_member(const AsnBerMemberDesc *m, uint8_t *base, AsnCtx *ctx)
{
    if (asn_ber_wraps_own_tag(m)) return asn_ber_dec_wrapped(m, base + m->offset, ctx);
    ctx->berLocalTag = (AsnLocalTag *)&m->localTag;
    asn_dec_child(m->desc, base + m->offset, ctx);
    ctx->berLocalTag = NULL;
    return ctx->ret;
}

/* Shrinks the readable input to `end` for the contents of a constructed
 * value, so that no member reads past them; returns the old size. */
static inline uint32_t asn_ber_narrow(AsnBitStream *s, uint32_t end)
{
    uint32_t old = s->size;
    s->size = end;
    return old;
}

#endif
