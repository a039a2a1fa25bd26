// The 3GPP-shaped message of the hand tables: a protocol-IE container with
// open-type values, an extensible SEQUENCE with additions, an extensible
// CHOICE and a bounded list, in aligned and unaligned PER, cross-checked
// against Erlang's asn1.
#include <gtest/gtest.h>
#include "erlang_runner.h"
#include "routine_harness.h"

using namespace orvane_test;

namespace {

// Builds one value that fills every IE, every optional and extension member of Inner, and the
// extension alternative of Choice; kErlangValue holds the same value for the cross-check.
HtMsg sample_message()
{
    HtMsg m{};
    m.small = 1234;
    m.inner.a = 1;
    // Bit 0x1 marks the root optional b; 0x2 and 0x4 mark the additions d and e.
    m.inner.optionFlags[0] = 0x1 | 0x2 | 0x4;  // b, d and e present
    m.inner.b.count = 3;
    m.inner.b.item[0] = 0xDE, m.inner.b.item[1] = 0xAD, m.inner.b.item[2] = 0x01;
    m.inner.c.choice = 2;
    m.inner.c.u.y.count = 5;
    memcpy(m.inner.c.u.y.item, "hello", 5);
    // 40000 lies inside INTEGER (0..65535) but above one octet, so d needs a two-octet field.
    m.inner.d = 40000;
    m.inner.e = 1;
    m.optionFlags[0] = 0x1 | 0x2;  // items and colour
    m.items.count = 3;
    m.items.item[0] = 1, m.items.item[1] = 128, m.items.item[2] = 255;
    m.choice.choice = 3;  // the extension alternative z
    m.choice.u.z = 1;
    // Index 2 is blue in Colour's root, as in the Erlang value.
    m.colour = 2;
    // Only the low 12 bits count: Flags is BIT STRING (SIZE (12)), written in Erlang as
    // <<16#ABC:12>>.
    m.flags = 0xABC;
    return m;
}

// The same value in Erlang's notation.
const char *kErlangValue =
    "{'Msg', ["
    "{'IEField', 10, reject, E(OrvX, 'Small', 1234)},"
    "{'IEField', 20, ignore, E(OrvX, 'Inner', {'Inner', true, <<16#DE,16#AD,1>>, {y, \"hello\"}, 40000, true})},"
    "{'IEField', 30, ignore, E(OrvX, 'Items', [1,128,255])},"
    "{'IEField', 40, reject, E(OrvX, 'Choice', {z, true})},"
    "{'IEField', 50, ignore, E(OrvX, 'Colour', blue)},"
    "{'IEField', 60, notify, E(OrvX, 'Flags', <<16#ABC:12>>)}"
    "]}";

// Each IEField value is an OCTET STRING, so the Erlang side encodes every inner value on its own
// through E and places the bytes in the container, which mirrors an open type.
const char *kErlangTypes =
    "Small ::= INTEGER (0..4095)\n"
    "Choice ::= CHOICE { x INTEGER (0..7), y IA5String (SIZE (1..10)), ..., z BOOLEAN }\n"
    "Inner ::= SEQUENCE { a BOOLEAN, b OCTET STRING (SIZE (1..8)) OPTIONAL, c Choice, ..., d INTEGER (0..65535), e BOOLEAN }\n"
    "Items ::= SEQUENCE (SIZE (1..4)) OF INTEGER (0..255)\n"
    "Colour ::= ENUMERATED { red, green, blue, ... }\n"
    "Flags ::= BIT STRING (SIZE (12))\n"
    "IEField ::= SEQUENCE { id INTEGER (0..65535), criticality ENUMERATED { reject, ignore, notify }, value OCTET STRING }\n"
    "Msg ::= SEQUENCE { protocolIEs SEQUENCE (SIZE (0..65535)) OF IEField, ... }\n";

// Compares only what sample_message sets; counts are compared before the memcmp calls that use
// them, and only the selected alternative of each CHOICE is read.
void expect_same(const HtMsg &a, const HtMsg &b)
{
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.inner.a, b.inner.a);
    EXPECT_EQ(a.inner.optionFlags[0], b.inner.optionFlags[0]);
    EXPECT_EQ(a.inner.b.count, b.inner.b.count);
    EXPECT_EQ(0, memcmp(a.inner.b.item, b.inner.b.item, a.inner.b.count));
    EXPECT_EQ(a.inner.c.choice, b.inner.c.choice);
    EXPECT_EQ(a.inner.c.u.y.count, b.inner.c.u.y.count);
    EXPECT_EQ(0, memcmp(a.inner.c.u.y.item, b.inner.c.u.y.item, a.inner.c.u.y.count));
    EXPECT_EQ(a.inner.d, b.inner.d);
    EXPECT_EQ(a.inner.e, b.inner.e);
    EXPECT_EQ(a.optionFlags[0], b.optionFlags[0]);
    EXPECT_EQ(a.items.count, b.items.count);
    EXPECT_EQ(0, memcmp(a.items.item, b.items.item, a.items.count));
    EXPECT_EQ(a.choice.choice, b.choice.choice);
    EXPECT_EQ(a.choice.u.z, b.choice.u.z);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.flags, b.flags);
}

}  // namespace

