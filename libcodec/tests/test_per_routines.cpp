// PER type routines over the kinds table: exact bytes where the format fixes
// them, round trips (decode, then encode again to the same bits) in both
// variants, malformed input, and the fault mends.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include "routine_harness.h"

using namespace orvane_test;

namespace {

struct Value {
    alignas(8) uint8_t b[64] = {};
    template <class T> T &as() { return *reinterpret_cast<T *>(b); }
};

struct Row {
    const char *name;
    int kind;
    std::function<void(Value &)> set;
    const char *aper;   // expected octets in APER, nullptr: round trip only
    const char *uper;   // expected octets in UPER
};

void u8v(Value &v, uint8_t x) { v.b[0] = x; }

const std::vector<Row> &rows()
{
    static const std::vector<Row> r = {
        // X.691 form: INTEGER (-10..10, ...) value 0 is one octet 0x28 in APER
        { "intext_neg_root", K_INTEXT_NEG, [](Value &v) { v.as<int8_t>() = 0; }, "28", "28" },
        { "intext_neg_low", K_INTEXT_NEG, [](Value &v) { v.as<int8_t>() = -10; }, "00", "00" },
        { "intext_300", K_INTEXT, [](Value &v) { v.as<uint16_t>() = 300; }, "8002012C", "81009600" },
        { "intneg_m100", K_INTNEG, [](Value &v) { v.as<int8_t>() = -100; }, "00", "00" },
        { "intneg_100", K_INTNEG, [](Value &v) { v.as<int8_t>() = 100; }, "C8", "C8" },
        { "int64_max", K_INT64, [](Value &v) { v.as<uint64_t>() = ~0ull; }, "E0FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF" },
        { "intsc", K_INTSC, [](Value &v) { v.as<int64_t>() = 300; }, "020122", "020122" },
        { "intuc_neg", K_INTUC, [](Value &v) { v.as<int64_t>() = -129; }, "02FF7F", "02FF7F" },
        { "intapermax_0", K_INTAPERMAX, [](Value &v) { v.as<uint32_t>() = 0; }, "0000", nullptr },
        { "intapermax_big", K_INTAPERMAX, [](Value &v) { v.as<uint32_t>() = 0xFFFFFFFF; }, "C0FFFFFFFF", nullptr },
        { "intfixed", K_INTFIXED, [](Value &v) { v.as<uint64_t>() = 5; }, "00", "00" },
        { "enumaper_2", K_ENUMAPER, [](Value &v) { v.as<uint32_t>() = 2; }, "80", "80" },
        { "enumuper_5", K_ENUMUPER, [](Value &v) { v.as<uint16_t>() = 5; }, "A0", "A0" },
        { "enumfixed", K_ENUMFIXED, [](Value &v) { v.as<uint32_t>() = 2; }, "", "" },
        { "real_1", K_REAL, [](Value &v) { v.as<double>() = 1.0; }, "03800001", "03800001" },
        { "real_m05", K_REAL, [](Value &v) { v.as<double>() = -0.5; }, "03C0FF01", "03C0FF01" },
        { "real_2p200", K_REAL, [](Value &v) { v.as<double>() = std::ldexp(1.0, 200); }, "048100C801", "048100C801" },
        { "real_0", K_REAL, [](Value &v) { v.as<double>() = 0.0; }, "00", "00" },
        { "real_tiny", K_REAL, [](Value &v) { v.as<double>() = 1e-20; }, nullptr, nullptr },
        { "bitfixed_20", K_BITFIXED, [](Value &v) { v.b[0] = 0xAB, v.b[1] = 0xCD, v.b[2] = 0xE0; }, "ABCDE0", "ABCDE0" },
        { "bitfc_12", K_BITFC, [](Value &v) { v.as<HtBits>().count = 12, v.b[2] = 0xAB, v.b[3] = 0xC0; }, "16ABC0", "175780" },
        { "bituc_9", K_BITUC, [](Value &v) { v.as<HtBits>().count = 9, v.b[2] = 0xFF, v.b[3] = 0x80; }, "09FF80", "09FF80" },
        { "bitint_20", K_BITINT, [](Value &v) { v.as<uint32_t>() = 0xABCDE; }, "00ABCDE0", "55E6F0" },
        { "octint_3", K_OCTINT, [](Value &v) { v.as<uint32_t>() = 0x01FFFF; }, "01FFFF", "01FFFF" },
        { "octfixed_2", K_OCTFIXED, [](Value &v) { v.b[0] = 0x12, v.b[1] = 0x34; }, "1234", "1234" },
        { "octuc_5", K_OCTUC, [](Value &v) { v.as<HtBytes>().count = 5, memcpy(v.b + 2, "\x01\x02\x03\x04\x05", 5); }, "050102030405", "050102030405" },
        { "utf8", K_UTF8, [](Value &v) { v.as<HtBytes>().count = 2, memcpy(v.b + 2, "\xC3\xA9", 2); }, "02C3A9", "02C3A9" },
        { "unknownmulti", K_UNKNOWNMULTI, [](Value &v) { v.as<HtBytes>().count = 1, v.b[2] = 'A'; }, "0141", "0141" },
        { "knownmulti_uc", K_KNOWNMULTI, [](Value &v) { v.as<HtBytes>().count = 2, memcpy(v.b + 2, "Hi", 2); }, "024869", "0291A4" },
        { "utctime", K_UTCTIME, [](Value &v) { v.as<HtBytes>().count = 11, memcpy(v.b + 2, "9912312359Z", 11); }, nullptr, nullptr },
        { "seqbald", K_SEQBALD, [](Value &v) { v.b[1] = 0x12, v.b[2] = 0x34; }, "1234", "1234" },
        { "seqnoext_absent", K_SEQNOEXT, [](Value &v) { v.b[2] = 1; }, "40", "40" },
        { "seqnoext_present", K_SEQNOEXT, [](Value &v) { v.b[0] = 1, v.b[1] = 0xFF, v.b[2] = 1; }, "FFC0", "FFC0" },
        { "seqbaldext", K_SEQBALDEXT, [](Value &v) { v.b[1] = 0x12, v.b[2] = 0x34; }, "091A00", "091A00" },
        { "seqnotextyet", K_SEQNOTEXTYET, [](Value &v) { v.b[0] = 1, v.b[1] = 3, v.b[2] = 0; }, "40C0", "40C0" },
        { "seqdeadext", K_SEQDEADEXT, [](Value &v) { v.b[0] = 1, v.b[1] = 7, v.b[2] = 1; }, "81E0", "81E0" },
        { "seqdeadopt", K_SEQDEADOPT, [](Value &v) { v.b[0] = 1, v.b[1] = 7; }, "81C0", "81C0" },
        { "seqnousing", K_SEQNOUSING, [](Value &v) { v.b[0] = 3, v.b[1] = 7, v.b[2] = 9; }, "00", "00" },
        { "listuc", K_LISTUC, [](Value &v) { v.as<HtList4>().count = 2, v.b[2] = 5, v.b[3] = 6; }, "020506", "020506" },
        { "listfixed", K_LISTFIXED, [](Value &v) { v.as<HtList4>().count = 3, v.b[2] = 1, v.b[3] = 2, v.b[4] = 3; }, "010203", "010203" },
        { "listoverflow", K_LISTOVERFLOW, [](Value &v) { v.as<HtOverList>().count = 2, v.b[2] = 9, v.b[3] = 8; }, "209080", "209080" },
        { "slclist", K_SLCLIST, [](Value &v) { v.as<HtList4>().count = 1, v.b[2] = 0x42; }, "100007400142", nullptr },
        { "cmchoice", K_CMCHOICE, [](Value &v) { v.b[0] = 2, v.b[1] = 1; }, "C0", "C0" },
        { "null", K_NULL, [](Value &) {}, "", "" },
        { "intwordmore", K_INTWORDMORE, [](Value &v) { v.as<uint32_t>() = 70000; }, "40011170", "40011170" },
        { "intupermax", K_INTUPERMAX, [](Value &v) { v.as<uint32_t>() = 0xFFFFFFFE; }, "FFFFFFFE", "FFFFFFFE" },
        { "intuperfixed", K_INTUPERFIXED, [](Value &v) { v.as<uint16_t>() = 9; }, "", "" },
        { "bit8", K_BIT8, [](Value &v) { v.b[0] = 0x2D; }, "B4", "B4" },
        { "bit16ext", K_BIT16EXT, [](Value &v) { v.as<uint16_t>() = 0xABCD; }, "55E680", "55E680" },
        // SEQUENCE {} (LPP's messageClassExtension): no member table to walk
        { "seqempty", K_SEQEMPTY, [](Value &) {}, "", "" },
    };
    return r;
}

}  // namespace

