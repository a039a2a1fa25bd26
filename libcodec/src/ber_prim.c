/* BER primitives: octet readers and writers, counters, C-value readers,
 * presence bitmap and universal tags. */
#include "ber_internal.h"
#include "per_value.h"

/* Whether n octets lie between the position and the end of the stream. */
static int ber_fits(const AsnBitStream *s, uint64_t n)
{
    /* The count is 64 bits wide, so it is compared without being cut to 32 bits. Past the end
       asn_ber_left gives 0, so any count above zero fails there. */
    return n <= asn_ber_left(s);
}

/* Folds n octets most significant first. For example, 01 02 gives 0x0102. With n at most 8 no
   octet is shifted out. */
static uint64_t ber_load(const uint8_t *p, uint32_t n)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; i++) v = (v << 8) | p[i];
    return v;
}

/* Fills from the last octet back, taking the low 8 bits each time. For example, v 0x0102 with n 3
   gives 00 01 02. Bits above the n octets are dropped. */
static void ber_store(uint8_t *p, uint64_t v, uint32_t n)
{
    for (uint32_t i = n; i-- > 0;) {
        p[i] = (uint8_t)v;
        v >>= 8;
    }
}

/* Reads n (<= 8) octets as a big-endian number. */
uint32_t asn_ber_get_be(AsnBitStream *s, uint32_t n, uint64_t *out)
{
    /* The check comes first, so a short input leaves both the position and *out as they were. */
    if (!ber_fits(s, n)) return ASN_ERR_BER_END;
    *out = ber_load(s->buf + asn_ber_pos(s), n);
    asn_ber_seek(s, asn_ber_pos(s) + n);
    return 0;
}

/* Writes the low n (<= 8) octets of v, most significant first. */
static uint32_t ber_put(AsnBitStream *s, uint64_t v, uint32_t n)
{
    /* Fails before touching the buffer; the position moves only after a full write. */
    if (!ber_fits(s, n)) return ASN_ERR_BUF_FULL;
    ber_store(s->buf + asn_ber_pos(s), v, n);
    asn_ber_seek(s, asn_ber_pos(s) + n);
    return 0;
}

uint32_t AsnBerGetU8(AsnBitStream *s, uint8_t *out)
{
    uint64_t v;
    uint32_t r = asn_ber_get_be(s, 1, &v);
    if (!r) *out = (uint8_t)v;
    return r;
}

/* Gives the octet at the position without moving past it. */
uint32_t AsnBerSeekU8(AsnBitStream *s, uint8_t *out)
{
    if (!ber_fits(s, 1)) return ASN_ERR_BER_END;
    *out = s->buf[asn_ber_pos(s)];
    return 0;
}

uint32_t AsnBerGetU16(AsnBitStream *s, uint16_t *out)
{
    uint64_t v;
    uint32_t r = asn_ber_get_be(s, 2, &v);
    if (!r) *out = (uint16_t)v;
    return r;
}

uint32_t AsnBerGetU32(AsnBitStream *s, uint32_t *out)
{
    uint64_t v;
    uint32_t r = asn_ber_get_be(s, 4, &v);
    if (!r) *out = (uint32_t)v;
    return r;
}

uint32_t AsnBerGetU64(AsnBitStream *s, uint64_t *out)
{
    return asn_ber_get_be(s, 8, out);
}

/* out receives the n octets reversed: the big-endian number as a
 * little-endian one of n bytes. */
uint32_t AsnBerGetIntByByteCnt(AsnBitStream *s, uint8_t *out, uint32_t n)
{
    /* A count of zero reads nothing and succeeds, even at the end of the input. */
    if (n == 0) return 0;
    if (!ber_fits(s, n)) return ASN_ERR_BER_END;
    const uint8_t *p = s->buf + asn_ber_pos(s);
    /* For example, input 01 02 03 with n 3 leaves out as 03 02 01. */
    for (uint32_t i = 0; i < n; i++) out[i] = p[n - 1 - i];
    asn_ber_seek(s, asn_ber_pos(s) + n);
    return 0;
}

uint32_t AsnBerGetU24(AsnBitStream *s, uint8_t *out)
{
    return AsnBerGetIntByByteCnt(s, out, 3);
}

/* Widths 1, 2, 4 and 8 are read as a number and stored by asn_store_width. Widths 3, 5, 6 and 7
   are copied reversed into out's bytes. Any other width is unsupported and reads nothing. */
uint32_t AsnBerGetInt(AsnBitStream *s, void *out, uint32_t n)
{
    uint64_t v;
    uint32_t r;
    switch (n) {
    case 1:
    case 2:
    case 4:
    case 8:
        r = asn_ber_get_be(s, n, &v);
        if (!r) asn_store_width(out, n, v);
        return r;
    case 3:
    case 5:
    case 6:
    case 7:
        return AsnBerGetIntByByteCnt(s, (uint8_t *)out, n);
    default:
        return ASN_ERR_UNSUPPORTED;
    }
}

uint32_t AsnBerPutU8(AsnBitStream *s, uint8_t v) { return ber_put(s, v, 1); }
uint32_t AsnBerPutU16(AsnBitStream *s, uint16_t v) { return ber_put(s, v, 2); }
uint32_t AsnBerPutU32(AsnBitStream *s, uint32_t v) { return ber_put(s, v, 4); }
uint32_t AsnBerPutU64(AsnBitStream *s, uint64_t v) { return ber_put(s, v, 8); }

