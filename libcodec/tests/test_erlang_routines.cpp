// The X.691 rows of the routine table against Erlang's asn1: Erlang encodes
// the same value (our bytes must agree) and decodes our bytes back to it.
#include <gtest/gtest.h>
#include <cstring>
#include "erlang_runner.h"
#include "routine_harness.h"

using namespace orvane_test;

namespace {

// One row per routine kind, run through the library and Erlang. The row's type is declared as
// T<index>, and the same value goes through both.
struct ErlRow {
    const char *name;
    // Index into g_HtKDescriptors; it selects the descriptor and routine that the library encodes
    // with.
    int kind;
    const char *asn1;      // Erlang type
    // Erlang term text. A "~d" in it is replaced by the row index, so a record tag such as 'T~d'
    // names this row's own type.
    const char *value;     // Erlang value
    // Pass v runs only when bit v is set: pass 0 is aligned, pass 1 unaligned, and 3 runs both.
    unsigned variants;     // 1 APER, 2 UPER
    // Fills the C value in a zeroed, 8-aligned 64-byte buffer. As the rows show, the string and
    // list kinds take a count in octet 0 and their units from octet 2.
    void (*set)(uint8_t *);
};

// Copies the single byte of an int8_t, so the lambdas can store negative values such as -100
// without a cast on the buffer.
void s_i8(uint8_t *b, int8_t v) { memcpy(b, &v, 1); }

// The sequence rows with variants 2 run unaligned only, and intapermax with 1 runs aligned only.
// In seqbald, at index 21, the value becomes {'T21', 18, 52}, which matches the type name T21.
const ErlRow kRows[] = {
    { "intext_neg_root", K_INTEXT_NEG, "INTEGER (-10..10, ...)", "0", 3, [](uint8_t *b) { s_i8(b, 0); } },
    { "intext_neg_low", K_INTEXT_NEG, "INTEGER (-10..10, ...)", "-10", 3, [](uint8_t *b) { s_i8(b, -10); } },
    { "intext_300", K_INTEXT, "INTEGER (0..7, ...)", "300", 3, [](uint8_t *b) { uint16_t v = 300; memcpy(b, &v, 2); } },
    { "intneg_m100", K_INTNEG, "INTEGER (-100..100)", "-100", 3, [](uint8_t *b) { s_i8(b, -100); } },
    { "intneg_37", K_INTNEG, "INTEGER (-100..100)", "37", 3, [](uint8_t *b) { s_i8(b, 37); } },
    { "int64_max", K_INT64, "INTEGER (0..18446744073709551615)", "18446744073709551615", 3,
      [](uint8_t *b) { memset(b, 0xFF, 8); } },
    { "intsc", K_INTSC, "INTEGER (10..MAX)", "300", 3, [](uint8_t *b) { int64_t v = 300; memcpy(b, &v, 8); } },
    { "intuc", K_INTUC, "INTEGER", "-129", 3, [](uint8_t *b) { int64_t v = -129; memcpy(b, &v, 8); } },
    { "intapermax", K_INTAPERMAX, "INTEGER (0..4294967295)", "4294967295", 1, [](uint8_t *b) { memset(b, 0xFF, 4); } },
    { "intfixed", K_INTFIXED, "INTEGER (5..5, ...)", "5", 3, [](uint8_t *b) { b[0] = 5; } },
    { "enumaper", K_ENUMAPER, "ENUMERATED { a, b, c, d }", "c", 3, [](uint8_t *b) { b[0] = 2; } },
    { "enumuper", K_ENUMUPER, "ENUMERATED { a, b, c, d, e, f }", "f", 3, [](uint8_t *b) { b[0] = 5; } },
    { "bitfixed", K_BITFIXED, "BIT STRING (SIZE (20))", "<<16#ABCDE:20>>", 3,
      [](uint8_t *b) { b[0] = 0xAB, b[1] = 0xCD, b[2] = 0xE0; } },
    { "bitfc", K_BITFC, "BIT STRING (SIZE (1..64, ...))", "<<16#ABC:12>>", 3,
      [](uint8_t *b) { b[0] = 12, b[2] = 0xAB, b[3] = 0xC0; } },
    { "bituc", K_BITUC, "BIT STRING", "<<16#FF, 1:1>>", 3, [](uint8_t *b) { b[0] = 9, b[2] = 0xFF, b[3] = 0x80; } },
    { "bitint", K_BITINT, "BIT STRING (SIZE (20, ...))", "<<16#ABCDE:20>>", 3,
      [](uint8_t *b) { uint32_t v = 0xABCDE; memcpy(b, &v, 4); } },
    { "octint", K_OCTINT, "OCTET STRING (SIZE (3))", "<<1,255,255>>", 3,
      [](uint8_t *b) { uint32_t v = 0x01FFFF; memcpy(b, &v, 4); } },
    { "octuc", K_OCTUC, "OCTET STRING", "<<1,2,3,4,5>>", 3,
      [](uint8_t *b) { b[0] = 5; memcpy(b + 2, "\x01\x02\x03\x04\x05", 5); } },
    { "utf8", K_UTF8, "UTF8String", "<<195,169>>", 3, [](uint8_t *b) { b[0] = 2, b[2] = 0xC3, b[3] = 0xA9; } },
    { "general", K_UNKNOWNMULTI, "GeneralString", "\"A\"", 3, [](uint8_t *b) { b[0] = 1, b[2] = 'A'; } },
    { "visible", K_KNOWNMULTI, "VisibleString", "\"Hi\"", 3, [](uint8_t *b) { b[0] = 2, b[2] = 'H', b[3] = 'i'; } },
    { "seqbald", K_SEQBALD, "SEQUENCE { a INTEGER (0..255), b INTEGER (0..255) }", "{'T~d', 18, 52}", 3,
      [](uint8_t *b) { b[1] = 0x12, b[2] = 0x34; } },
    { "seqnoext", K_SEQNOEXT, "SEQUENCE { a INTEGER (0..255) OPTIONAL, b BOOLEAN }", "{'T~d', 255, true}", 2,
      [](uint8_t *b) { b[0] = 1, b[1] = 0xFF, b[2] = 1; } },
    { "seqbaldext", K_SEQBALDEXT, "SEQUENCE { a INTEGER (0..255), b INTEGER (0..255), ... }", "{'T~d', 18, 52}", 2,
      [](uint8_t *b) { b[1] = 0x12, b[2] = 0x34; } },
    { "listuc", K_LISTUC, "SEQUENCE OF INTEGER (0..255)", "[5, 6]", 3, [](uint8_t *b) { b[0] = 2, b[2] = 5, b[3] = 6; } },
    { "listfixed", K_LISTFIXED, "SEQUENCE (SIZE (3)) OF INTEGER (0..255)", "[1, 2, 3]", 3,
      [](uint8_t *b) { b[0] = 3, b[2] = 1, b[3] = 2, b[4] = 3; } },
    { "cmchoice", K_CMCHOICE, "CHOICE { a INTEGER (0..255), b BOOLEAN }", "{b, true}", 3, [](uint8_t *b) { b[0] = 2, b[1] = 1; } },
};

// Erlang lines that encode VALUE as type T in both alignments and print the
// hex under the keys OrvA<key> and OrvU<key>.
std::string EncodeBothLines(const std::string &t, const std::string &value, const std::string &key)
{
    std::string body;
    // The module name is prefixed to the key, so the Erlang variables and output keys of the two
    // passes differ, e.g. EOrvA3 and EOrvU3. Each call needs its own key, since Erlang variables
    // bind once and a second binding to another value fails the match.
    for (const char *mod : { "OrvA", "OrvU" }) {
        std::string k = mod + key;
        body += "  {ok, E" + k + "} = '" + mod + "':encode('" + t + "', " + value + "),\n";
        body += "  io:format(\"" + k + " ~s~n\", [H(E" + k + ")]),\n";
    }
    return body;
}

}  // namespace