TEST(PerRoutines, ExactBytesAndRoundTrips)
{
    Codec c;
    for (const Row &row : rows()) {
        for (uint8_t aligned : { 1, 0 }) {
            SCOPED_TRACE(std::string(row.name) + (aligned ? " APER" : " UPER"));
            const AsnDescriptor *d = &g_HtKDescriptors[row.kind];
            Value v;
            row.set(v);
            std::string bytes = c.enc(d, v.b, aligned);
            ASSERT_EQ(bytes.find("ERR"), std::string::npos) << bytes;
            const char *want = aligned ? row.aper : row.uper;
            if (want) {
                EXPECT_EQ(bytes, want);
            }
            uint32_t bits = c.bits;
            Value back;
            ASSERT_EQ(c.dec(d, bytes, back.b, aligned), 0u);
            EXPECT_EQ(c.in.s.bitPos, bits);
            EXPECT_EQ(c.enc(d, back.b, aligned), bytes);
            c.release();
        }
    }
}

TEST(PerRoutines, EncoderRefusals)
{
    Codec c;
    struct Case { const char *name; int kind; std::function<void(Value &)> set; const char *err; };
    const Case cases[] = {
        { "intneg_below", K_INTNEG, [](Value &v) { v.as<int8_t>() = -101; }, "ERR13" },
        { "intfixed_other", K_INTFIXED, [](Value &v) { v.as<uint64_t>() = 6; }, "ERR13" },
        { "octint_too_wide", K_OCTINT, [](Value &v) { v.as<uint32_t>() = 0x1000000; }, "ERR13" },
        { "bool_2", K_BOOL, [](Value &v) { u8v(v, 2); }, "ERR13" },
        { "enumaper_above", K_ENUMAPER, [](Value &v) { v.as<uint32_t>() = 4; }, "ERR13" },
        { "bitfc_over_capacity", K_BITFC, [](Value &v) { v.as<HtBits>().count = 65; }, "ERR22" },
        { "octuc_over_capacity", K_OCTUC, [](Value &v) { v.as<HtBytes>().count = 41; }, "ERR22" },
        { "utctime_12", K_UTCTIME, [](Value &v) { v.as<HtBytes>().count = 12, memcpy(v.b + 2, "991231235959", 12); }, "ERR29" },
        { "listuc_over_limit", K_LISTUC, [](Value &v) { v.as<HtList4>().count = 5; }, "ERR22" },
        { "scalable_null", K_SCALABLE, [](Value &v) { v.as<HtScalable>().count = 0; }, "ERR13" },
        { "slclist_over_limit", K_SLCLIST, [](Value &v) { v.as<HtList4>().count = 5; }, "ERR7" },
        { "cmchoice_0", K_CMCHOICE, [](Value &v) { v.b[0] = 0; }, "ERR13" },
        { "otchoice_0", K_OTCHOICE, [](Value &v) { v.b[0] = 0; }, "ERR14" },
        { "set", K_SET, [](Value &) {}, "ERR14" },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Value v;
        k.set(v);
        EXPECT_EQ(c.enc(&g_HtKDescriptors[k.kind], v.b, 1), k.err);
    }
    Value v;
    v.as<uint32_t>() = 0xABCDE;
    EXPECT_EQ(c.enc(&g_HtKDescriptors[K_BITINT], v.b, 1, 2), "ERR12");
}

