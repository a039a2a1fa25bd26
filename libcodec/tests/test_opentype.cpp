// Open types: reservation and patching with the table's 0x800 hint,
// fragments written, joined in place and restored, skipping with blanking,
// indexes.
#include <gtest/gtest.h>
#include "test_routines.h"

using namespace orvane_test;

namespace {

struct OtFixture {
    AsnDescriptor desc = blob_desc();
    AsnOtMemberDesc member{};
    AsnCtx ctx{};
    explicit OtFixture(uint8_t aligned)
    {
        member.desc = &desc;
        member.ieId = 0x1234;
        member.critic = 1;
        ctx.aligned = aligned;
    }
    std::string encode(Stream &s, uint32_t n, uint8_t fill = 0xAB)
    {
        Blob b{ n, fill, {} };
        s.s.bitPos = 0;
        ctx.stream = &s.s;
        ctx.ret = 0;
        AsnPerEncodeIeField(&member, &b, &ctx);
        return ctx.ret ? "ERR" + std::to_string(ctx.ret) : s.used();
    }
};

std::string rep(uint32_t n, const char *octet)
{
    std::string s;
    for (uint32_t i = 0; i < n; i++) s += octet;
    return s;
}

}  // namespace

TEST(OpenType, LengthReservationFollowsTheHint)
{
    // The table's 0x800 bit reserves two length octets, else one; a value
    // that does not fit its reservation moves, so the bytes are the same
    // either way. The descriptor itself is never written: every thread that
    // codes with the same tables reads it.
    for (uint16_t hint : { 0, 0x800 }) {
        SCOPED_TRACE(hint);
        OtFixture f(1);
        f.desc.attrs |= hint;
        const uint16_t attrs = f.desc.attrs;
        Stream s(300);
        EXPECT_EQ(f.encode(s, 200), "1234" "40" "80C8" + rep(200, "AB"));
        EXPECT_EQ(f.encode(s, 10), "1234" "40" "0A" + rep(10, "AB"));
        EXPECT_EQ(f.encode(s, 127), "1234" "40" "7F" + rep(127, "AB"));
        EXPECT_EQ(f.encode(s, 128), "1234" "40" "8080" + rep(128, "AB"));
        // An empty value is one zero octet.
        EXPECT_EQ(f.encode(s, 0), "1234" "40" "0100");
        EXPECT_EQ(f.desc.attrs, attrs);
    }
}

TEST(OpenType, UnalignedLengthAndPadding)
{
    OtFixture f(0);
    Stream s(300);
    // UPER: identifier 16 bits, criticality 2 bits, then the length and the
    // value without alignment; the value's octets keep their bit offset.
    EXPECT_EQ(f.encode(s, 2, 0xFF), "1234" "40" "BF" "FF" "C0");
    std::string big = f.encode(s, 130, 0xFF);
    EXPECT_EQ(big.substr(0, 12), "123460" "20BF" "FF");   // 01 + 1000000010000010 + ...
    EXPECT_EQ(f.desc.attrs & 0x800, 0);
    f.desc.attrs |= 0x800;  // two octets reserved: a short value moves down
    Stream t(300);          // (bits past the end are not written: a clean stream)
    EXPECT_EQ(f.encode(t, 2, 0xFF), "1234" "40" "BF" "FF" "C0");
    EXPECT_EQ(f.encode(t, 130, 0xFF), big);
}

TEST(OpenType, FragmentsWrittenJoinedAndRestored)
{
    OtFixture f(1);
    for (uint32_t n : { 16384u, 40000u }) {
        SCOPED_TRACE(n);
        Stream s(n + 16);
        std::vector<uint8_t> pattern(n);
        for (uint32_t i = 0; i < n; i++) pattern[i] = (uint8_t)(i * 7 + i / 251);
        // Encode through a routine that writes the pattern.
        AsnDescriptor d = blob_desc();
        d.enc = [](const AsnDescriptor *, void *v, AsnCtx *c) {
            auto *p = static_cast<std::vector<uint8_t> *>(v);
            c->ret = AsnPerPutArrBytes(c->stream, p->data(), (uint32_t)p->size(), &c->stream->bitPos);
        };
        f.member.desc = &d;
        f.ctx.stream = &s.s;
        AsnPerEncodeIeField(&f.member, &pattern, &f.ctx);
        ASSERT_EQ(f.ctx.ret, 0u);
        const uint8_t *o = s.bytes.data() + 3;  // after identifier and criticality
        ASSERT_EQ(o[0], 0xC1);
        EXPECT_EQ(memcmp(o + 1, pattern.data(), 16384), 0);
        if (n == 16384) {
            EXPECT_EQ(o[16385], 0x00);
            EXPECT_EQ(s.s.bitPos, (3u + 1 + 16384 + 1) * 8);
        } else {
            EXPECT_EQ(o[16385], 0xC1);
            EXPECT_EQ(memcmp(o + 16386, pattern.data() + 16384, 16384), 0);
            EXPECT_EQ(hex(o + 32770, 2), "9C40");
            EXPECT_EQ(memcmp(o + 32772, pattern.data() + 32768, 7232), 0);
        }
        // Join in place, then restore byte for byte.
        std::vector<uint8_t> wire(s.bytes.begin(), s.bytes.begin() + s.s.bitPos / 8);
        Stream in(wire);
        in.s.bitPos = 24;
        uint32_t len = 0;
        ASSERT_EQ(AsnPerGetOtLength(&in.s, 1, &len), 0u);
        EXPECT_EQ(len, n);
        uint32_t headers = n == 16384 ? 1 : 3;
        EXPECT_EQ(in.s.bitPos, (4u + headers) * 8);  // the headers collect in front
        EXPECT_EQ(memcmp(in.bytes.data() + 4 + headers, pattern.data(), n), 0);
        AsnPerFixAperOtLength(in.bytes.data(), 24, in.s.bitPos, len);
        EXPECT_EQ(in.bytes, wire);
    }
}