// For each row and enabled alignment, the library encodes the C value. Erlang then encodes the
// same value and decodes the library's octets. Erlang's hex must equal ours, and its decode must
// be exactly (=:=) the value term.
TEST(ErlangCrossCheck, PerRoutines)
{
    TESSAR_NEED_ERLANG();
    Codec c;
    std::string types, body;
    // Two slots per row: slot 2*i+v holds row i's encoding for pass v, e.g. row 3 unaligned is
    // slot 7. The same number keys the Erlang lines, so results are found again after the single
    // run.
    std::vector<std::string> ours(std::size(kRows) * 2);
    for (size_t i = 0; i < std::size(kRows); i++) {
        const ErlRow &r = kRows[i];
        std::string t = "T" + std::to_string(i);
        types += t + " ::= " + r.asn1 + "\n";
        std::string value = r.value;
        // Only the first "~d" is replaced, which is all the sequence rows use.
        if (auto p = value.find("~d"); p != std::string::npos) value.replace(p, 2, std::to_string(i));
        for (int v = 0; v < 2; v++) {
            if (!(r.variants & (1u << v))) continue;
            // The buffer is zeroed on each pass, so bytes that set leaves alone start at zero.
            // This matters for padding and for fields such as seqbald's octet 0.
            alignas(8) uint8_t buf[64] = {};
            r.set(buf);
            // The third argument is the alignment flag: 1 on pass 0 (APER), 0 on pass 1 (UPER). A
            // result containing "ERR" marks a failed encoding.
            std::string mine = c.enc(&g_HtKDescriptors[r.kind], buf, v == 0 ? 1 : 0);
            ASSERT_EQ(mine.find("ERR"), std::string::npos) << r.name << " " << mine;
            // Erlang writes one zero octet for an empty complete encoding, so an empty result is
            // compared and handed to Erlang's decoder as "00".
            if (mine.empty()) mine = "00";
            ours[2 * i + v] = mine;
            std::string mod = v == 0 ? "'OrvA'" : "'OrvU'", k = std::to_string(2 * i + v);
            body += "  {ok, E" + k + "} = " + mod + ":encode('" + t + "', " + value + "),\n";
            body += "  io:format(\"enc" + k + " ~s~n\", [H(E" + k + ")]),\n";
            // Erlang decodes our hex and prints whether the result is exactly equal to the row's
            // value. The check below then only needs the text "true".
            body += "  {ok, D" + k + "} = " + mod + ":decode('" + t + "', binary:decode_hex(<<\"" + mine + "\">>)),\n";
            body += "  io:format(\"same" + k + " ~p~n\", [D" + k + " =:= " + value + "]),\n";
        }
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    // An empty result means the Erlang run produced nothing at all. Each lookup would then fail,
    // so the test stops here.
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i < std::size(kRows); i++) {
        for (int v = 0; v < 2; v++) {
            if (!(kRows[i].variants & (1u << v))) continue;
            SCOPED_TRACE(std::string(kRows[i].name) + (v == 0 ? " APER" : " UPER"));
            std::string k = std::to_string(2 * i + v);
            EXPECT_EQ(out["enc" + k], ours[2 * i + v]);
            EXPECT_EQ(out["same" + k], "true");
        }
    }
}