std::string times(int n, const char *octet)
{
    std::string s;
    while (n-- > 0) s += octet;
    return s;
}

TEST(PerRoutines, MalformedInput)
{
    Codec c;
    struct Case { const char *name; int kind; std::string in; uint8_t aligned; uint32_t code; };
    const Case cases[] = {
        // Strings longer than their C value holds fail (22) rather than
        // losing their tail: one unit more than the capacity.
        { "octuc_41_of_40", K_OCTUC, "29" + times(41, "00"), 1, ASN_ERR_BUF_END },
        { "octuc_41_of_40_uper", K_OCTUC, "29" + times(41, "00"), 0, ASN_ERR_BUF_END },
        { "utf8_41_of_40", K_UTF8, "29" + times(41, "41"), 1, ASN_ERR_BUF_END },
        { "visible_41_of_40", K_KNOWNMULTI, "29" + times(41, "41"), 1, ASN_ERR_BUF_END },
        { "bituc_65_of_64", K_BITUC, "41" + times(8, "FF") + "80", 1, ASN_ERR_BUF_END },
        // extension bit 1, then a general length past the root size
        { "bitfc_65_of_64", K_BITFC, "80" "41" + times(8, "FF") + "80", 1, ASN_ERR_BUF_END },
        { "bitint_21_of_20", K_BITINT, "80" "15" "FFFFF8", 1, ASN_ERR_BUF_END },
        { "bit16ext_17_of_16", K_BIT16EXT, "80" "11" "FFFF80", 1, ASN_ERR_BUF_END },
        { "bit16ext_17_of_16_uper", K_BIT16EXT, "88" "FFFFC0", 0, ASN_ERR_BUF_END },
        { "bitfc_past_end", K_BITFC, "2C0A", 1, ASN_ERR_DEC_RANGE },
        { "octfc_past_end", K_OCTUC, "0501", 1, ASN_ERR_BUF_END },
        { "knownmulti_past_end", K_KNOWNMULTI, "0548", 1, ASN_ERR_BUF_END },
        { "utctime_bad", K_UTCTIME, "00" "3939313331323335395A3030", 1, ASN_ERR_UTCTIME },
        { "enumaper_above_root", K_ENUMAPER, "", 1, ASN_ERR_BUF_END },
        { "intfixed_ext", K_INTFIXED, "80", 0, ASN_ERR_UNSUPPORTED },
        { "real_plus_infinity", K_REAL, "0140", 1, ASN_ERR_UNSUPPORTED },
        { "real_length_past_end", K_REAL, "0980", 1, ASN_ERR_BUF_END },
        { "intuc_count", K_INTUC, "09", 1, ASN_ERR_DEC_RANGE },
        { "slclist_wrong_id", K_SLCLIST, "2000084001", 1, ASN_ERR_DEC_RANGE },
        { "slclist_value_past_ot", K_SLCLIST, "200007400042", 1, ASN_ERR_BUF_END },
        { "cmchoice_past_end", K_CMCHOICE, "", 1, ASN_ERR_BUF_END },
        { "set", K_SET, "", 1, ASN_ERR_UNSUPPORTED },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Value v;
        EXPECT_EQ(c.dec(&g_HtKDescriptors[k.kind], k.in, v.b, k.aligned), k.code);
        EXPECT_LE(c.in.s.bitPos, c.in.s.size * 8);
    }
}

