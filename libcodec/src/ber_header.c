/* BER identifier and length octets as the routines write and accept them,
 * and the reserved lengths of constructed values. */
#include "ber_internal.h"
#include "safe_mem.h"

/* A present tag is constructed when it is explicit or sits on a CHOICE. Otherwise only a SEQUENCE
   universal type is constructed. For example, implicit [3] over a SEQUENCE gives 1, and implicit
   [3] over an INTEGER gives 0. */
int asn_ber_tag_constructed(const AsnDescriptor *desc, const AsnLocalTag *t)
{
    if (t->number != -1 && (t->mode == BER_TAG_MODE_EXPLICIT || asn_ber_is_choice(desc))) return 1;
    uint32_t uni = 0;
    return AsnBerBuiltinTypeToUniTag(desc, &uni) == 0 && uni == ASN_BER_UNI_SEQUENCE;
}

/* Whether n octets of room are left for writing. */
static int ber_room(const AsnBitStream *s, uint32_t n)
{
    return n <= asn_ber_left(s);
}

/* ---- reading ------------------------------------------------------------- */

/* Groups of a multi-octet tag number beyond this cannot name a 32-bit tag. */
#define ASN_BER_MAX_TAG_GROUPS 5u

/* Reads an identifier from octet p on; *next is the octet after it. */
static uint32_t read_id(const AsnBitStream *s, uint32_t p, AsnBerId *id, uint32_t *next)
{
    /* The class keeps its unshifted top two bits, bit 0x20 is the form, and a low field of 0x1F
       starts base-128 groups. For example, 0x9F 0x81 0x00 reads as class 0x80, primitive, number
       128. */
    if (p >= asn_ber_end(s)) return ASN_ERR_BER_END;
    uint8_t o = s->buf[p++];
    id->tagClass = o & 0xC0u;
    id->constructed = (o & 0x20u) != 0;
    id->number = o & 0x1Fu;
    if (id->number == 0x1F) {
        uint64_t n = 0;
        uint32_t groups = 0;
        uint8_t g;
        do {
            if (p >= asn_ber_end(s)) return ASN_ERR_BER_END;
            g = s->buf[p++];
            /* Beyond five groups (35 bits) the number becomes UINT64_MAX, but groups are still
               consumed, so *next lands after the whole identifier. */
            if (++groups <= ASN_BER_MAX_TAG_GROUPS) n = (n << 7) | (g & 0x7Fu);
            else n = UINT64_MAX;  /* matches no tag number */
        } while (g & 0x80u);
        id->number = n;
    }
    *next = p;
    return 0;
}

/* Reads without moving the position. */
uint32_t asn_ber_peek_id(const AsnBitStream *s, AsnBerId *id)
{
    uint32_t next;
    return read_id(s, asn_ber_pos(s), id, &next);
}

/* Reads an identifier that must carry the class, form and number given. */
static uint32_t expect_id(AsnBitStream *s, uint32_t tagClass, uint32_t constructed, uint64_t number)
{
    AsnBerId id;
    uint32_t next, r = read_id(s, asn_ber_pos(s), &id, &next);
    if (r) return r;
    if (id.tagClass != tagClass) return ASN_ERR_TAG_CLASS;
    if (id.constructed != constructed) return ASN_ERR_TAG_FORM;
    if (id.number != number) return ASN_ERR_TAG_NUMBER;
    /* Only a full match moves the position, so a failed check leaves the identifier in place for
       another attempt. */
    asn_ber_seek(s, next);
    return 0;
}

/* Definite lengths of one to four octets; the contents must be in the input. */
static uint32_t get_length(AsnBitStream *s, uint32_t *len)
{
    /* Short form is one octet below 0x80. Long form is 0x80|n followed by n big-endian octets,
       e.g. 0x82 0x01 0x2C is 300. A lone 0x80 (indefinite) is unsupported, and more than four
       length octets is rejected. */
    uint8_t o;
    if (AsnBerGetU8(s, &o)) return ASN_ERR_BER_END;
    uint32_t v = o;
    if (o & 0x80u) {
        uint32_t n = o & 0x7Fu;
        if (n == 0) return ASN_ERR_UNSUPPORTED; /* indefinite form */
        if (n > 4) return ASN_ERR_BUF_END;
        v = 0;
        for (uint32_t i = 0; i < n; i++) {
            if (AsnBerGetU8(s, &o)) return ASN_ERR_BER_END;
            v = (v << 8) | o;
        }
    }
    /* The whole contents must already be in the input. */
    if (v > asn_ber_left(s)) return ASN_ERR_BER_END;
    *len = v;
    return 0;
}

static uint32_t get_id_length(AsnBitStream *s, uint32_t tagClass, uint32_t constructed, uint64_t number,
                              uint32_t *len)
{
    uint32_t r = expect_id(s, tagClass, constructed, number);
    return r ? r : get_length(s, len);
}