TEST(Message, RoundTripBothVariants)
{
    Codec c;
    HtMsg m = sample_message();
    // The aligned variant runs first, then the unaligned one, on one Codec and one value.
    for (uint8_t aligned : { 1, 0 }) {
        SCOPED_TRACE(aligned ? "APER" : "UPER");
        AsnDescriptor *tab = aligned ? g_HtADescriptors : g_HtUDescriptors;
        std::string bytes = c.enc(&tab[HT_MSG], &m, aligned);
        // In both variants the encoding opens with three zero hex digits: the clear extension bit
        // of Msg and the high bits of the six-IE count, whose range is 0..65535.
        ASSERT_EQ(bytes.substr(0, 3), aligned ? "000" : "000");
        HtMsg back{};
        ASSERT_EQ(c.dec(&tab[HT_MSG], bytes, &back, aligned), 0u);
        expect_same(m, back);
        EXPECT_EQ(c.ctx->diag.level, 0);
        // The decoder must stop exactly at c.bits, so it reads no more and no fewer bits than the
        // compare expects.
        EXPECT_EQ(c.in.s.bitPos, c.bits);
    }
}

TEST(Message, MissingAndUnknownIesAreDiagnosed)
{
    Codec c;
    HtMsg m = sample_message();
    // The aligned encoding gives the fixed byte offsets used below.
    std::string bytes = c.enc(&g_HtADescriptors[HT_MSG], &m, 1);
    // Rename the first IE (id 10, reject, mandatory) to the unknown id 11.
    auto raw = unhex(bytes);
    // Bytes 0 to 2 hold the extension bit, padding and the IE count, so bytes 3 and 4 are the
    // first IE's 16-bit identifier, 0x000A.
    ASSERT_EQ(raw[3], 0x00);
    ASSERT_EQ(raw[4], 10);
    raw[4] = 11;
    uint8_t clear = 1;
    // With clearUnknown pointing at 1, the decoder is asked to blank the contents of IEs it does
    // not know, which byte 7 checks below.
    c.ctx->clearUnknown = &clear;
    // Resets the diagnostics left by the encode, so only this decode's findings are counted.
    c.ctx->diag.level = 0;
    c.ctx->diag.ieCount = 0;
    HtMsg back{};
    // Decodes the edited octets directly from a stream rather than from a hex string.
    c.in = Stream(raw);
    ASSERT_EQ(c.dec_stream(&g_HtADescriptors[HT_MSG], &back, 1), 0u);
    EXPECT_EQ(c.ctx->diag.level, 9);            // unknown IE of criticality reject
    ASSERT_GE(c.ctx->diag.ieCount, 2);
    EXPECT_EQ(c.ctx->diag.ies[0].ieId, 11);
    EXPECT_EQ(c.ctx->diag.ies[1].ieId, 10);     // and the mandatory IE 10 is missing
    EXPECT_EQ(c.ctx->diag.ies[1].missing, 1);
    // Byte 7 is the first content octet of the renamed IE, after the identifier at 3 and 4,
    // criticality at 5 and the aligned length at 6.
    EXPECT_EQ(c.in.bytes[7], 0x7E);             // the unknown contents were blanked
    EXPECT_EQ(back.inner.d, 40000);             // the other IEs were decoded
}

