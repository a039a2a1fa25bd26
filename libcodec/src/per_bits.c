/* PER bit primitives: widths, windows, bit readers and writers, octet copies. */
#include "per_internal.h"
#include "arch.h"
#include "safe_mem.h"

/* Width is the table entry for the highest non-zero octet of range, plus 8 for each octet below
   it. For example, 0x1234 gives 8 plus g_asnBitsOfValue[0x12]. */
void AsnPerGetBitWidth(uint32_t range, uint8_t *bits)
{
    uint8_t b;
    if (range < 0x100u) b = g_asnBitsOfValue[range];
    else if (range < 0x10000u) b = (uint8_t)(8 + g_asnBitsOfValue[range >> 8]);
    else if (range < 0x1000000u) b = (uint8_t)(16 + g_asnBitsOfValue[range >> 16]);
    else b = (uint8_t)(24 + g_asnBitsOfValue[range >> 24]);
    *bits = b;
}

void AsnPerGetBitWidth64(uint64_t range, uint8_t *bits)
{
    /* If the high half is non-zero, the width is 32 plus the width of that half. Otherwise it is
       the width of the low 32 bits alone. */
    if (range >> 32) {
        uint8_t b;
        AsnPerGetBitWidth((uint32_t)(range >> 32), &b);
        *bits = (uint8_t)(32 + b);
    } else {
        AsnPerGetBitWidth((uint32_t)range, bits);
    }
}

/* Counts the octets up to the highest non-zero one, with at least 1 and at most 8. For example, 0
   gives 1, and 0x10000 stops at n = 3 because 0x10000 >> 24 is 0. */
void AsnPerGetByteWidth(uint64_t value, uint8_t *octets)
{
    uint8_t n = 1;
    while (n < 8 && (value >> (8u * n)) != 0) n++;
    *octets = n;
}

void AsnPerGetByteWidthForInt(uint64_t magnitude, uint8_t *octets, uint64_t *topBit)
{
    /* If any of bits 56 to 62 is set, the answer is 8 octets and *topBit is not written. */
    if (magnitude & 0x7F00000000000000ull) {
        *octets = 8;
        return;
    }
    uint8_t n = 1;
    while (n < 7 && (magnitude >> (8u * n)) != 0) n++;
    *octets = n;
    /* topBit reports the highest bit of the n-octet field. For example, magnitude 0x80 gives n = 1
       and bit 0x80, so *topBit is 0x80. */
    uint64_t bit = 1ull << (8u * n - 1u);
    *topBit = magnitude & bit;
}

/* Takes n bits, MSB first, starting shift bits into the octet. For example, 0xB4 with shift 2 and
   n 3: (0xB4 << 2) & 0xFF is 0xD0, and 0xD0 >> 5 is 6. */
uint32_t AsnPerRawGetBitsU8(uint8_t octet, uint32_t shift, uint32_t n)
{
    if (n == 0) return 0;
    return (((uint32_t)octet << shift) & 0xFFu) >> (8u - n);
}

uint32_t AsnPerRawGetBitsU16(const uint8_t *two, uint32_t shift, uint32_t n)
{
    /* The guard matters in the wider forms. There, n == 0 would shift by the full word width,
       which C leaves undefined. */
    if (n == 0) return 0;
    uint32_t w = ((uint32_t)two[0] << 8) | two[1];
    return ((w << shift) & 0xFFFFu) >> (16u - n);
}

uint32_t AsnPerRawGetBitsU24(const uint8_t *three, uint32_t shift, uint32_t n)
{
    if (n == 0) return 0;
    /* The three octets sit in the top 24 bits. The final shift by 32 - n drops the unused low
       octet and the bits after the field. */
    uint32_t w = ((uint32_t)three[0] << 24) | ((uint32_t)three[1] << 16) | ((uint32_t)three[2] << 8);
    return (w << shift) >> (32u - n);
}

uint32_t AsnPerRawGetBitsU32(const uint8_t *four, uint32_t shift, uint32_t n)
{
    if (n == 0) return 0;
    return (asn_load_be32(four) << shift) >> (32u - n);
}

/* Always reads four octets from pos >> 3. The caller must make sure they exist and that (pos & 7)
   + n is at most 32. */
void AsnPerRawGetSNBit(const uint8_t *buf, uint32_t pos, uint32_t n, uint32_t *out)
{
    uint32_t w = asn_load_be32(buf + (pos >> 3));
    *out = n == 0 ? 0 : (w << (pos & 7u)) >> (32u - n);
}

