// PER bit primitives: widths, readers near and past the end, writers that
// keep neighbouring bits, the flag-bit rule and octet copies.
#include <gtest/gtest.h>
#include "test_support.h"

using namespace orvane_test;

TEST(Bits, Widths)
{
    struct { uint32_t v; uint8_t bits; } w32[] = {
        { 0, 1 }, { 1, 1 }, { 255, 8 }, { 256, 9 }, { 65535, 16 }, { 0x1000000, 25 }, { 4294967295u, 32 } };
    for (auto &c : w32) {
        uint8_t b;
        AsnPerGetBitWidth(c.v, &b);
        EXPECT_EQ(b, c.bits) << c.v;
    }
    uint8_t b;
    AsnPerGetBitWidth64(1ull << 63, &b);
    EXPECT_EQ(b, 64);
    AsnPerGetBitWidth64(0x1FFFFFFFFull, &b);
    EXPECT_EQ(b, 33);
    struct { uint64_t v; uint8_t octets; } bw[] = { { 0, 1 }, { 255, 1 }, { 0x100, 2 }, { 0x00FFFFFFFFFFFFFFull, 7 }, { 1ull << 63, 8 } };
    for (auto &c : bw) {
        AsnPerGetByteWidth(c.v, &b);
        EXPECT_EQ(b, c.octets) << c.v;
    }
    uint64_t top = 99;
    AsnPerGetByteWidthForInt(0x80, &b, &top);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(top, 0x80u);
    AsnPerGetByteWidthForInt(0x7F, &b, &top);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(top, 0u);
    top = 99;
    AsnPerGetByteWidthForInt(0x0100000000000000ull, &b, &top);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(top, 99u);
}

TEST(Bits, ReadersNearAndPastTheEnd)
{
    Stream one(std::vector<uint8_t>{ 0xB5 });
    uint32_t v = 0;
    one.s.bitPos = 3;
    EXPECT_EQ(AsnPerReadBits(&one.s, 7, &v), ASN_ERR_BUF_END);
    EXPECT_EQ(one.s.bitPos, 3u);
    EXPECT_EQ(AsnPerReadBits(&one.s, 5, &v), 0u);
    EXPECT_EQ(v, 0x15u);
    EXPECT_EQ(one.s.bitPos, 8u);
    EXPECT_EQ(AsnPerReadBits(&one.s, 0, &v), 0u);
    EXPECT_EQ(v, 0u);

    // 32 bits at bit 4 with exactly 36 bits left equals the fast path.
    std::vector<uint8_t> b = { 0x12, 0x34, 0x56, 0x78, 0x9A };
    Stream nearEnd(b);
    nearEnd.s.bitPos = 4;
    ASSERT_EQ(AsnPerReadBits(&nearEnd.s, 32, &v), 0u);
    EXPECT_EQ(v, 0x23456789u);
    b.resize(16);
    Stream fast(b);
    fast.s.bitPos = 4;
    uint32_t w = 0;
    ASSERT_EQ(AsnPerReadBits(&fast.s, 32, &w), 0u);
    EXPECT_EQ(v, w);

    // 64 bits at bit 5 use nine octets only: the tenth is outside the stream.
    std::vector<uint8_t> nine = { 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xF8 };
    Stream s9(nine);
    s9.s.bitPos = 5;
    uint64_t ll = 0;
    ASSERT_EQ(AsnPerGetLLNBit(&s9.s, 64, &ll), 0u);
    EXPECT_EQ(ll, 0xE01FE01FE01FE01Full);
    EXPECT_EQ(s9.s.bitPos, 69u);
    s9.s.bitPos = 9;  // 63 bits left: 67 asks for 64 and fails, consuming nothing
    EXPECT_EQ(AsnPerGetLLNBit(&s9.s, 67, &ll), ASN_ERR_BUF_END);
    EXPECT_EQ(s9.s.bitPos, 9u);
}

