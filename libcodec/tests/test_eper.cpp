// EPER routines: one row per routine and bound, the failure codes, and the
// rows whose field is also an aligned-PER constrained whole number (a range
// of 256 or 65536 values at an octet boundary) cross-checked against
// Erlang's asn1.
#include <gtest/gtest.h>
#include <cstring>
#include "erlang_runner.h"
#include "routine_harness.h"

using namespace orvane_test;

namespace {

struct EperRow {
    const char *name;
    AsnTypeRoutine enc, dec;
    int64_t lb;
    uint32_t startBit;  // bits written before the field (as ones)
    int64_t value;
    uint32_t width;     // octets of the C value
    const char *hex;    // the octets from octet 0
    const char *asn1;   // the same field as aligned PER (start bit 0), or nullptr
};

const EperRow kRows[] = {
    { "u8_200", AsnEperEncodeIntU8, AsnEperDecodeIntU8, 0, 0, 200, 1, "C8", "INTEGER (0..255)" },
    { "u16_1234", AsnEperEncodeIntU16, AsnEperDecodeIntU16, 0, 0, 0x1234, 2, "1234", "INTEGER (0..65535)" },
    // the field starts at the next octet; the pad bits go out as zero
    { "u16_at_bit_3", AsnEperEncodeIntU16, AsnEperDecodeIntU16, 0, 3, 0x1234, 2, "E01234", nullptr },
    { "u32_max", AsnEperEncodeIntU32, AsnEperDecodeIntU32, 0, 0, 0xFFFFFFFF, 4, "FFFFFFFF", nullptr },
    { "s8_m5_lb_m10", AsnEperEncodeIntS8, AsnEperDecodeIntS8, -10, 0, -5, 1, "05", nullptr },
    { "s8_m128", AsnEperEncodeIntS8, AsnEperDecodeIntS8, -128, 0, -128, 1, "00", "INTEGER (-128..127)" },
    { "s8_127", AsnEperEncodeIntS8, AsnEperDecodeIntS8, -128, 0, 127, 1, "FF", "INTEGER (-128..127)" },
    { "s16_m1", AsnEperEncodeIntS16, AsnEperDecodeIntS16, -32768, 0, -1, 2, "7FFF", "INTEGER (-32768..32767)" },
    { "s16_at_bit_9", AsnEperEncodeIntS16, AsnEperDecodeIntS16, -1000, 9, 1000, 2, "FF8007D0", nullptr },
    { "s32_0_lb_min", AsnEperEncodeIntS32, AsnEperDecodeIntS32, INT32_MIN, 0, 0, 4, "80000000", nullptr },
    { "s32_m70000_lb_m70000", AsnEperEncodeIntS32, AsnEperDecodeIntS32, -70000, 0, -70000, 4, "00000000", nullptr },
};

AsnDescriptor eper_desc(const EperRow &r)
{
    AsnDescriptor d{};
    d.info.vint.width = (uint8_t)r.width;
    d.csize = r.width;
    d.lb = r.lb;
    d.asn1Type = ASN1_TYPE_INTEGER;
    d.localTag = { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT };
    d.enc = r.enc;
    d.dec = r.dec;
    return d;
}

int64_t read_value(const uint8_t *b, uint32_t width, bool isSigned)
{
    int64_t v = 0;
    memcpy(&v, b, width);
    if (isSigned && width < 8 && (v >> (8 * width - 1)) & 1) v -= (int64_t)1 << (8 * width);
    return v;
}

TEST(Eper, RowsEncodeAndDecode)
{
    Codec c;
    for (const EperRow &r : kRows) {
        SCOPED_TRACE(r.name);
        AsnDescriptor d = eper_desc(r);
        alignas(8) uint8_t value[8] = {};
        memcpy(value, &r.value, r.width);
        Stream out(8, 0xFF);
        out.s.bitPos = r.startBit;
        c.ctx->stream = &out.s;
        c.ctx->ret = 0;
        d.enc(&d, value, c.ctx);
        ASSERT_EQ(c.ctx->ret, 0u);
        EXPECT_EQ(out.used(), r.hex);
        EXPECT_EQ(out.s.bitPos, 4u * strlen(r.hex));

        Stream in(unhex(r.hex));
        in.s.bitPos = r.startBit;
        alignas(8) uint8_t back[8];
        memset(back, 0xAA, sizeof back);
        c.ctx->stream = &in.s;
        c.ctx->ret = 0;
        d.dec(&d, back, c.ctx);
        ASSERT_EQ(c.ctx->ret, 0u);
        EXPECT_EQ(read_value(back, r.width, r.lb < 0), r.value);
        EXPECT_EQ(back[r.width], 0xAA);
        EXPECT_EQ(in.s.bitPos, 4u * strlen(r.hex));
    }
}

TEST(Eper, FieldsPastTheEndFailInPlace)
{
    Codec c;
    AsnDescriptor u32 = eper_desc(kRows[3]), s16 = eper_desc(kRows[8]);
    uint32_t v = 7;
    Stream in(unhex("010203"));
    c.ctx->stream = &in.s;
    c.ctx->ret = 0;
    u32.dec(&u32, &v, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_END);
    EXPECT_EQ(in.s.bitPos, 0u);
    EXPECT_EQ(v, 7u);
    // the alignment counts: from bit 1 only two octets are left
    Stream in2(unhex("FF0102"));
    in2.s.bitPos = 1;
    c.ctx->stream = &in2.s;
    c.ctx->ret = 0;
    u32.dec(&u32, &v, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_END);
    EXPECT_EQ(in2.s.bitPos, 1u);

    Stream out(2);
    out.s.bitPos = 1;
    c.ctx->stream = &out.s;
    c.ctx->ret = 0;
    int16_t sv = 5;
    s16.enc(&s16, &sv, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_FULL);
    EXPECT_EQ(out.s.bitPos, 1u);

    // the signed decoders store only while no failure is pending
    Stream in3(unhex("0005"));
    c.ctx->stream = &in3.s;
    c.ctx->ret = ASN_ERR_DEC_RANGE;
    sv = 99;
    s16.dec(&s16, &sv, c.ctx);
    EXPECT_EQ(sv, 99);
}

// A field whose end lies beyond the last bit position of 32 bits fails in
// place, as one past the end of the input does (the position wrapped to 0).
TEST(Eper, FieldsBeyondTheLastPositionFail)
{
    HugeStream in(HugeStream::kReach + 1u);
    ASSERT_NE(in.s.buf, nullptr);
    Codec c;
    AsnDescriptor u8 = eper_desc(kRows[0]), u16 = eper_desc(kRows[1]);
    uint16_t v = 7;
    c.ctx->stream = &in.s;
    in.s.bitPos = 8u * (HugeStream::kReach - 1u);
    c.ctx->ret = 0;
    u16.dec(&u16, &v, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_END);
    EXPECT_EQ(in.s.bitPos, 8u * (HugeStream::kReach - 1u));
    c.ctx->ret = 0;
    u16.enc(&u16, &v, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_FULL);
    c.ctx->ret = 0;
    u8.dec(&u8, &v, c.ctx);
    EXPECT_EQ(c.ctx->ret, 0u);
    EXPECT_EQ(in.s.bitPos, 8u * HugeStream::kReach);
}

TEST(Eper, ErlangAgreesWhereTheFieldIsAperToo)
{
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    std::string types, body;
    for (size_t i = 0; i < std::size(kRows); i++) {
        const EperRow &r = kRows[i];
        if (r.asn1 == nullptr) continue;
        std::string t = "T" + std::to_string(i), k = std::to_string(i), v = std::to_string(r.value);
        types += t + " ::= " + r.asn1 + "\n";
        body += "  {ok, E" + k + "} = 'OrvA':encode('" + t + "', " + v + "),\n";
        body += "  io:format(\"enc" + k + " ~s~n\", [H(E" + k + ")]),\n";
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    for (size_t i = 0; i < std::size(kRows); i++) {
        if (kRows[i].asn1 == nullptr) continue;
        SCOPED_TRACE(kRows[i].name);
        EXPECT_EQ(out["enc" + std::to_string(i)], kRows[i].hex);
    }
}

}  // namespace