TEST(PerRoutines, ListsNeverWritePastTheirLimit)
{
    // Fault mend: an unbounded count is a length and is bounded by the C value.
    Codec c;
    Value v;
    memset(v.b, 0xEE, sizeof v.b);
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_LISTUC], "06010203040506", v.b, 1), 0u);
    EXPECT_EQ(v.as<HtList4>().count, 4);
    EXPECT_EQ(hex(v.b + 2, 5), "01020304EE");    // the octet after the array untouched
    EXPECT_EQ(c.ctx->flags & 1, 1);
    EXPECT_EQ(c.in.s.bitPos, 56u);               // after all six items
    // A huge count that the input cannot back fails instead of writing.
    EXPECT_NE(c.dec(&g_HtKDescriptors[K_LISTUC], "BFFF0102", v.b, 1), 0u);
    EXPECT_EQ(hex(v.b + 2, 5), "01020304EE");
    // IE fields beyond the limit are skipped until one cannot be read; the
    // dropped items show in flags bit 0 also when that is the first of them.
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SLCLIST], "50" + times(4, "0007400142") + "00", v.b, 1), 0u);
    EXPECT_EQ(v.as<HtList4>().count, 4);
    EXPECT_EQ(c.ctx->flags & 1, 1);
}

TEST(PerRoutines, OverflowBlockFromTheListAllocator)
{
    Codec c;
    Value v;
    // limit 2, five items on the wire (length over 0..8: 4 bits in APER)
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_LISTOVERFLOW], "501020304050", v.b, 1), 0u);
    EXPECT_EQ(v.as<HtOverList>().count, 2);      // no allocator: items dropped
    EXPECT_EQ(c.ctx->flags & 1, 1);
    EXPECT_EQ(hex(v.b + 2, 2), "0102");
    c.ctx->listAlloc = ht_list_alloc;
    Value w;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_LISTOVERFLOW], "501020304050", w.b, 1), 0u);
    EXPECT_EQ(w.as<HtOverList>().count, 5);
    ASSERT_NE(w.as<HtOverList>().more, nullptr);
    EXPECT_EQ(hex(w.as<HtOverList>().more, 3), "030405");
    // and it encodes back from the block
    EXPECT_EQ(c.enc(&g_HtKDescriptors[K_LISTOVERFLOW], w.b, 1), "501020304050");
    ht_release(nullptr, nullptr);
    c.ctx->listAlloc = nullptr;
}

TEST(PerRoutines, ScalableListsUsePoolBlocks)
{
    Codec c;
    Value v;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SCALABLE], "00", v.b, 1), 0u);
    EXPECT_EQ(v.as<HtScalable>().count, 0);
    EXPECT_EQ(c.ctx->overflowList.next, &c.ctx->overflowList);  // no block taken
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SCALABLE], "30102030", v.b, 1), 0u);
    EXPECT_EQ(v.as<HtScalable>().count, 3);
    EXPECT_EQ(hex(v.as<HtScalable>().item, 3), "010203");
    EXPECT_NE(c.ctx->overflowList.next, &c.ctx->overflowList);
    EXPECT_EQ(c.enc(&g_HtKDescriptors[K_SCALABLE], v.b, 1), "30102030");
    void *msg = AsnAllocBuffer(c.ctx->pool, 8);
    CodecPerFreeDecode(c.ctx, 0, msg);  // releases the message and the blocks
    EXPECT_EQ(c.ctx->overflowList.next, &c.ctx->overflowList);
}

TEST(PerRoutines, DiscardingDecodersStoreNothing)
{
    // Fault mend: members of a discarded value get scratch space of their own;
    // the 8-byte shared object is never written, even by an 8-byte member at
    // offset 2 of the discarded SEQUENCE.
    Codec c;
    Value v;
    v.b[0] = 1, v.b[1] = 0x77;
    uint64_t big = 0x1122334455667788ull;
    memcpy(v.b + 2, &big, 8);
    std::string bytes = c.enc(&g_HtKDescriptors[K_D_SEQ], v.b, 1);
    ASSERT_EQ(bytes.find("ERR"), std::string::npos);
    g_dummyDumped = 0;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_D_SEQ], bytes, &g_dummyDumped, 1), 0u);
    EXPECT_EQ(g_dummyDumped, 0u);
    EXPECT_EQ(c.in.s.bitPos, c.bits);
    // Discarded scalars and constructed values read exactly what was written.
    struct Case { int kind; std::function<void(Value &)> set; };
    const Case cases[] = {
        { K_D_INT, [](Value &x) { x.as<int8_t>() = -3; } },
        { K_D_ENUM, [](Value &x) { x.as<uint32_t>() = 9; } },
        { K_D_BOOL, [](Value &x) { x.b[0] = 1; } },
        { K_D_REAL, [](Value &x) { x.as<double>() = 3.5; } },
        { K_D_BITS, [](Value &x) { x.as<HtBits>().count = 12; } },
        { K_D_OCTS, [](Value &x) { x.as<HtBytes>().count = 30; } },
        { K_D_LIST, [](Value &x) { x.as<HtList4>().count = 3; } },
        { K_D_CHOICE, [](Value &x) { x.b[0] = 2, x.b[1] = 1; } },
        { K_D_OTCHOICE, [](Value &x) { x.b[0] = 1, x.b[1] = 1; } },
    };
    for (const Case &k : cases) {
        for (uint8_t aligned : { 1, 0 }) {
            SCOPED_TRACE(testing::Message() << k.kind << " " << int(aligned));
            Value x;
            k.set(x);
            std::string b = c.enc(&g_HtKDescriptors[k.kind], x.b, aligned);
            ASSERT_EQ(b.find("ERR"), std::string::npos) << b;
            uint64_t guard = 0;
            ASSERT_EQ(c.dec(&g_HtKDescriptors[k.kind], b, &guard, aligned), 0u);
            EXPECT_EQ(c.in.s.bitPos, c.bits);
            EXPECT_EQ(guard, 0u);
        }
    }
}