// 40000 octets is more than 16384, so both alignments need fragments: after two 16K units, 40000 -
// 32768 = 7232 octets remain for the final length. The test checks both directions, Erlang
// decoding our encoding and ours decoding Erlang's.
TEST(ErlangCrossCheck, FragmentsOfSixteenKUnitsDecode)
{
    // The library always fragments in 16K units (its own form); an X.691
    // decoder must read them back, and ours must read Erlang's own fragments.
    TESSAR_NEED_ERLANG();
    const uint32_t n = 40000;
    std::vector<uint8_t> src(n);
    // The pattern repeats every 251 octets, which does not divide 16384 (16384 mod 251 = 69). So
    // each fragment starts at a different phase, and a dropped or reordered fragment changes the
    // content.
    for (uint32_t i = 0; i < n; i++) src[i] = (uint8_t)(i % 251);
    std::string ours[2];
    for (int v = 0; v < 2; v++) {
        Stream s(n + 16);
        // Writes the whole array at the stream's current bit position. The last argument is 1 on
        // pass 0 (aligned) and 0 on pass 1.
        ASSERT_EQ(AsnPerPutOctStrArrUc(&s.s, 0, &s.s.bitPos, src.data(), n, v == 0 ? 1 : 0), 0u);
        ours[v] = s.used();
    }
    std::string body =
        "  V = list_to_binary([I rem 251 || I <- lists:seq(0, 39999)]),\n"
        "  {ok, DA} = 'OrvA':decode('T', binary:decode_hex(<<\"" + ours[0] + "\">>)),\n"
        "  {ok, DU} = 'OrvU':decode('T', binary:decode_hex(<<\"" + ours[1] + "\">>)),\n"
        "  io:format(\"sameA ~p~n\", [DA =:= V]),\n"
        "  io:format(\"sameU ~p~n\", [DU =:= V]),\n"
        "  {ok, EA} = 'OrvA':encode('T', V),\n"
        "  {ok, EU} = 'OrvU':encode('T', V),\n"
        "  io:format(\"encA ~s~n\", [H(EA)]),\n"
        "  io:format(\"encU ~s~n\", [H(EU)]),\n";
    ErlangRun erl;
    // One unconstrained OCTET STRING, so every length above 16K goes through fragments.
    auto out = erl.run("T ::= OCTET STRING\n", body);
    EXPECT_EQ(out["sameA"], "true");
    EXPECT_EQ(out["sameU"], "true");
    for (const char *k : { "encA", "encU" }) {
        SCOPED_TRACE(k);
        // Erlang's aligned and unaligned encodings are each decoded by our reader. The fourth
        // character of the key, 'A' or 'U', picks the alignment.
        Stream in(unhex(out[k]));
        std::vector<uint8_t> dst(n);
        // count starts at the size of dst and must come back as n, with every octet equal to src.
        uint32_t count = n;
        ASSERT_EQ(AsnPerGetOctStrArrUc(&in.s, dst.data(), &count, k[3] == 'A' ? 1 : 0), 0u);
        EXPECT_EQ(count, n);
        EXPECT_EQ(dst, src);
    }
}