TEST(Bits, WritersKeepNeighbouringBits)
{
    Stream s(2, 0xFF);
    ASSERT_EQ(AsnPerPutLLNBit(&s.s, 6, 3, 0), 0u);
    EXPECT_EQ(hex(s.bytes.data(), 2), "FC7F");
    Stream z(2, 0x00);
    ASSERT_EQ(AsnPerPutLLNBit(&z.s, 6, 3, 7), 0u);
    EXPECT_EQ(hex(z.bytes.data(), 2), "0380");
    EXPECT_EQ(AsnPerPutLLNBit(&z.s, 16, 1, 1), ASN_ERR_BUF_FULL);
    EXPECT_EQ(hex(z.bytes.data(), 2), "0380");
    Stream w(10, 0xFF);
    ASSERT_EQ(AsnPerPutLLNBit(&w.s, 5, 64, 0x0123456789ABCDEFull), 0u);
    uint64_t back;
    w.s.bitPos = 5;
    ASSERT_EQ(AsnPerGetLLNBit(&w.s, 64, &back), 0u);
    EXPECT_EQ(back, 0x0123456789ABCDEFull);
    EXPECT_EQ(w.bytes[0] >> 3, 0x1F);
    EXPECT_EQ(w.bytes[8] & 0x07, 0x07);

    uint8_t src[] = { 0xAB, 0xC0 };
    Stream c(3, 0xFF);
    uint32_t np = 0;
    ASSERT_EQ(AsnPerCopyBitStrIntoStream(&c.s, src, 10, 3, &np), 0u);
    EXPECT_EQ(np, 13u);
    EXPECT_EQ(hex(c.bytes.data(), 3), "F57FFF");
    EXPECT_EQ(AsnPerCopyBitStrIntoStream(&c.s, src, 16, 10, &np), ASN_ERR_BUF_FULL);
    uint32_t pos = 4;
    Stream a(3);
    ASSERT_EQ(AsnPerPutArrBytes(&a.s, src, 2, &pos), 0u);
    EXPECT_EQ(pos, 20u);
    EXPECT_EQ(hex(a.bytes.data(), 3), "0ABC00");
    EXPECT_EQ(AsnPerPutArrBytes(&a.s, src, 1, &pos), ASN_ERR_BUF_FULL);
    EXPECT_EQ(pos, 20u);
}

// The field writer behind the unaligned whole numbers, against a bit-by-bit
// model: every width at every position of a 40-octet buffer, over a
// background of ones and of zeros, so both the eight-octet word path (within
// one word and across two) and the path near the end are taken.
TEST(Bits, FieldWriterAtEveryPositionAndWidth)
{
    const size_t size = 40;
    for (uint8_t fill : { 0x00, 0xFF }) {
        for (uint32_t n = 1; n <= 32; n++) {
            const uint32_t ub = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
            const uint32_t value = 0x9E3779B9u & ub;
            for (uint32_t pos = 0; pos + n <= size * 8; pos++) {
                Stream s(size, fill);
                std::vector<uint8_t> want(size, fill);
                for (uint32_t i = 0; i < n; i++) {
                    uint32_t bit = (value >> (n - 1 - i)) & 1u, at = pos + i;
                    uint8_t m = (uint8_t)(0x80u >> (at & 7u));
                    want[at >> 3] = bit ? (uint8_t)(want[at >> 3] | m) : (uint8_t)(want[at >> 3] & ~m);
                }
                uint32_t next = 0;
                ASSERT_EQ(AsnPerPutInt(&s.s, pos, &next, value, 0, ub, 0, 0), 0u) << n << " bits at " << pos;
                EXPECT_EQ(next, pos + n);
                ASSERT_EQ(hex(s.bytes.data(), size), hex(want.data(), size)) << n << " bits at " << pos;
            }
            Stream full(size, fill);
            uint32_t next = 7;
            EXPECT_EQ(AsnPerPutInt(&full.s, size * 8 - n + 1, &next, value, 0, ub, 0, 0), ASN_ERR_BUF_FULL);
            EXPECT_EQ(next, 7u);
        }
    }
}