TEST(PerRoutines, EnumeratedHonoursTheCWidth)
{
    // Fault mend: a 4-byte C enum is stored whole, not one octet of it.
    Codec c;
    uint32_t e = 0xFFFFFFFF;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_ENUMAPER], "80", &e, 1), 0u);
    EXPECT_EQ(e, 2u);
    uint16_t e2 = 0xFFFF;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_ENUMUPER], "A0", &e2, 0), 0u);
    EXPECT_EQ(e2, 5u);
    // An unknown extension index is stored as ub + 1, with flags bit 0.
    HtColour col = 0;
    ASSERT_EQ(c.dec(&g_HtUDescriptors[HT_COLOUR], "B0", &col, 0), 0u);
    EXPECT_EQ(col, 3u);
    EXPECT_EQ(c.ctx->flags & 1, 1);
}

TEST(PerRoutines, RealKeepsSmallValues)
{
    // Fault mend: values near zero are written with their exponent.
    Codec c;
    for (double x : { 1e-16, -2.5e-300, 4.9e-324, 123.456, -1e300 }) {
        SCOPED_TRACE(x);
        double back = 0;
        std::string b = c.enc(&g_HtKDescriptors[K_REAL], &x, 1);
        ASSERT_EQ(c.dec(&g_HtKDescriptors[K_REAL], b, &back, 1), 0u);
        EXPECT_EQ(back, x);
    }
}

TEST(PerRoutines, ChoicesSequencesAndKeys)
{
    Codec c;
    // An extensible CHOICE meeting an alternative it does not know: 1 0 000001,
    // an open type of one octet; skipped, the index kept, flags bit 0 set, and
    // the value does not encode (9) as if it held an alternative.
    HtChoice ch{};
    ASSERT_EQ(c.dec(&g_HtADescriptors[HT_CHOICE], "810180", &ch, 1), 0u);
    EXPECT_EQ(ch.choice, 4);
    EXPECT_EQ(c.in.s.bitPos, 24u);
    EXPECT_EQ(c.ctx->flags & 1, 1);
    EXPECT_EQ(c.enc(&g_HtADescriptors[HT_CHOICE], &ch, 1), "ERR9");
    // Open-type CHOICE chosen by the key.
    Value v;
    c.ctx->key = 2;
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_OTCHOICE], "0180", v.b, 1), 0u);
    EXPECT_EQ(v.b[0], 2);
    EXPECT_EQ(v.b[1], 1);
    // SEQUENCE with key.
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SEQKEY], "1234", v.b, 1), 0u);
    EXPECT_EQ(c.ctx->key, 0x1234);
    // Dead extension: preamble 11 (a present, trailing bit 1), a = 0x12, b
    // TRUE, a count of two, two protocol-extension fields skipped, flags bit 0.
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SEQDEADEXT], "C4A0" "0001" "0001400155" "0002400166", v.b, 1), 0u);
    EXPECT_EQ(v.b[1], 0x12);
    EXPECT_EQ(v.b[2], 1);
    EXPECT_EQ(c.in.s.bitPos, 14u * 8u);
    EXPECT_EQ(c.ctx->flags & 1, 1);
    // Its trailing bit 0: nothing dropped.
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SEQDEADEXT], "84A0", v.b, 1), 0u);
    EXPECT_EQ(c.ctx->flags & 1, 0);
    // Not-extensible-yet meeting additions it cannot read: 10.
    EXPECT_EQ(c.dec(&g_HtKDescriptors[K_SEQNOTEXTYET], "A0", v.b, 1), ASN_ERR_NOT_IMPL);
    // SEQUENCE with three additions of which a decoder knowing two meets the
    // third: flags bit 0 and the unknown contents skipped.
    // E 1, b absent, a TRUE, c = x 3; three additions, only the third (unknown) present.
    HtInner in{};
    in.optionFlags[0] = 0xFF;
    uint8_t clear = 1;
    c.ctx->clearUnknown = &clear;
    ASSERT_EQ(c.dec(&g_HtADescriptors[HT_INNER], "A3" "0440" "01" "55", &in, 1), 0u);
    c.ctx->clearUnknown = nullptr;
    EXPECT_EQ(c.ctx->flags & 1, 1);
    EXPECT_EQ(c.in.s.bitPos, 40u);
    EXPECT_EQ(c.in.bytes[4], 0x7E);
    EXPECT_EQ(in.optionFlags[0] & 0x7, 0);
    EXPECT_EQ(in.c.u.x, 3);
    // NullPduList whose input ends inside the second IE.
    EXPECT_EQ(c.dec(&g_HtKDescriptors[K_NULLPDULIST], "40000140010000", v.b, 1), 0u);
}