/* Returns the eight octets from at, with every octet past size read as zero. */
uint64_t asn_load_tail(const AsnBitStream *s, uint32_t at)
{
    uint32_t size = s->size;
    if (at >= size) return 0;
    if ((uint64_t)at + 8u <= size) return asn_load_be64(s->buf + at);
    /* the last eight octets of the input, moved up to octet `at` */
    if (size >= 8u) return asn_load_be64(s->buf + size - 8u) << (8u * (at - (size - 8u)));
    uint64_t w = 0;
    /* With fewer than eight octets of input, the word is built one octet at a time. */
    for (uint32_t i = 0; i < 8u; i++) w = (w << 8) | (at + i < size ? s->buf[at + i] : 0u);
    return w;
}

/* Reads n <= 32 bits MSB first and advances bitPos only on success. On any failure, *out stays 0. */
uint32_t AsnPerReadBits(AsnBitStream *stream, uint32_t n, uint32_t *out)
{
    *out = 0;
    if (n == 0) return 0;
    if (n > 32 || !asn_fits(stream, stream->bitPos, n)) return ASN_ERR_BUF_END;
    uint32_t pos = stream->bitPos;
    /* The four-octet fast path needs 32 bits to fit from pos. It also needs n <= 25 so that an
       offset of up to 7 plus n stays within 32. */
    if (asn_fits(stream, pos, 32) && n <= 25) {
        AsnPerRawGetSNBit(stream->buf, pos, n, out);
    } else {
        /* n <= 32 bits from pos & 7 <= 7 lie in the eight octets from pos >> 3 */
        uint64_t w = (uint64_t)(pos >> 3) + 8u <= stream->size ? asn_load_be64(stream->buf + (pos >> 3))
                                                               : asn_load_tail(stream, pos >> 3);
        *out = (uint32_t)((w << (pos & 7u)) >> (64u - n));
    }
    stream->bitPos = pos + n;
    return 0;
}

/* n <= 57 bits at pos that lie in the input, read from the eight octets at pos >> 3. */
static uint64_t get_field(const AsnBitStream *s, uint32_t pos, uint32_t n)
{
    /* Without this guard, n == 0 would shift by 64. The 57-bit limit is 64 minus the largest
       offset, 7. */
    if (n == 0) return 0;
    uint32_t at = pos >> 3;
    uint64_t w = (uint64_t)at + 8u <= s->size ? asn_load_be64(s->buf + at) : asn_load_tail(s, at);
    return (w << (pos & 7u)) >> (64u - n);
}

uint32_t AsnPerGetLLNBit(AsnBitStream *stream, uint8_t n, uint64_t *out)
{
    /* Counts above 64 are clamped to 64. */
    uint32_t m = n > 64 ? 64 : n;
    if (!asn_fits(stream, stream->bitPos, m)) return ASN_ERR_BUF_END;
    uint32_t pos = stream->bitPos;
    /* Wider fields are split so that each get_field call takes at most 56 bits. For example, m =
       64 reads 8 bits at pos and 56 bits at pos + 8. */
    if (m <= 56) {
        *out = get_field(stream, pos, m);
    } else {
        uint64_t hi = get_field(stream, pos, m - 56);
        uint64_t lo = get_field(stream, pos + (m - 56), 56);
        *out = (hi << 56) | lo;
    }
    stream->bitPos = pos + m;
    return 0;
}

/* Places n <= 32 bits; neighbouring bits keep their value. Bounds checked by the caller. */
static void scatter(uint8_t *buf, uint32_t pos, uint32_t n, uint32_t v)
{
    /* Covers the field with nbytes octets, at most 5 for n <= 32, so a 64-bit word holds them. */
    uint32_t first = pos >> 3, shift = pos & 7u;
    uint32_t nbytes = (shift + n + 7u) >> 3;
    uint32_t total = nbytes * 8u;
    uint64_t w = 0;
    for (uint32_t i = 0; i < nbytes; i++) w = (w << 8) | buf[first + i];
    /* For example, pos 13 and n 5 give first 1, shift 5, nbytes 2 and total 16. The mask is then
       0x1F << 6, which is 0x7C0. */
    uint64_t mask = (n == 64 ? ~0ull : ((1ull << n) - 1u)) << (total - shift - n);
    w = (w & ~mask) | (((uint64_t)v << (total - shift - n)) & mask);
    /* Writes the word back starting from the last octet, so the low octet of w lands at the
       highest address. */
    for (uint32_t i = nbytes; i-- > 0;) {
        buf[first + i] = (uint8_t)w;
        w >>= 8;
    }
}

/* Neither result advances any position. The caller moves bitPos itself. */
uint32_t asn_put_bits_slow(AsnBitStream *s, uint32_t pos, uint32_t n, uint32_t v)
{
    /* A zero-bit write still reports ASN_ERR_BUF_FULL when pos lies past the stream. */
    if (n == 0) return asn_fits(s, pos, 0) ? 0 : ASN_ERR_BUF_FULL;
    if (n > 32 || !asn_fits(s, pos, n)) return ASN_ERR_BUF_FULL;
    scatter(s->buf, pos, n, v);
    return 0;
}