// Bit strings in arrays and 8-bit characters are copied out of the input
// octet by octet: the same bits at every starting shift, against a
// bit-by-bit model. A bit string longer than its array fails (22) without
// moving past its bits; the character reader keeps what its record holds
// and skips the rest (its callers compare the count with the capacity).
TEST(Bits, ArrayReadersAtEveryShift)
{
    std::vector<uint8_t> src(24);
    for (size_t i = 0; i < src.size(); i++) src[i] = (uint8_t)(0x5Au * (i + 3) + (i >> 1));
    auto bit = [&](uint32_t at) { return (src[at >> 3] >> (7u - (at & 7u))) & 1u; };
    for (uint32_t shift = 0; shift < 8; shift++) {
        for (uint32_t nbits : { 1u, 7u, 8u, 13u, 32u, 64u, 96u, 97u, 100u }) {
            // SIZE (nbits): no length field, the bits start at `shift`
            Stream s(src);
            s.s.bitPos = shift;
            uint8_t dst[16] = {};
            uint32_t cap = 96, got = cap;
            if (nbits > cap) {
                EXPECT_EQ(AsnPerGetBitStrArr(&s.s, dst, &got, nbits, nbits, 0, 0), ASN_ERR_BUF_END);
                EXPECT_EQ(got, cap);
                EXPECT_EQ(s.s.bitPos, shift);
                continue;
            }
            ASSERT_EQ(AsnPerGetBitStrArr(&s.s, dst, &got, nbits, nbits, 0, 0), 0u) << shift << "/" << nbits;
            EXPECT_EQ(got, nbits);
            EXPECT_EQ(s.s.bitPos, shift + nbits);
            for (uint32_t i = 0; i < nbits; i++)
                ASSERT_EQ((dst[i >> 3] >> (7u - (i & 7u))) & 1u, bit(shift + i)) << shift << "/" << nbits << " bit " << i;
        }
        Stream c(src);
        c.s.bitPos = shift;
        uint8_t chars[5] = {};
        AsnBitStream d = { sizeof chars, chars, 0 };
        ASSERT_EQ(AsnPerGetknownMultiCharStrArr(&c.s, &d, 9, 8), 0u);
        EXPECT_EQ(c.s.bitPos, shift + 72);
        EXPECT_EQ(d.bitPos, 40u);
        for (uint32_t i = 0; i < 40; i++)
            ASSERT_EQ((chars[i >> 3] >> (7u - (i & 7u))) & 1u, bit(shift + i)) << shift << " char bit " << i;
    }
}

TEST(Bits, FlagBitRule)
{
    // A BOOLEAN at the end of the input reads FALSE without moving.
    AsnDescriptor d{};
    d.enc = AsnPerEncodeBool;
    d.dec = AsnPerDecodeBool;
    uint8_t v = 7;
    Stream s(std::vector<uint8_t>{ 0x80 });
    s.s.bitPos = 8;
    AsnCtx ctx{};
    ctx.stream = &s.s;
    AsnPerDecodeBool(&d, &v, &ctx);
    EXPECT_EQ(ctx.ret, 0u);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(s.s.bitPos, 8u);
}

TEST(Bits, OctetCopies)
{
    std::vector<uint8_t> in = { 1, 2, 3, 4, 5 };
    Stream s(in);
    uint8_t out[3] = {};
    AsnBitStream dst{ 3, out, 0 };
    ASSERT_EQ(AsnPerCopyAlignedOctets(&s.s, &dst, 5), 0u);
    EXPECT_EQ(dst.bitPos, 24u);
    EXPECT_EQ(s.s.bitPos, 40u);
    EXPECT_EQ(hex(out, 3), "010203");
    s.s.bitPos = 8;
    EXPECT_EQ(AsnPerCopyAlignedOctets(&s.s, &dst, 5), ASN_ERR_BUF_END);
    Stream u(in);
    u.s.bitPos = 4;
    uint8_t o2[2] = {};
    AsnBitStream d2{ 2, o2, 0 };
    ASSERT_EQ(AsnPerCopyUnalignedOctets(&u.s, &d2, 3), 0u);
    EXPECT_EQ(hex(o2, 2), "1020");
    EXPECT_EQ(d2.bitPos, 16u);
    EXPECT_EQ(u.s.bitPos, 28u);
    EXPECT_EQ(AsnPerCopyUnalignedOctets(&u.s, &d2, 2), ASN_ERR_BUF_END);
}