TEST(ErlangCrossCheck, StringsLongerThanTheirCValueFail)
{
    // Erlang encodes a string one unit longer than the C value holds (and one
    // that fits exactly); our decoder refuses the first with 22 instead of
    // keeping a truncated value, and decodes the second to Erlang's value.
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    // code is the result our decoder must return for Erlang's octets, in either alignment.
    struct Row {
        const char *name;
        int kind;
        const char *asn1;
        const char *value;
        uint32_t code;
    };
    // Rows are paired as one over the C value and exactly at it. The 40-unit rows have 41 against
    // 40, bitfc has 65 bits against 64, and bit16ext has 17 bits against 16.
    const Row rows[] = {
        { "octuc_41_of_40", K_OCTUC, "OCTET STRING", "list_to_binary(lists:seq(1, 41))", ASN_ERR_BUF_END },
        { "octuc_40_of_40", K_OCTUC, "OCTET STRING", "list_to_binary(lists:seq(1, 40))", 0 },
        { "visible_41_of_40", K_KNOWNMULTI, "VisibleString", "lists:duplicate(41, $a)", ASN_ERR_BUF_END },
        { "utf8_41_of_40", K_UTF8, "UTF8String", "list_to_binary(lists:duplicate(41, $a))", ASN_ERR_BUF_END },
        { "bitfc_65_of_64", K_BITFC, "BIT STRING (SIZE (1..64, ...))", "<<-1:65>>", ASN_ERR_BUF_END },
        // the 17-bit form of BIT STRING (SIZE (16, ...)) in a u16
        { "bit16ext_17", K_BIT16EXT, "BIT STRING (SIZE (16, ...))", "<<16#ABCD:16, 1:1>>", ASN_ERR_BUF_END },
        { "bit16ext_16", K_BIT16EXT, "BIT STRING (SIZE (16, ...))", "<<16#ABCD:16>>", 0 },
    };
    std::string types, body;
    for (size_t i = 0; i < std::size(rows); i++) {
        std::string t = "T" + std::to_string(i);
        types += t + " ::= " + rows[i].asn1 + "\n";
        // The row index is the key, so each row's Erlang variables and output lines are distinct.
        body += EncodeBothLines(t, rows[i].value, std::to_string(i));
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    Codec c;
    for (size_t i = 0; i < std::size(rows); i++) {
        // Aligned first, then unaligned, matching the OrvA and OrvU keys written by
        // EncodeBothLines.
        for (uint8_t aligned : { 1, 0 }) {
            SCOPED_TRACE(std::string(rows[i].name) + (aligned ? " APER" : " UPER"));
            const std::string theirs = out[(aligned ? "OrvA" : "OrvU") + std::to_string(i)];
            ASSERT_FALSE(theirs.empty());
            // The value buffer is zeroed for each decode, so a failed decode leaves nothing from
            // the previous row.
            alignas(8) uint8_t value[64] = {};
            EXPECT_EQ(c.dec(&g_HtKDescriptors[rows[i].kind], theirs, value, aligned), rows[i].code);
            // What decodes encodes to Erlang's bytes again.
            if (rows[i].code == 0) EXPECT_EQ(c.enc(&g_HtKDescriptors[rows[i].kind], value, aligned), theirs);
        }
    }
}

TEST(ErlangCrossCheck, ExtensionValuesTheCValueCannotHoldFail)
{
    // Extension values of extensible INTEGERs as Erlang writes them (X.691's
    // signed form): a value the C value holds decodes to Erlang's value, any
    // other fails instead of being stored as another number. Rows without an
    // Erlang value are octets Erlang refuses as well.
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    // Copies a shared descriptor and overrides its bounds and C width. The width goes into both
    // info.raw.first and csize, and the check below reads info.raw.first to choose how to read the
    // value.
    auto with = [](int kind, int64_t lb, int64_t ub, uint8_t width) {
        AsnDescriptor d = g_HtKDescriptors[kind];
        d.lb = lb, d.ub = ub;
        d.info.raw.first = width;
        d.csize = width;
        return d;
    };
    // NGAP's IndexToRFSP in a u16, S1AP's E-RAB-ID in a u8, a signed one in an i8
    const AsnDescriptor rfsp = with(K_INTEXT, 1, 256, 2), erab = with(K_INTEXT, 0, 15, 1),
                        neg = g_HtKDescriptors[K_INTEXT_NEG];
    // value is handed to Erlang to encode. A row without one instead feeds the hex in own to both
    // decoders, and Erlang must refuse it too.
    struct Row {
        const char *name;
        const AsnDescriptor *d;
        const char *asn1;
        const char *value;  // Erlang value; nullptr: the octets in `own`
        const char *own;
        uint32_t code;
        int64_t back;       // the value decoded when code is 0
    };
    // Negative extension values in an unsigned C value fail with ASN_ERR_DEC_RANGE. Values wider
    // than the C value fail with ASN_ERR_UNSUPPORTED: 65536 in a u16, 256 in a u8, -129 and 128 in
    // an i8. rfsp_0 lies below the root's lower bound 1, so it is an extension value that still
    // fits and decodes to 0.
    const Row rows[] = {
        { "rfsp_m1", &rfsp, "INTEGER (1..256, ...)", "-1", nullptr, ASN_ERR_DEC_RANGE, 0 },
        { "rfsp_m300", &rfsp, "INTEGER (1..256, ...)", "-300", nullptr, ASN_ERR_DEC_RANGE, 0 },
        { "rfsp_m2p31", &rfsp, "INTEGER (1..256, ...)", "-2147483648", nullptr, ASN_ERR_DEC_RANGE, 0 },
        { "rfsp_65536", &rfsp, "INTEGER (1..256, ...)", "65536", nullptr, ASN_ERR_UNSUPPORTED, 0 },
        { "rfsp_0", &rfsp, "INTEGER (1..256, ...)", "0", nullptr, 0, 0 },
        { "rfsp_256", &rfsp, "INTEGER (1..256, ...)", "256", nullptr, 0, 256 },
        { "rfsp_300", &rfsp, "INTEGER (1..256, ...)", "300", nullptr, 0, 300 },
        { "rfsp_65535", &rfsp, "INTEGER (1..256, ...)", "65535", nullptr, 0, 65535 },
        { "rfsp_no_octets", &rfsp, "INTEGER (1..256, ...)", nullptr, "8000", ASN_ERR_DEC_RANGE, 0 },
        { "erab_m32", &erab, "INTEGER (0..15, ...)", "-32", nullptr, ASN_ERR_DEC_RANGE, 0 },
        { "erab_255", &erab, "INTEGER (0..15, ...)", "255", nullptr, 0, 255 },
        { "erab_256", &erab, "INTEGER (0..15, ...)", "256", nullptr, ASN_ERR_UNSUPPORTED, 0 },
        { "neg_m11", &neg, "INTEGER (-10..10, ...)", "-11", nullptr, 0, -11 },
        { "neg_m128", &neg, "INTEGER (-10..10, ...)", "-128", nullptr, 0, -128 },
        { "neg_127", &neg, "INTEGER (-10..10, ...)", "127", nullptr, 0, 127 },
        { "neg_m129", &neg, "INTEGER (-10..10, ...)", "-129", nullptr, ASN_ERR_UNSUPPORTED, 0 },
        { "neg_128", &neg, "INTEGER (-10..10, ...)", "128", nullptr, ASN_ERR_UNSUPPORTED, 0 },
    };
    std::string types, body;
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row &r = rows[i];
        std::string t = "T" + std::to_string(i), k = std::to_string(i);
        types += t + " ::= " + r.asn1 + "\n";
        if (r.value) {
            body += EncodeBothLines(t, r.value, k);
            continue;
        }
        // Erlang's decode returns {error, Reason} on failure, so the output is whether the first
        // element of the result is the atom error.
        for (const char *mod : { "OrvA", "OrvU" })
            body += "  io:format(\"" + std::string(mod) + "refuses" + k + " ~p~n\", [element(1, '" + mod +
                    "':decode('" + t + "', binary:decode_hex(<<\"" + r.own + "\">>))) =:= error]),\n";
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    Codec c;
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row &r = rows[i];
        for (uint8_t aligned : { 1, 0 }) {
            SCOPED_TRACE(std::string(r.name) + (aligned ? " APER" : " UPER"));
            // A row with own octets feeds the same hex to both alignments. Any other row takes
            // Erlang's encoding for this alignment.
            std::string mod = aligned ? "OrvA" : "OrvU", in = r.own ? r.own : out[mod + std::to_string(i)];
            ASSERT_FALSE(in.empty());
            if (r.own) EXPECT_EQ(out[mod + "refuses" + std::to_string(i)], "true");
            alignas(8) uint8_t value[8];
            // Filled with 0xA5 so that a decode which writes the wrong width or nothing shows in
            // the value read below.
            memset(value, 0xA5, sizeof value);
            ASSERT_EQ(c.dec(r.d, in, value, aligned), r.code);
            if (r.code) continue;
            int8_t i8;
            uint16_t u16;
            memcpy(&i8, value, 1);
            memcpy(&u16, value, 2);
            // A signed descriptor is read as i8, a 1-octet one as u8, and otherwise as u16. For
            // example, rfsp has lower bound 1 and width 2, so it is read as u16.
            int64_t got = r.d->lb < 0 ? i8 : r.d->info.raw.first == 1 ? value[0] : u16;
            EXPECT_EQ(got, r.back);
            // values the library writes in X.691's form come out as Erlang's octets
            if (r.back >= 0) EXPECT_EQ(c.enc(r.d, value, aligned), in);
        }
    }
}