TEST(PerRoutines, UnknownIeOfAnOpenTypeChoice)
{
    // The key names no member: the value holds no alternative (index 0, which
    // does not encode), the contents are skipped (and blanked on request), and
    // the IE goes to the diagnosis with the criticality that the IE field's
    // ENUMERATED reader left in the scratch word.
    struct Case { uint32_t criticality; uint8_t level; uint8_t recorded; };
    const Case cases[] = { { 0, 9, 0 }, { 1, 2, 1 }, { 2, 3, 2 }, { 7, 10, 2 } };
    Codec c;
    uint8_t clear = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.criticality);
        c.ctx->diag.level = 0;
        c.ctx->diag.ieCount = 0;
        c.ctx->key = 9;
        c.ctx->scratch = k.criticality;
        c.ctx->clearUnknown = &clear;
        Value v;
        memset(v.b, 0xEE, sizeof v.b);
        ASSERT_EQ(c.dec(&g_HtKDescriptors[K_OTCHOICE], "02ABCD" "55", v.b, 1), 0u);
        c.ctx->clearUnknown = nullptr;
        EXPECT_EQ(v.b[0], 0);
        EXPECT_EQ(v.b[1], 0xEE);
        EXPECT_EQ(c.in.s.bitPos, 24u);
        EXPECT_EQ(hex(c.in.bytes.data(), 4), "027E7E55");
        EXPECT_EQ(c.ctx->diag.level, k.level);
        ASSERT_EQ(c.ctx->diag.ieCount, 1);
        EXPECT_EQ(c.ctx->diag.ies[0].ieId, 9);
        EXPECT_EQ(c.ctx->diag.ies[0].criticality, k.recorded);
        EXPECT_EQ(c.enc(&g_HtKDescriptors[K_OTCHOICE], v.b, 1), "ERR14");
    }
}

TEST(PerRoutines, OpenTypeChoiceRoundTripsInBothVariants)
{
    // Fault mend: the open-type decoders read the form their encoders wrote,
    // also in unaligned PER, so that the value after them stays in place.
    Codec c;
    for (uint8_t aligned : { 1, 0 }) {
        SCOPED_TRACE(int(aligned));
        Value v;
        v.b[0] = 1, v.b[1] = 0xA5;  // member 1 (ieId 1): a byte
        // Preceded by three bits so that UPER positions are not octet-aligned.
        c.out = Stream(16);
        c.ctx->stream = &c.out.s;
        c.ctx->aligned = aligned;
        c.out.s.bitPos = 3;
        c.ctx->ret = 0;
        g_HtKDescriptors[K_OTCHOICE].enc(&g_HtKDescriptors[K_OTCHOICE], v.b, c.ctx);
        ASSERT_EQ(c.ctx->ret, 0u);
        uint32_t end = c.out.s.bitPos;
        ASSERT_EQ(AsnPerPutLLNBit(&c.out.s, end, 4, 0xF), 0u);  // a trailing field
        c.in = Stream(c.out.bytes);
        c.in.s.bitPos = 3;
        c.ctx->key = 1;
        Value back;
        ASSERT_EQ(c.dec_stream(&g_HtKDescriptors[K_OTCHOICE], back.b, aligned), 0u);
        EXPECT_EQ(back.b[0], 1);
        EXPECT_EQ(back.b[1], 0xA5);
        EXPECT_EQ(c.in.s.bitPos, end);
        uint32_t trailer;
        ASSERT_EQ(AsnPerReadBits(&c.in.s, 4, &trailer), 0u);
        EXPECT_EQ(trailer, 0xFu);
    }
}

TEST(PerRoutines, ExtensionBitmapEndsAtTheLastPresentAddition)
{
    // The library's own form: with only addition d of two present, the
    // bitmap has one bit (X.691 would write both).
    Codec c;
    HtInner in{};
    in.a = 1;
    in.c.choice = 1;
    in.c.u.x = 3;
    in.optionFlags[0] = 0x2;  // d only
    in.d = 7;
    std::string b = c.enc(&g_HtADescriptors[HT_INNER], &in, 1);
    // E 1, b 0, a 1, choice 0 0, x 011 | count 0 000000, bitmap 1 | pad | length 02, 0007
    EXPECT_EQ(b, "A3" "01" "02" "0007");
    HtInner back{};
    ASSERT_EQ(c.dec(&g_HtADescriptors[HT_INNER], b, &back, 1), 0u);
    EXPECT_EQ(back.d, 7);
    EXPECT_EQ(back.optionFlags[0] & 0x7, 0x2);
}