TEST(OpenType, BadFragmentsAndLengthsAreRefused)
{
    // Second header 0xC5: 19.
    std::vector<uint8_t> w(16384 + 4, 0);
    w[0] = 0xC1;
    w[16385] = 0xC5;
    Stream a(w);
    uint32_t len;
    EXPECT_EQ(AsnPerGetOtLength(&a.s, 1, &len), ASN_ERR_LENGTH);
    // A first fragment longer than the input: refused before anything moves.
    std::vector<uint8_t> shortFrag(100, 0);
    shortFrag[0] = 0xC4;
    Stream b(shortFrag);
    EXPECT_EQ(AsnPerGetOtLength(&b.s, 1, &len), ASN_ERR_LENGTH);
    // A missing final header: past the end.
    std::vector<uint8_t> noFinal(16385, 0);
    noFinal[0] = 0xC1;
    Stream c(noFinal);
    EXPECT_EQ(AsnPerGetOtLength(&c.s, 1, &len), ASN_ERR_BUF_END);
    // Fault mend: a plain length longer than what remains is 22 and does not move.
    Stream d(unhex("0A0102"));
    EXPECT_EQ(AsnPerGetOtLength(&d.s, 1, &len), ASN_ERR_BUF_END);
    Stream e(unhex("0A0102"));
    EXPECT_EQ(AsnPerGetOtLength(&e.s, 0, &len), ASN_ERR_BUF_END);
}

TEST(OpenType, EncoderWithoutRoomReportsBufferFull)
{
    // Fault mend: a 200-octet value fits the buffer only with the one-octet
    // reservation; moving it up for the two-octet length has no room.
    OtFixture f(1);
    Stream s(3 + 1 + 200);
    EXPECT_EQ(f.encode(s, 200), "ERR12");
    Stream u(4 + 200);
    OtFixture g(0);
    EXPECT_EQ(g.encode(u, 200), "ERR12");
}

TEST(OpenType, UnknownExtensionsSkippedAndBlanked)
{
    // Count 0 and one presence bit set (one octet), an aligned length 5, contents.
    for (uint8_t aligned : { 1, 0 }) {
        Stream s(unhex("01050102030405FF"));
        uint8_t flags = 0;
        ASSERT_EQ(AsnPerSkipExtUnsupported(&s.s, aligned, &flags, 1), 0u);
        EXPECT_EQ(flags, 1);
        EXPECT_EQ(s.s.bitPos, 56u);
        if (aligned) EXPECT_EQ(hex(s.bytes.data(), 8), "01057E7E7E7E7EFF");
        else EXPECT_EQ(hex(s.bytes.data(), 8), "01050102030405FF");  // UPER input never changes
    }
    Stream bad(unhex("01"));
    uint8_t flags = 0;
    EXPECT_EQ(AsnPerSkipExtUnsupported(&bad.s, 1, &flags, 0), ASN_ERR_NOT_IMPL);
    Stream tooLong(unhex("010A01"));
    EXPECT_EQ(AsnPerSkipExtUnsupported(&tooLong.s, 1, &flags, 0), ASN_ERR_NOT_IMPL);
}

TEST(OpenType, AfterDecodeMovesToTheEnd)
{
    Stream s(unhex("0102030405"));
    s.s.bitPos = 12;
    Asn1ProcessOpenTypeAfterDecode(8, 3, 1, 1, &s.s);
    EXPECT_EQ(s.s.bitPos, 32u);
    EXPECT_EQ(hex(s.bytes.data(), 5), "01027E7E05");
    s.s.bitPos = 39;
    Asn1ProcessOpenTypeAfterDecode(8, 2, 0, 1, &s.s);
    EXPECT_EQ(s.s.bitPos, 24u);
}