TEST(ErlangCrossCheck, PreamblesOfManyOptionalMembers)
{
    // SEQUENCEs of BOOLEANs, most of them OPTIONAL, with presence bits around
    // the 32 bits the encoder writes at once and the 57 the decoder reads at
    // once, with and without an extension marker, against Erlang both ways.
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    // Member count, the presence pattern of the optional members, and whether the type has an
    // extension marker.
    struct Row {
        uint32_t members;
        uint32_t pattern;  // which optional members are present
        bool ext;
    };
    // With every eleventh member mandatory, these counts give optional members, and so presence
    // bits, around 32 and 57. 33, 35, 36 and 37 members give 30, 32, 33 and 34 bits; 64, 66, 70
    // and 80 give 58, 60, 64 and 73.
    const Row rows[] = { { 1, 1, false },  { 3, 2, true },   { 33, 0, false }, { 35, 1, false }, { 36, 3, true },
                         { 37, 2, false }, { 64, 1, false }, { 66, 2, true },  { 70, 3, false }, { 80, 0, true } };
    // kMax is the largest member count in rows. kFlags = (80 + 7) / 8 = 10 octets of presence
    // flags.
    constexpr uint32_t kMax = 80, kFlags = (kMax + 7) / 8;
    // The C value: a bitmap of presence flags, then one byte per BOOLEAN at the offsets the member
    // descriptors give.
    struct Value {
        uint8_t optionFlags[kFlags];
        uint8_t b[kMax];
    };
    auto optional = [](uint32_t i) { return i % 11 != 5; };  // every eleventh member is mandatory
    // Presence is chosen over the index k among optional members. Pattern 0 keeps all of them, 1
    // keeps even k, 2 keeps k % 3 == 1, and 3 keeps none.
    auto present = [](uint32_t k, uint32_t pattern) {
        return pattern == 0 ? true : pattern == 1 ? k % 2 == 0 : pattern == 2 ? k % 3 == 1 : false;
    };
    std::vector<std::vector<AsnCmMemberDesc>> members(std::size(rows));
    std::vector<AsnDescriptor> descs(std::size(rows));
    std::vector<Value> values(std::size(rows));
    std::string types, body;
    for (size_t r = 0; r < std::size(rows); r++) {
        const Row &row = rows[r];
        std::string t = "T" + std::to_string(r), erl = "{'" + t + "'";
        types += t + " ::= SEQUENCE {";
        Value &v = values[r];
        memset(&v, 0, sizeof v);
        uint32_t k = 0;
        for (uint32_t i = 0; i < row.members; i++) {
            AsnCmMemberDesc m{};
            m.desc = &g_HtKDescriptors[K_BOOL];
            m.offset = offsetof(Value, b) + i;
            // The true and false values alternate across members and shift with the row, so each
            // row carries a different bit pattern.
            v.b[i] = (uint8_t)((i * 5 + r) % 2);
            types += std::string(i ? "," : "") + " m" + std::to_string(i) + " BOOLEAN";
            bool here = true;
            if (optional(i)) {
                m.attrs = ASN_MEM_OPTIONAL | ASN_MEM_BIT_OPT;
                // pridx is the member's presence-bit index, and k counts only optional members.
                // Bit k lives in optionFlags[k / 8] at bit k % 8, e.g. k = 10 is bit 2 of octet 1.
                m.pridx = (uint16_t)k;
                types += " OPTIONAL";
                here = present(k, row.pattern);
                if (here) v.optionFlags[k / 8] |= (uint8_t)(1u << (k % 8));
                k++;
            }
            // In Erlang's value an absent optional member is asn1_NOVALUE, and a present one is
            // true or false.
            erl += here ? (v.b[i] ? ", true" : ", false") : ", asn1_NOVALUE";
            members[r].push_back(m);
        }
        types += row.ext ? ", ... }\n" : " }\n";
        erl += "}";
        AsnDescriptor &d = descs[r];
        // The extensible rows start from K_SEQNOTEXTYET and the others from K_SEQNOEXT. The copy
        // then takes this row's member count, the number of presence bits k, the C size and its
        // member table.
        d = g_HtKDescriptors[row.ext ? K_SEQNOTEXTYET : K_SEQNOEXT];
        d.memberCount = (uint16_t)row.members;
        d.info.vstru.preambleBits = (uint8_t)k;
        d.csize = sizeof(Value);
        // members[r] is complete before its data() is taken and is not changed afterwards, so the
        // pointer stays valid through the checks below.
        d.members.cm = members[r].data();
        body += EncodeBothLines(t, erl, std::to_string(r));
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    Codec c;
    for (size_t r = 0; r < std::size(rows); r++) {
        for (uint8_t aligned : { 1, 0 }) {
            SCOPED_TRACE(testing::Message() << rows[r].members << " members, pattern " << rows[r].pattern
                                            << (rows[r].ext ? ", extensible" : "") << (aligned ? " APER" : " UPER"));
            const std::string theirs = out[(aligned ? "OrvA" : "OrvU") + std::to_string(r)];
            ASSERT_FALSE(theirs.empty());
            EXPECT_EQ(c.enc(&descs[r], &values[r], aligned, 512), theirs);
            Value back;
            // Filled with 0xA5 because absent members are not compared; only the presence flags
            // and the present members' bytes must match.
            memset(&back, 0xA5, sizeof back);
            ASSERT_EQ(c.dec(&descs[r], theirs, &back, aligned), 0u);
            for (uint32_t i = 0, k = 0; i < rows[r].members; i++) {
                bool here = true;
                if (optional(i)) {
                    here = (back.optionFlags[k / 8] >> (k % 8)) & 1u;
                    EXPECT_EQ(here, ((values[r].optionFlags[k / 8] >> (k % 8)) & 1u) != 0) << "member " << i;
                    k++;
                }
                if (here) EXPECT_EQ(back.b[i], values[r].b[i]) << "member " << i;
            }
        }
    }
}