TEST(PerRoutines, DiagnosisMessageOfTheLastDecode)
{
    install_hooks();
    static int built = 0;
    CodecMsgEntry msgs[2] = {};
    msgs[0].desc = &g_HtUDescriptors[HT_MSG];
    msgs[1].desc = &g_HtUDescriptors[HT_SMALL];
    CodecProtocol proto{};
    proto.protocolId = 12;
    proto.msgCount = 2;
    proto.msgs = msgs;
    proto.diagMsgIndex = 1;
    proto.buildDiag = [](AsnDiagInfo *d, void *v) {
        built++;
        *static_cast<HtSmall *>(v) = d->ieCount;
    };
    CodecCreateParam p{};
    p.protocolCount = 1;
    p.protocols = &proto;
    AsnCtx *ctx = CodecCreate(&p);
    ASSERT_NE(ctx, nullptr);
    ctx->diag.level = 9;
    ctx->diag.ieCount = 2;
    Stream s(16);
    uint32_t size = 0;
    CodecDiagResult out{};
    EXPECT_EQ(CodecPerDiagnoseLast(ctx, 12, 0, &size, &s.s, &out), 9u);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(out.msgIndex, 1);
    ASSERT_NE(out.buffer, nullptr);
    EXPECT_EQ(size, sizeof(HtSmall));
    EXPECT_EQ(s.s.size, 2u);
    EXPECT_EQ(hex(s.bytes.data(), 2), "0020");   // 2 in 12 bits, padded
    AsnFreeBuffer(ctx->pool, out.buffer);
    // No diagnosis of the diagnosis message itself, nor at level 2 or below.
    ctx->diag.level = 9;
    EXPECT_EQ(CodecPerDiagnoseLast(ctx, 12, 1, &size, &s.s, &out), 0u);
    EXPECT_EQ(s.s.size, 0u);
    ctx->diag.level = 2;
    s.s.size = 16;
    EXPECT_EQ(CodecPerDiagnoseLast(ctx, 12, 0, &size, &s.s, &out), 0u);
    EXPECT_EQ(CodecPerDiagnoseLast(ctx, 26, 0, &size, &s.s, &out), 0u);
    CodecDestroy(ctx);
}

TEST(PerRoutines, ValuesAtAndAroundEveryBound)
{
    Codec c;
    struct Sweep {
        const char *name;
        const AsnDescriptor *d;
        int64_t lb, ub;
        bool extensible;                      // values beyond the root still encode
        void (*set)(uint8_t *, int64_t);
        int64_t (*get)(const uint8_t *);
    };
    auto i8set = [](uint8_t *b, int64_t v) { int8_t x = (int8_t)v; memcpy(b, &x, 1); };
    auto i8get = [](const uint8_t *b) -> int64_t { int8_t x; memcpy(&x, b, 1); return x; };
    auto u8set = [](uint8_t *b, int64_t v) { b[0] = (uint8_t)v; };
    auto u8get = [](const uint8_t *b) -> int64_t { return b[0]; };
    auto u16set = [](uint8_t *b, int64_t v) { uint16_t x = (uint16_t)v; memcpy(b, &x, 2); };
    auto u16get = [](const uint8_t *b) -> int64_t { uint16_t x; memcpy(&x, b, 2); return x; };
    auto u32set = [](uint8_t *b, int64_t v) { uint32_t x = (uint32_t)v; memcpy(b, &x, 4); };
    auto u32get = [](const uint8_t *b) -> int64_t { uint32_t x; memcpy(&x, b, 4); return x; };
    // counts: the u16 count at the start, octets or items after it
    auto cntset = [](uint8_t *b, int64_t v) { uint16_t x = (uint16_t)v; memcpy(b, &x, 2); for (int i = 0; i < 40; i++) b[2 + i] = (uint8_t)(0x41 + i % 26); };
    const Sweep sweeps[] = {
        { "intext_neg", &g_HtKDescriptors[K_INTEXT_NEG], -10, 10, true, i8set, i8get },
        { "intext", &g_HtKDescriptors[K_INTEXT], 0, 7, true, u16set, u16get },
        { "intneg", &g_HtKDescriptors[K_INTNEG], -100, 100, false, i8set, i8get },
        { "byte_uper", &g_HtKDescriptors[K_BYTE], 0, 255, false, u8set, u8get },
        { "small_aper", &g_HtADescriptors[HT_SMALL], 0, 4095, false, u16set, u16get },
        { "small_uper", &g_HtUDescriptors[HT_SMALL], 0, 4095, false, u16set, u16get },
        { "d_aper", &g_HtADescriptors[HT_D], 0, 65535, false, u16set, u16get },
        { "x_aper", &g_HtADescriptors[HT_X], 0, 7, false, u8set, u8get },
        { "byte_aper", &g_HtADescriptors[HT_BYTE], 0, 255, false, u8set, u8get },
        { "enumaper", &g_HtKDescriptors[K_ENUMAPER], 0, 3, false, u32set, u32get },
        { "enumuper", &g_HtKDescriptors[K_ENUMUPER], 0, 5, false, u16set, u16get },
        { "colour", &g_HtADescriptors[HT_COLOUR], 0, 2, true, u32set, u32get },
        { "oct8", &g_HtADescriptors[HT_OCT8], 1, 8, false, cntset, u16get },
        { "ia5", &g_HtADescriptors[HT_IA5], 1, 10, false, cntset, u16get },
        { "items", &g_HtADescriptors[HT_ITEMS], 1, 4, false, cntset, u16get },
        { "bitfc", &g_HtKDescriptors[K_BITFC], 1, 64, false, cntset, u16get },
    };
    for (const Sweep &s : sweeps) {
        for (int64_t v : { s.lb - 1, s.lb, s.lb + 1, (s.lb + s.ub) / 2, s.ub - 1, s.ub, s.ub + 1 }) {
            for (uint8_t aligned : { 1, 0 }) {
                SCOPED_TRACE(testing::Message() << s.name << " " << v << " aligned " << int(aligned));
                if (v < 0 && s.lb >= 0) continue;
                alignas(8) uint8_t val[64] = {}, back[64] = {};
                s.set(val, v);
                if (s.get(val) != v) continue;  // not representable in the C value
                std::string b = c.enc(s.d, val, aligned);
                bool inside = v >= s.lb && v <= s.ub;
                if (!inside && !s.extensible) {
                    EXPECT_EQ(b.substr(0, 3), "ERR");
                    continue;
                }
                ASSERT_EQ(b.find("ERR"), std::string::npos) << b;
                ASSERT_EQ(c.dec(s.d, b, back, aligned), 0u);
                EXPECT_EQ(c.in.s.bitPos, c.bits);
                int64_t got = s.get(back);
                if (s.d->asn1Type == ASN1_TYPE_ENUMERATED && v > s.ub) EXPECT_EQ(got, s.ub + 1);
                else EXPECT_EQ(got, v);
            }
        }
    }
}