/* Without a tag, the universal identifier is read; an implicit tag replaces it. An explicit tag is
   a constructed outer header whose length must equal exactly the inner identifier, length and
   contents. */
uint32_t asn_ber_get_header(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, uint32_t *len)
{
    uint32_t cons = uni == ASN_BER_UNI_SEQUENCE;
    if (t->number == -1) return get_id_length(s, BER_TAG_CLASS_UNIVERSAL, cons, uni, len);
    if (t->mode != BER_TAG_MODE_EXPLICIT) return get_id_length(s, t->tagClass, cons, (uint64_t)t->number, len);
    uint32_t outer;
    uint32_t r = get_id_length(s, t->tagClass, 1, (uint64_t)t->number, &outer);
    if (r) return r;
    uint32_t end = asn_ber_pos(s) + outer;
    r = get_id_length(s, BER_TAG_CLASS_UNIVERSAL, cons, uni, len);
    if (r) return r;
    /* An explicit tag holds exactly the one inner value. */
    if ((uint64_t)asn_ber_pos(s) + *len != end) return ASN_ERR_BUF_END;
    return 0;
}

/* Reads only a constructed tag header, leaving the inner value to its own decoder. */
uint32_t asn_ber_get_wrapper(AsnBitStream *s, const AsnLocalTag *t, uint32_t *len)
{
    return get_id_length(s, t->tagClass, 1, (uint64_t)t->number, len);
}

/* A failed copy into dst (dmax octets) is also reported as end of input. The position moves only
   on success. */
uint32_t asn_ber_get_bytes(AsnBitStream *s, uint8_t *dst, size_t dmax, uint32_t n)
{
    if (n > asn_ber_left(s)) return ASN_ERR_BER_END;
    if (asn_copy(dst, dmax, s->buf + asn_ber_pos(s), n)) return ASN_ERR_BER_END;
    asn_ber_seek(s, asn_ber_pos(s) + n);
    return 0;
}

/* ---- writing ------------------------------------------------------------- */

static uint32_t id_octets(uint64_t number)
{
    /* Numbers up to 30 fit in the lead octet. From 31 on, the lead octet 0x1F is followed by one
       octet per started 7 bits. */
    return number < 31 ? 1u : 1u + (AsnBerGetBitCount((uint32_t)number) + 6u) / 7u;
}

/* Identifier octets; numbers from 31 on in base-128 groups of the 32-bit number. */
static uint32_t put_id(AsnBitStream *s, uint32_t tagClass, uint32_t constructed, uint64_t number)
{
    uint32_t lead = (tagClass & 0xC0u) | (constructed ? 0x20u : 0u);
    /* Groups are computed on 32 bits, so larger numbers are refused. */
    if (number > 0xFFFFFFFFu) return ASN_ERR_UNSUPPORTED;
    if (number < 31) return AsnBerPutU8(s, (uint8_t)(lead | number));
    /* Room for every octet is checked first, which is why the puts below ignore their results. */
    if (!ber_room(s, id_octets(number))) return ASN_ERR_BUF_FULL;
    uint32_t n = (uint32_t)number, groups = (AsnBerGetBitCount(n) + 6u) / 7u;
    AsnBerPutU8(s, (uint8_t)(lead | 0x1Fu));
    /* The most significant group comes first; every group but the last has bit 0x80 set. */
    for (uint32_t g = groups; g-- > 0;) AsnBerPutU8(s, (uint8_t)(((n >> (7u * g)) & 0x7Fu) | (g ? 0x80u : 0u)));
    return 0;
}

static uint32_t length_octets(uint32_t len)
{
    return len < 128 ? 1u : 1u + AsnBerGetByteCount(len);
}

/* Below 128 the length is a single octet. Otherwise 0x80|n precedes n big-endian octets, with room
   for all of them checked first. */
static uint32_t put_length(AsnBitStream *s, uint32_t len)
{
    if (len < 128) return AsnBerPutU8(s, (uint8_t)len);
    uint32_t n = AsnBerGetByteCount(len);
    if (!ber_room(s, 1u + n)) return ASN_ERR_BUF_FULL;
    AsnBerPutU8(s, (uint8_t)(0x80u | n));
    return AsnBerPutIntByByteCnt(s, len, n);
}

uint32_t asn_ber_put_header(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, uint32_t len)
{
    uint32_t cons = uni == ASN_BER_UNI_SEQUENCE, r;
    if (t->number == -1) {
        r = put_id(s, BER_TAG_CLASS_UNIVERSAL, cons, uni);
    } else if (t->mode != BER_TAG_MODE_EXPLICIT) {
        r = put_id(s, t->tagClass, cons, (uint64_t)t->number);
    } else {
        /* The outer length covers the inner universal identifier, its length octets and the
           contents, and must fit in 32 bits. */
        uint64_t inner = (uint64_t)id_octets(uni) + length_octets(len) + len;
        if (inner > 0xFFFFFFFFu) return ASN_ERR_BUF_FULL;
        r = put_id(s, t->tagClass, 1, (uint64_t)t->number);
        if (!r) r = put_length(s, (uint32_t)inner);
        if (!r) r = put_id(s, BER_TAG_CLASS_UNIVERSAL, cons, uni);
    }
    return r ? r : put_length(s, len);
}