/* ber_put holds at most 64 bits, hence the limit of 8. An n of 0 writes nothing. */
uint32_t AsnBerPutIntByByteCnt(AsnBitStream *s, uint64_t v, uint32_t n)
{
    if (n > 8) return ASN_ERR_UNSUPPORTED;
    return ber_put(s, v, n);
}

uint32_t AsnBerPutU24(AsnBitStream *s, uint32_t v)
{
    return AsnBerPutIntByByteCnt(s, v, 3);
}

/* Only values of 1 to 4 octets. Three octets go through the byte-count writer, since ber_put is
   not given widths other than 1, 2 or 4 here. */
uint32_t AsnBerPutInt(AsnBitStream *s, uint32_t v, uint32_t n)
{
    switch (n) {
    case 1:
    case 2:
    case 4:
        return ber_put(s, v, n);
    case 3:
        return AsnBerPutIntByByteCnt(s, v, 3);
    default:
        return ASN_ERR_UNSUPPORTED;
    }
}

/* Any n other than 5 to 8 passes only the low 32 bits on. AsnBerPutInt then refuses 0 and any n
   above 8 as unsupported. */
uint32_t AsnBerPutInt64(AsnBitStream *s, uint64_t v, uint32_t n)
{
    if (n == 8) return ber_put(s, v, 8);
    if (n >= 5 && n <= 7) return AsnBerPutIntByByteCnt(s, v, n);
    return AsnBerPutInt(s, (uint32_t)v, n);
}

uint32_t AsnBerGetBitCount(uint32_t v)
{
    /* The zero test is needed because __builtin_clz is undefined for 0. For example, 0x80 gives 8. */
    return v ? 32u - (uint32_t)__builtin_clz(v) : 0;
}

uint32_t AsnBerGetBitCountU64(uint64_t v)
{
    return v ? 64u - (uint32_t)__builtin_clzll(v) : 0;
}

/* The bit count is rounded up to whole octets: 0x100 has 9 bits, so 2 octets. Zero takes 0 octets. */
uint32_t AsnBerGetByteCount(uint32_t v)
{
    return (AsnBerGetBitCount(v) + 7u) / 8u;
}

uint32_t AsnBerGetByteCountU64(uint64_t v)
{
    return (AsnBerGetBitCountU64(v) + 7u) / 8u;
}

/* Only 1-, 2- and 4-octet C values are read here; any other width fails before p is read. */
uint32_t AsnBerMaskUintValue(const void *p, int8_t width, uint32_t *out)
{
    if (width != 1 && width != 2 && width != 4) return ASN_ERR_UNSUPPORTED;
    *out = asn_read_width(p, (uint32_t)width);
    return 0;
}

/* The signed value comes back as its 32-bit pattern; callers such as the INTEGER writer cast it
   back to int32_t. */
uint32_t AsnBerMaskIntValue(const void *p, int8_t width, uint32_t *out)
{
    if (width != 1 && width != 2 && width != 4) return ASN_ERR_UNSUPPORTED;
    *out = (uint32_t)asn_read_signed(p, (uint32_t)width);
    return 0;
}

/* The bitmap index wraps at 8192 octets, the reach of a u16 bit index. */
uint32_t AsnBerOptionalMemIsPresent(const uint8_t *bitmap, uint32_t index)
{
    /* Bits are counted from the low end of each octet: index 10 is bit 2 of octet 1. */
    return (bitmap[(index / 8u) % 8192u] >> (index % 8u)) & 1u;
}

void AsnBerOptionalMemSetPresent(uint8_t *bitmap, uint32_t index)
{
    bitmap[(index / 8u) % 8192u] |= (uint8_t)(1u << (index % 8u));
}

/* kind is an index into the table; any kind above 5 fails as unsupported and leaves *tag unset. */
uint32_t AsnBerSubTypeToUniTag(uint8_t kind, uint32_t *tag)
{
    static const uint8_t tags[6] = { 27, 12, 23, 19, 26, 22 };
    if (kind > 5) return ASN_ERR_UNSUPPORTED;
    *tag = tags[kind];
    return 0;
}

/* Character strings take the tag of their kind. SEQUENCE and SEQUENCE OF share tag 16. Any other
   type fails and leaves *tag unset. */
uint32_t AsnBerBuiltinTypeToUniTag(const AsnDescriptor *desc, uint32_t *tag)
{
    switch (desc->asn1Type) {
    case ASN1_TYPE_NULL: *tag = ASN_BER_UNI_NULL; return 0;
    case ASN1_TYPE_CSTRING: return AsnBerSubTypeToUniTag((uint8_t)ASN_CSTYPE_KIND(desc->info.vchar.cstype), tag);
    case ASN1_TYPE_OSTRING: *tag = ASN_BER_UNI_OCTET_STRING; return 0;
    case ASN1_TYPE_BOOLEAN: *tag = ASN_BER_UNI_BOOLEAN; return 0;
    case ASN1_TYPE_BSTRING: *tag = ASN_BER_UNI_BIT_STRING; return 0;
    case ASN1_TYPE_ENUMERATED: *tag = ASN_BER_UNI_ENUMERATED; return 0;
    case ASN1_TYPE_INTEGER: *tag = ASN_BER_UNI_INTEGER; return 0;
    case ASN1_TYPE_SEQUENCE:
    case ASN1_TYPE_SEQUENCE_OF: *tag = ASN_BER_UNI_SEQUENCE; return 0;
    case ASN1_TYPE_REAL: *tag = ASN_BER_UNI_REAL; return 0;
    /* a CHOICE and an open type take the tag of their alternative */
    default: return ASN_ERR_UNSUPPORTED;
    }
}