TEST(PerStringBodies, FragmentedOctetStrings)
{
    // Fragments are always 16K units (the library's own form; X.691 allows 16K..64K).
    for (uint32_t n : { 16384u, 20000u }) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> src(n);
        for (uint32_t i = 0; i < n; i++) src[i] = (uint8_t)(i * 13 + 1);
        Stream s(n + 8);
        ASSERT_EQ(AsnPerPutOctStrArrUc(&s.s, 0, &s.s.bitPos, src.data(), n, 1), 0u);
        EXPECT_EQ(s.bytes[0], 0xC1);
        if (n == 16384) {
            EXPECT_EQ(s.bytes[16385], 0x00);
        } else {
            EXPECT_EQ(hex(&s.bytes[16385], 2), "8E20");
            EXPECT_EQ(s.s.bitPos, (1u + 16384 + 2 + 3616) * 8);
        }
        // The whole string fits; one octet less of room, in the first or
        // in the last fragment, fails instead of losing the tail.
        for (uint32_t cap : { n, n - 1, 100u }) {
            std::vector<uint8_t> dst(cap);
            uint32_t count = cap;
            Stream in(s.bytes);
            in.s.size = s.s.bitPos / 8;
            if (cap < n) {
                EXPECT_EQ(AsnPerGetOctStrArrUc(&in.s, dst.data(), &count, 1), ASN_ERR_BUF_END) << cap;
                continue;
            }
            ASSERT_EQ(AsnPerGetOctStrArrUc(&in.s, dst.data(), &count, 1), 0u);
            EXPECT_EQ(count, cap);
            EXPECT_EQ(0, memcmp(dst.data(), src.data(), cap));
            EXPECT_EQ(in.s.bitPos, s.s.bitPos);
        }
    }
    // 300 octets into a capacity of 100 fail (22): the value would lose 200.
    std::vector<uint8_t> src(300, 0x5A);
    for (uint8_t aligned : { 1, 0 }) {
        Stream s(310);
        ASSERT_EQ(AsnPerPutOctStrArrUc(&s.s, 0, &s.s.bitPos, src.data(), 300, aligned), 0u);
        uint8_t dst[100];
        uint32_t count = 100;
        Stream in(s.bytes);
        EXPECT_EQ(AsnPerGetOctStrArrUc(&in.s, dst, &count, aligned), ASN_ERR_BUF_END);
        in.s.bitPos = 0;
        uint8_t whole[300];
        count = 300;
        ASSERT_EQ(AsnPerGetOctStrArrUc(&in.s, whole, &count, aligned), 0u);
        EXPECT_EQ(count, 300u);
        EXPECT_EQ(in.s.bitPos, s.s.bitPos);
        EXPECT_EQ(AsnPerGetOctStrArrUc(&in.s, nullptr, &count, aligned), ASN_ERR_LENGTH);
    }
    // A fragment header whose contents the input cannot hold: 22, nothing read past the end.
    Stream bad(unhex("C1000102"));
    uint8_t d[8];
    uint32_t cnt = 8;
    EXPECT_EQ(AsnPerGetOctStrArrUc(&bad.s, d, &cnt, 1), ASN_ERR_BUF_END);
}

TEST(PerRoutines, NotUsedAndDeadMembers)
{
    // a: not used (decoded into pool scratch, presence cleared); b: dead
    // (left in the stream, flags bit 0 set).
    Codec c;
    Value v;
    memset(v.b, 0xEE, sizeof v.b);
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SEQNOUSING], "D56680", v.b, 1), 0u);
    EXPECT_EQ(v.b[0] & 0x1, 0);         // a's presence cleared
    EXPECT_EQ(v.b[1], 0xEE);            // a's place untouched
    EXPECT_EQ(c.ctx->flags & 1, 1);
    EXPECT_EQ(c.in.s.bitPos, 10u);      // b's encoding is not read
    // Dead optional trailing member: its bit set means flags bit 0.
    ASSERT_EQ(c.dec(&g_HtKDescriptors[K_SEQDEADOPT], "E000", v.b, 1), 0u);
    EXPECT_EQ(c.ctx->flags & 1, 1);
}