TEST(Message, ContainerCountAboveOneOctetIsRefused)
{
    // Fault mend: 256 IEs cannot be counted in one octet: 7, not a wrong count.
    std::vector<AsnOtMemberDesc> ies(256);
    AsnDescriptor leaf{};
    leaf.enc = AsnPerEncodeNull;
    leaf.dec = AsnPerDecodeNull;
    for (auto &m : ies) m.desc = &leaf;
    AsnDescriptor container{};
    // 256 members need a count that one octet cannot hold; 255 below is the largest that passes.
    container.memberCount = 256;
    container.members.ot = ies.data();
    container.enc = AsnPerEncodeSlcStru;
    container.dec = AsnPerDecodeSlcStru;
    Codec c;
    uint8_t value[8] = {};
    EXPECT_EQ(c.enc(&container, value, 1, 2048), "ERR7");
    container.memberCount = 255;
    EXPECT_NE(c.enc(&container, value, 1, 2048).substr(0, 3), "ERR");
}

TEST(ErlangCrossCheck, Message)
{
    TESSAR_NEED_ERLANG();
    Codec c;
    HtMsg m = sample_message();
    // ours[0] is APER and ours[1] is UPER, matching the modules OrvA and OrvU.
    std::string ours[2] = { c.enc(&g_HtADescriptors[HT_MSG], &m, 1), c.enc(&g_HtUDescriptors[HT_MSG], &m, 0) };
    std::string body;
    for (int v = 0; v < 2; v++) {
        std::string mod = v == 0 ? "'OrvA'" : "'OrvU'";
        std::string n = std::to_string(v);
        body += "  OrvX" + n + " = " + mod + ",\n";
        body += "  E" + n + " = fun(Mo, T, V) -> {ok, B} = Mo:encode(T, V), B end,\n";
        std::string value = kErlangValue;
        // Rewrites each "E(OrvX" into "E0(OrvX0" or "E1(OrvX1", so every IE value is encoded with
        // its own variant's module; the replacement no longer contains the search text, so the
        // loop ends.
        for (size_t p; (p = value.find("E(OrvX")) != std::string::npos;) value.replace(p, 6, "E" + n + "(OrvX" + n);
        body += "  {ok, M" + n + "} = " + mod + ":encode('Msg', " + value + "),\n";
        body += "  io:format(\"enc" + n + " ~s~n\", [H(M" + n + ")]),\n";
        // Erlang decodes our bytes; each open type decodes as its own type.
        body += "  {ok, {'Msg', F" + n + "}} = " + mod + ":decode('Msg', binary:decode_hex(<<\"" + ours[v] + "\">>)),\n";
        body += "  io:format(\"ies" + n + " ~p~n\", [[{I, C} || {'IEField', I, C, _} <- F" + n + "]]),\n";
        // tl skips the first IE, binding V2n to the encoded value of the second IE, Inner.
        body += "  [{'IEField', _, _, V2" + n + "}|_] = tl(F" + n + "),\n";
        // element(2, ...) takes the decoded Inner out of the {ok, Value} result.
        body += "  io:format(\"inner" + n + " ~p~n\", [element(2, " + mod + ":decode('Inner', V2" + n + "))]),\n";
    }
    ErlangRun erl;
    auto out = erl.run(kErlangTypes, body);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out["enc0"], ours[0]) << "aligned";
    EXPECT_EQ(out["enc1"], ours[1]) << "unaligned";
    const char *ies = "[{10,reject},{20,ignore},{30,ignore},{40,reject},{50,ignore},{60,notify}]";
    EXPECT_EQ(out["ies0"], ies);
    EXPECT_EQ(out["ies1"], ies);
    EXPECT_EQ(out["inner0"], "{'Inner',true,<<222,173,1>>,{y,\"hello\"},40000,true}");
    // Inner must decode to the same term from either variant's bytes.
    EXPECT_EQ(out["inner1"], out["inner0"]);
}