uint32_t AsnPerPutLLNBit(AsnBitStream *stream, uint32_t pos, uint32_t n, uint64_t value)
{
    uint32_t m = n > 64 ? 64 : n;
    /* Checking the whole span here is why the two asn_put_bits results below are ignored. The
       position is not advanced. */
    if (!asn_fits(stream, pos, m)) return ASN_ERR_BUF_FULL;
    if (m > 32) {
        (void)asn_put_bits(stream, pos, m - 32, (uint32_t)(value >> 32));
        (void)asn_put_bits(stream, pos + (m - 32), 32, (uint32_t)value);
    } else if (m > 0) {
        (void)asn_put_bits(stream, pos, m, (uint32_t)value);
    }
    return 0;
}

void AsnPerRawPutBitsWithRemain(AsnBitStream *stream, uint32_t pos, uint8_t n, uint32_t remaining,
                                uint32_t value)
{
    (void)remaining;
    /* Does nothing and reports nothing when n is 0, n is over 32, or the field does not fit.
       remaining is not used. */
    if (n == 0 || n > 32 || !asn_fits(stream, pos, n)) return;
    scatter(stream->buf, pos, n, value);
}

uint32_t AsnPerCopyBitStrIntoStream(AsnBitStream *stream, const uint8_t *src, uint32_t nbits,
                                    uint32_t pos, uint32_t *newPos)
{
    if (!asn_fits(stream, pos, nbits)) return ASN_ERR_BUF_FULL;
    /* src must hold nbits rounded up to whole octets. The trailing rest bits are the top bits of
       src[whole]. For example, nbits 13 copies src[0] and then src[1] >> 3. */
    uint32_t whole = nbits >> 3, rest = nbits & 7u;
    /* An octet-aligned target takes a block copy. Otherwise each octet is placed bit-wise. */
    if ((pos & 7u) == 0) {
        if (asn_copy(stream->buf + (pos >> 3), stream->size - (pos >> 3), src, whole))
            return ASN_ERR_BUF_FULL;
    } else {
        for (uint32_t i = 0; i < whole; i++) scatter(stream->buf, pos + 8u * i, 8, src[i]);
    }
    if (rest) scatter(stream->buf, pos + 8u * whole, rest, (uint32_t)src[whole] >> (8u - rest));
    *newPos = pos + nbits;
    return 0;
}

uint32_t AsnPerPutArrBytes(AsnBitStream *stream, const uint8_t *src, uint32_t count, uint32_t *pos)
{
    /* Refuses counts whose bit total overflows 32 bits. For example, count 0x20000000 gives
       exactly 2^32. *pos is both input and output. */
    if ((uint64_t)count * 8u > 0xFFFFFFFFu) return ASN_ERR_BUF_FULL;
    return AsnPerCopyBitStrIntoStream(stream, src, count * 8u, *pos, pos);
}

uint32_t AsnPerCopyAlignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count)
{
    /* Reads from octet bitPos >> 3, dropping any offset within the octet. */
    uint64_t at = stream->bitPos >> 3;
    if (at + count > stream->size || !asn_fits(stream, stream->bitPos, (uint64_t)count * 8u))
        return ASN_ERR_BUF_END;
    uint32_t fill = dest->bitPos >> 3;
    if (fill > dest->size) return ASN_ERR_BUF_END;
    uint32_t room = dest->size - fill;
    /* The destination takes at most the room it has left, while the source still advances by the
       full count below. */
    uint32_t n = count < room ? count : room;
    if (asn_copy(dest->buf + fill, room, stream->buf + at, n)) return ASN_ERR_BUF_END;
    stream->bitPos += count * 8u;
    dest->bitPos = (fill + n) * 8u;
    return 0;
}

/* Reads the source in 16-bit steps, with a final single octet when count is odd. For example,
   count 5 reads 2, 2 and 1 octets. */
uint32_t AsnPerCopyUnalignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count)
{
    uint32_t fill = dest->bitPos >> 3;
    uint32_t v;
    for (uint32_t i = 0; i < count;) {
        uint32_t take = (count - i) >= 2 ? 2 : 1;
        if (AsnPerReadBits(stream, 8u * take, &v) != 0) {
            /* On a read failure, dest keeps the octets already written. The source stops after the
               last chunk that was read. */
            dest->bitPos = fill * 8u;
            return ASN_ERR_BUF_END;
        }
        for (uint32_t k = 0; k < take; k++) {
            uint8_t o = (uint8_t)(v >> (8u * (take - 1u - k)));
            /* Octets beyond dest->size are dropped, but the source still consumes them. */
            if (fill < dest->size) dest->buf[fill++] = o;
        }
        i += take;
    }
    dest->bitPos = fill * 8u;
    return 0;
}