TEST(Indexes, ChoiceAndEnumerated)
{
    struct Row { bool choice; uint32_t index, lb, ub; uint8_t aligned, ext; const char *hex; };
    const Row rows[] = {
        { true, 2, 1, 3, 1, 1, "20" },        // 0 then 01
        { true, 5, 1, 3, 1, 1, "81" },        // 1 0 000001
        { true, 67, 1, 3, 1, 1, "BF" },
        { true, 3, 1, 3, 0, 0, "80" },
        { false, 2, 0, 2, 1, 1, "40" },       // 0 then 10
        { false, 65, 0, 3, 1, 1, "BD" },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.hex);
        Stream s(4);
        uint32_t rc = r.choice ? AsnPerPutChoice(&s.s, 0, &s.s.bitPos, r.index, r.lb, r.ub, r.aligned, r.ext)
                               : AsnPerPutEnum(&s.s, 0, &s.s.bitPos, r.index, r.lb, r.ub, r.aligned);
        ASSERT_EQ(rc, 0u);
        EXPECT_EQ(s.used(), r.hex);
        uint32_t end = s.s.bitPos;
        s.s.bitPos = 0;
        uint32_t back = 0;
        if (r.choice) {
            uint8_t c = 0;
            ASSERT_EQ(AsnPerGetChoice(&s.s, &c, r.lb, r.ub, r.aligned, r.ext), 0u);
            back = c;
        } else {
            ASSERT_EQ(AsnPerGetEnum(&s.s, &back, r.lb, r.ub, r.aligned, 1), 0u);
        }
        EXPECT_EQ(back, r.index);
        EXPECT_EQ(s.s.bitPos, end);
    }
    Stream s(4);
    uint32_t p;
    EXPECT_EQ(AsnPerPutChoice(&s.s, 0, &p, 68, 1, 3, 1, 1), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnPerPutEnum(&s.s, 0, &p, 66, 0, 3, 1), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnPerPutChoice(&s.s, 0, &p, 4, 1, 3, 1, 0), ASN_ERR_ENC_RANGE);
    Stream ext64(unhex("C0"));
    uint8_t c;
    EXPECT_EQ(AsnPerGetChoice(&ext64.s, &c, 1, 3, 1, 1), ASN_ERR_UNSUPPORTED);
}

TEST(Support, UtcTimeAndEmptyContainer)
{
    auto chk = [](const char *t) { return AsnPerCheckUTCTimeValidity((uint16_t)strlen(t), (const uint8_t *)t); };
    EXPECT_EQ(chk("9912312359Z"), 0u);
    EXPECT_EQ(chk("991231235960Z"), ASN_ERR_UTCTIME);
    EXPECT_EQ(chk("991231235959Z"), 0u);
    EXPECT_EQ(chk("9912312359+0100"), 0u);
    EXPECT_EQ(chk("9913312359Z"), ASN_ERR_UTCTIME);
    EXPECT_EQ(chk("9912312359ZZ"), ASN_ERR_UTCTIME);
    AsnDescriptor leaf{};
    AsnOtMemberDesc m[2] = {};
    m[0].desc = m[1].desc = &leaf;
    m[0].attrs = ASN_MEM_OPTIONAL | ASN_MEM_BIT_OPT;
    m[0].pridx = 1;
    m[1].attrs = ASN_MEM_OPTIONAL | ASN_MEM_CNT_OPT;
    m[1].offset = 2;
    AsnDescriptor c{};
    c.memberCount = 2;
    c.members.ot = m;
    uint8_t v[4] = {};
    EXPECT_EQ(AsnPerIsEmptyContainer(&c, v), 1);
    v[0] = 2;
    EXPECT_EQ(AsnPerIsEmptyContainer(&c, v), 0);
    v[0] = 0;
    v[2] = 1;
    EXPECT_EQ(AsnPerIsEmptyContainer(&c, v), 0);
}

// One-octet lengths: accepted exactly when the contents are all in the input,
// whatever the bit position and however much input follows.
TEST(OpenType, ShortLengthsNeedAllTheirContents)
{
    for (uint8_t aligned = 0; aligned < 2; aligned++)
        for (uint32_t at = 0; at < 8; at++)
            for (uint32_t l : { 0u, 3u, 5u, 127u })
                for (int extra = -1; extra <= 4; extra++) {
                    SCOPED_TRACE(testing::Message() << "aligned " << int(aligned) << " at " << at << " length " << l
                                                    << " extra " << extra);
                    uint32_t lenBit = aligned ? (at + 7u) & ~7u : at;
                    uint32_t needBits = lenBit + 8u + 8u * l;
                    int size = (int)((needBits + 7u) / 8u) + extra;
                    if (size < 1) continue;
                    Stream in((size_t)size, 0);
                    for (uint32_t k = 0; k < 8; k++)
                        if ((l >> (7u - k)) & 1u) in.bytes[(lenBit + k) / 8] |= (uint8_t)(0x80u >> ((lenBit + k) % 8));
                    in.s.bitPos = at;
                    uint32_t len = 99;
                    uint32_t rc = AsnPerGetOtLength(&in.s, aligned, &len);
                    if (extra < 0) {
                        EXPECT_EQ(rc, ASN_ERR_BUF_END);
                        continue;
                    }
                    ASSERT_EQ(rc, 0u);
                    EXPECT_EQ(len, l);
                    EXPECT_EQ(in.s.bitPos, lenBit + 8u);
                }
}