/* For an explicit tag only the inner universal identifier is written; this function writes no
   outer identifier or length. */
uint32_t asn_ber_put_id(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni)
{
    uint32_t cons = uni == ASN_BER_UNI_SEQUENCE;
    if (t->number == -1 || t->mode == BER_TAG_MODE_EXPLICIT) return put_id(s, BER_TAG_CLASS_UNIVERSAL, cons, uni);
    return put_id(s, t->tagClass, cons, (uint64_t)t->number);
}

/* Reserves one length octet and returns its position. */
static uint32_t reserve(AsnBitStream *s, uint32_t *at)
{
    *at = asn_ber_pos(s);
    /* A placeholder length octet. patch later fills it in and makes room if the long form is
       needed. */
    return AsnBerPutU8(s, 0);
}

/* uni 0 writes only a constructed wrapper of tag t. Otherwise the identifiers are written as in
   asn_ber_put_header, but always constructed, with each length reserved and its position kept in
   the frame. */
uint32_t asn_ber_open(AsnBitStream *s, const AsnLocalTag *t, uint32_t uni, AsnBerFrame *f)
{
    uint32_t r;
    f->outer = f->inner = ASN_BER_NO_FRAME;
    if (uni == 0) {
        r = put_id(s, t->tagClass, 1, (uint64_t)t->number);
        return r ? r : reserve(s, &f->inner);
    }
    if (t->number == -1) {
        r = put_id(s, BER_TAG_CLASS_UNIVERSAL, 1, uni);
    } else if (t->mode != BER_TAG_MODE_EXPLICIT) {
        r = put_id(s, t->tagClass, 1, (uint64_t)t->number);
    } else {
        r = put_id(s, t->tagClass, 1, (uint64_t)t->number);
        if (!r) r = reserve(s, &f->outer);
        if (!r) r = put_id(s, BER_TAG_CLASS_UNIVERSAL, 1, uni);
    }
    return r ? r : reserve(s, &f->inner);
}

/* Only an explicit tag gets an outer header; otherwise nothing is written and closing the frame
   does nothing. */
uint32_t asn_ber_open_outer(AsnBitStream *s, const AsnLocalTag *t, AsnBerFrame *f)
{
    f->outer = f->inner = ASN_BER_NO_FRAME;
    if (t->number == -1 || t->mode != BER_TAG_MODE_EXPLICIT) return 0;
    uint32_t r = put_id(s, t->tagClass, 1, (uint64_t)t->number);
    return r ? r : reserve(s, &f->outer);
}

/* Fills the length octet reserved at `at` with the octets written after it,
 * moving them up when the length needs the long form. */
static uint32_t patch(AsnBitStream *s, uint32_t at)
{
    /* For example, 200 contents octets need n=1: they move up one octet, the lead becomes 0x81,
       then 0xC8 follows, and the position ends one octet later. */
    uint32_t start = at + 1, end = asn_ber_pos(s), len = end - start;
    if (len < 128) {
        s->buf[at] = (uint8_t)len;
        return 0;
    }
    uint32_t n = AsnBerGetByteCount(len);
    if (!ber_room(s, n)) return ASN_ERR_BUF_FULL;
    /* Source and destination overlap, hence a move rather than a copy. */
    if (asn_move(s->buf + start + n, (size_t)s->size - start - n, s->buf + start, len)) return ASN_ERR_BUF_FULL;
    s->buf[at] = (uint8_t)(0x80u | n);
    for (uint32_t i = 0; i < n; i++) s->buf[start + i] = (uint8_t)(len >> (8u * (n - 1u - i)));
    asn_ber_seek(s, end + n);
    return 0;
}

uint32_t asn_ber_close(AsnBitStream *s, const AsnBerFrame *f)
{
    uint32_t r = 0;
    /* The inner length is patched first, because its long form moves octets and grows the outer
       contents that the outer length must then count. */
    if (f->inner != ASN_BER_NO_FRAME) r = patch(s, f->inner);
    if (!r && f->outer != ASN_BER_NO_FRAME) r = patch(s, f->outer);
    return r;
}

uint32_t asn_ber_put_bytes(AsnBitStream *s, const uint8_t *src, uint32_t n)
{
    /* Nothing is written and the position stays unless all n octets fit. */
    if (n > asn_ber_left(s)) return ASN_ERR_BUF_FULL;
    if (asn_copy(s->buf + asn_ber_pos(s), asn_ber_left(s), src, n)) return ASN_ERR_BUF_FULL;
    asn_ber_seek(s, asn_ber_pos(s) + n);
    return 0;
}
