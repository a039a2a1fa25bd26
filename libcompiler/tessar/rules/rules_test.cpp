/*
 * Tests each rule's paths and names table by table. desc builds descriptors that default to
 * aligned PER, and run_cases checks that a rule yields the expected joined path in both names.
 * fail wraps log_lines to capture the error and every log line of a refused descriptor, and the
 * raised and bare matchers check the two lines that raise_twice writes. The FinishNames tests walk
 * the real tree, and the last test pins make_rules' order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessar/meta/dump.h"
#include "tessar/meta/test_support.h"
#include "tessar/rules/ber.h"
#include "tessar/rules/eper.h"
#include "tessar/rules/per.h"
#include "tessar/rules/tlv.h"

namespace tessar::rules {
namespace {

using context::TransferSyntax;
using meta::CodecDesc;
using meta::CodecDescInfo;
using meta::CodecTypeAttr;
using meta::i128;
using meta::testing_support::log_lines;
using I = CodecDescInfo;

// A and U select aligned and unaligned PER; none marks an absent bound.
constexpr auto A = TransferSyntax::IsoItuTAsn1PerBasicAligned;
constexpr auto U = TransferSyntax::IsoItuTAsn1PerBasicUnaligned;
const std::optional<i128> none;

// Every descriptor is named T, which is why errors read UnsupportByteNumForDesc("T"). Attributes
// are added through attrs_add one at a time.
CodecDesc desc(CodecDescInfo info, std::optional<i128> lb = std::nullopt, std::optional<i128> ub = std::nullopt,
               std::optional<TransferSyntax> ts = A, std::vector<CodecTypeAttr> attrs = {}) {
    CodecDesc d;
    d.name = "T";
    d.info = std::move(info);
    d.lb = lb;
    d.ub = ub;
    d.stdoid = ts;
    for (auto a : attrs) meta::attrs_add(d.attrs, a);
    return d;
}

// The joined path part of an encoder name: AsnPerEncodeIntUc -> IntUc.
std::string path_of(const std::string& enc, std::string_view word) {
    // Strips the "Asn" + word + "Encode" prefix. For AsnPerEncodeIntUc and Per that is 3 + 3 + 6 =
    // 12 characters, leaving IntUc.
    return enc.substr(std::string("Asn").size() + word.size() + std::string("Encode").size());
}

// One table row holds a label, a descriptor and the expected joined path.
struct Case {
    const char* what;
    CodecDesc d;
    const char* path;
};

// A failed ASSERT returns from run_cases, so the cases after a refused one in the same table are
// not run. SCOPED_TRACE names the failing case.
void run_cases(const EncodingRule& rule, std::string_view word, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<MethodNames> r = rule.method_names(c.d);
        ASSERT_TRUE(r) << debug_text(r.error());
        // The path check gives a short diff, and the next two checks pin the full encode and
        // decode names.
        EXPECT_EQ(path_of(r->enc, word), c.path);
        EXPECT_EQ(r->enc, "Asn" + std::string(word) + "Encode" + c.path);
        EXPECT_EQ(r->dec, "Asn" + std::string(word) + "Decode" + c.path);
    }
}

TEST(PerRule, IntegerMatrix) {
    auto i = [](std::int8_t code) { return I::Vint{code}; };
    // This is the range of (0..4294967295), which picks the Max variants.
    const i128 max32 = 4294967295;
    // Each label shows the bounds. Aligned (0..255) has range 255 and takes ByteMore, while
    // (0..254) stays in Byte, and (10..5) wraps to a range of -5 and so also takes Byte. Unaligned
    // cases only reach Fixed, Max or Normal, negative lower bounds take Neg under both alignments,
    // and width code 8 takes Int64 even with ConstrExt.
    run_cases(PerRule(), "Per",
              {
                  {"aper (0..255)", desc(i(1), 0, 255), "IntAperByteMore"},
                  {"aper (0..254)", desc(i(1), 0, 254), "IntAperByte"},
                  {"aper (0..256)", desc(i(2), 0, 256), "IntAperWord"},
                  {"aper (0..65535)", desc(i(2), 0, 65535), "IntAperWord"},
                  {"aper (0..65536)", desc(i(4), 0, 65536), "IntAperWordMore"},
                  {"aper (0..4294967295)", desc(i(4), 0, max32), "IntAperMax"},
                  {"aper (5..5)", desc(i(1), 5, 5), "IntAperFixed"},
                  {"aper upper below lower", desc(i(1), 10, 5), "IntAperByte"},
                  {"uper (0..255)", desc(i(1), 0, 255, U), "IntUperNormal"},
                  {"uper (0..65536)", desc(i(4), 0, 65536, U), "IntUperNormal"},
                  {"uper (5..5)", desc(i(1), 5, 5, U), "IntUperFixed"},
                  {"uper (0..4294967295)", desc(i(4), 0, max32, U), "IntUperMax"},
                  {"(-5..5)", desc(i(-1), -5, 5), "IntNeg"},
                  {"uper (-5..5)", desc(i(-1), -5, 5, U), "IntNeg"},
                  {"(0..10,...)", desc(i(1), 0, 10, A, {CodecTypeAttr::ConstrExt}), "IntExt"},
                  {"(-10..10,...)", desc(i(-1), -10, 10, A, {CodecTypeAttr::ConstrExt}), "IntExt"},
                  {"(1..MAX)", desc(i(8), 1, none), "IntSc"},
                  {"(MIN..1)", desc(i(-8), none, 1), "IntSc"},
                  {"unconstrained", desc(i(-8), none, none), "IntUc"},
                  {"unsigned 64-bit", desc(i(8), 0, (i128(1) << 64) - 1), "Int64"},
                  {"64-bit with extension", desc(i(8), 0, (i128(1) << 64) - 1, A, {CodecTypeAttr::ConstrExt}), "Int64"},
              });
}

TEST(BerRule, IntegerWidths) {
    auto i = [](std::int8_t code) { return I::Vint{code}; };
    // BER reads only the width code. A missing transfer syntax is accepted, code 4 stays Uint32
    // despite a full 32-bit range, and only codes 8 and -8 take 64 bits.
    run_cases(BerRule(), "Ber",
              {
                  {"(0..255)", desc(i(1), 0, 255, std::nullopt), "Uint32"},
                  {"(0..65535)", desc(i(2), 0, 65535), "Uint32"},
                  {"code 4", desc(i(4), 0, 4294967295), "Uint32"},
                  {"(-1..1)", desc(i(-1), -1, 1), "Int32"},
                  {"code -4", desc(i(-4)), "Int32"},
                  {"code 8", desc(i(8), 0, (i128(1) << 64) - 1), "Uint64"},
                  {"code -8", desc(i(-8)), "Int64"},
              });
}

TEST(PerRule, OtherKinds) {
    // A key SEQUENCE with no optional members takes Key rather than Bald.
    CodecDesc key = desc(I::Vstru{0, 0});
    key.is_key = true;
    CodecDesc ia5 = desc(I::Vcharstr{{"ASN_CSTYPE_IA5STRING", 5}, 0});
    CodecDesc utc = desc(I::Vcharstr{{"ASN_CSTYPE_UTCTIME", 0}, 0});
    CodecDesc utf8 = desc(I::Vcharstr{{"ASN_CSTYPE_UTF8STRING", 1}, 0});
    CodecDesc general = desc(I::Vcharstr{{"ASN_CSTYPE_GENERAL_STRING", 1}, 0});
    // Bit and octet strings without a width follow the bound class, and widths pick Int variants.
    // The extensible ENUMERATED takes Ext despite equal bounds, and the extension-subtype flag is
    // not read, so that list stays plain List. Scalable lists need no bounds.
    run_cases(PerRule(), "Per",
              {
                  {"BIT STRING", desc(I::Vbitstr{0, 0}), "BitStringUc"},
                  {"BIT STRING (SIZE(100))", desc(I::Vbitstr{0, 0}, 100, 100), "BitStringFixed"},
                  {"BIT STRING (SIZE(1..160))", desc(I::Vbitstr{0, 0}, 1, 160), "BitStringFc"},
                  {"BIT STRING width 1", desc(I::Vbitstr{1, 0}, 8, 8), "BitStringInt8Bits"},
                  {"BIT STRING width 2", desc(I::Vbitstr{2, 0}, 16, 16), "BitStringInt16Bits"},
                  {"BIT STRING width 4", desc(I::Vbitstr{4, 0}, 32, 32), "BitStringInt"},
                  {"OCTET STRING width 2", desc(I::Voctstr{2, 0}, 2, 2), "OctStringInt"},
                  {"OCTET STRING", desc(I::Voctstr{0, 0}), "OctStringUc"},
                  {"OCTET STRING (SIZE(1..8))", desc(I::Voctstr{0, 0}, 1, 8), "OctStringFc"},
                  {"OCTET STRING (SIZE(9))", desc(I::Voctstr{0, 0}, 9, 9), "OctStringFixed"},
                  {"IA5String", ia5, "CharStringRestKnownMulti"},
                  {"UTCTime", utc, "CharStringRestKnownMulti"},
                  {"UTF8String", utf8, "CharStringRestUnknownMulti"},
                  {"GeneralString", general, "CharStringRestUnknownMulti"},
                  {"NULL", desc(I::Vnull{}), "Null"},
                  {"BOOLEAN", desc(I::Vbool{}), "Bool"},
                  {"REAL", desc(I::Vreal{}), "Real"},
                  {"ENUMERATED ext", desc(I::Venum{3, 0}, 3, 3, A, {CodecTypeAttr::Ext}), "EnumExt"},
                  {"ENUMERATED one item", desc(I::Venum{0, 0}, 0, 0), "EnumFixed"},
                  {"ENUMERATED aper", desc(I::Venum{3, 0}, 0, 3), "EnumIntAper"},
                  {"ENUMERATED uper", desc(I::Venum{3, 0}, 0, 3, U), "EnumIntUper"},
                  {"CHOICE", desc(I::Vchoice{2}), "CmChoice"},
                  {"CHOICE ext", desc(I::Vchoice{2}, none, none, A, {CodecTypeAttr::Ext}), "CmChoiceExt"},
                  {"SEQUENCE key", key, "SequenceKey"},
                  {"SEQUENCE bald", desc(I::Vstru{0, 0}), "SequenceBald"},
                  {"SEQUENCE optional", desc(I::Vstru{2, 0}), "SequenceNoExt"},
                  {"SEQUENCE ext bald", desc(I::Vstru{0, 0}, none, none, A, {CodecTypeAttr::Ext}), "SequenceBaldExt"},
                  {"SEQUENCE ext root optional", desc(I::Vstru{1, 0}, none, none, A, {CodecTypeAttr::Ext}),
                   "SequenceNotExtYet"},
                  {"SEQUENCE ext addition optional", desc(I::Vstru{0, 1}, none, none, A, {CodecTypeAttr::Ext}),
                   "Sequence"},
                  {"SEQUENCE OF (SIZE(1..65535))", desc(I::Vlist{false}, 1, 65535), "List"},
                  {"SEQUENCE OF (SIZE(1..65536))", desc(I::Vlist{false}, 1, 65536), "ListOverflow"},
                  {"SEQUENCE OF (SIZE(4))", desc(I::Vlist{true}, 4, 4), "ListFixed"},
                  {"SEQUENCE OF", desc(I::Vlist{false}), "ListUc"},
                  {"SEQUENCE OF ext subtype", desc(I::Vlist{false}, 1, 16, A, {CodecTypeAttr::HasExtensionSubtypeConstraint}),
                   "List"},
                  {"SEQUENCE OF scalable", desc(I::Vlist{false}, 1, 16, A, {CodecTypeAttr::ScalableList}), "ListScalable"},
                  {"SEQUENCE OF scalable, no size", desc(I::Vlist{false}, none, none, U, {CodecTypeAttr::ScalableList}),
                   "ListScalable"},
                  {"open type", desc(I::Vopentype{}), "OtChoice"},
                  {"PDU structure", desc(I::Vpdustru{}), "SlcStru"},
              });
}

// Runs a rule that must fail and returns its error with the log lines.
struct Failed {
    // This stays empty when the rule succeeds, so tests assert on it before use.
    std::optional<Error> error;
    std::vector<std::string> lines;
};

Failed fail(const EncodingRule& rule, const CodecDesc& d) {
    Failed f;
    // Only the lines logged while method_names runs are collected.
    f.lines = log_lines([&] {
        Result<MethodNames> r = rule.method_names(d);
        if (!r) f.error = r.error();
    });
    return f;
}

// "[ERROR] [<dir>/per.cpp:27] text (error.cpp:NN)" holds "per.cpp:27] text".
::testing::AssertionResult raised(const std::string& line, const std::string& place_and_text) {
    // Matches the first line of raise_twice or log_error_at. That line starts with a bracketed
    // place and has the given place and text right before the error.cpp suffix.
    if (line.rfind("[ERROR] [", 0) == 0 && line.find(place_and_text + " (error.cpp:") != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << line;
}

::testing::AssertionResult bare(const std::string& line, const std::string& text) {
    // Matches the second raise_twice line, which holds the error text with no bracketed place.
    if (line.rfind("[ERROR] " + text + " (error.cpp:", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << line;
}

TEST(PerRule, RefusedPathsLogTheJoinedPathThenRaise) {
    struct Refusal {
        CodecDesc d;
        const char* joined;
    };
    CodecDesc tagged = desc(I::Vstru{0, 0});
    tagged.memb_vtag = 3;
    // Sc bound classes of strings and lists, and a member-tagged SEQUENCE, derive fine but are
    // absent from the PER tree.
    const std::vector<Refusal> cases = {
        {desc(I::Vbitstr{0, 0}, none, 20), "BitStringSc"},
        {desc(I::Voctstr{0, 0}, 1, none), "OctStringSc"},
        {desc(I::Vlist{false}, 1, none), "ListSc"},
        {tagged, "SequenceTaggedWhen"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.joined);
        Failed f = fail(PerRule(), c.d);
        ASSERT_TRUE(f.error);
        EXPECT_EQ(*f.error, Error::NoEncodingRuleConfigured(c.joined));
        // There are exactly two lines: finish_names' message at kPlace's message place, then the
        // single log_error_at line at its raise place.
        ASSERT_EQ(f.lines.size(), 2u);
        EXPECT_EQ(f.lines[0], "[ERROR] Rule \"" + std::string(c.joined) + "\" is not configured (per.cpp:26)");
        EXPECT_TRUE(raised(f.lines[1], "per.cpp:27] NoEncodingRuleConfigured(\"" + std::string(c.joined) + "\")"));
    }
}

TEST(PerRule, DerivationErrors) {
    // With no transfer syntax, raise_twice writes both a placed line and a bare line.
    Failed f = fail(PerRule(), desc(I::Vint{1}, 0, 1, std::nullopt));
    EXPECT_EQ(f.error, Error::EncodeMethodNotSet());
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(raised(f.lines[0], "per.cpp:41] EncodeMethodNotSet"));
    EXPECT_TRUE(bare(f.lines[1], "EncodeMethodNotSet"));

    // Width code 0 is refused by int_path before any bound is read.
    f = fail(PerRule(), desc(I::Vint{0}, 0, 1));
    EXPECT_EQ(f.error, Error::UnsupportByteNumForDesc("T"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(raised(f.lines[0], "per.cpp:102] UnsupportByteNumForDesc(\"T\")"));
    EXPECT_TRUE(bare(f.lines[1], "UnsupportByteNumForDesc(\"T\")"));

    // Width code 0 fails even when the integer is unconstrained.
    EXPECT_EQ(fail(PerRule(), desc(I::Vint{0})).error, Error::UnsupportByteNumForDesc("T"));

    // Bit string width 3 falls to the default branch of PerRule::path.
    f = fail(PerRule(), desc(I::Vbitstr{3, 0}, 24, 24));
    EXPECT_EQ(f.error, Error::UnsupportByteNumForDesc("T"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(raised(f.lines[0], "per.cpp:51] UnsupportByteNumForDesc(\"T\")"));

    // An unsupported character string class is logged by its own message and then raised once, so
    // the second line is placed, not bare.
    f = fail(PerRule(), desc(I::Vcharstr{{"ASN_CSTYPE_BMPSTRING", 9}, 0}));
    EXPECT_EQ(f.error, Error::UnsupportBuiltinType("ASN_CSTYPE_BMPSTRING"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "[ERROR] Unsupport UnrestrictedCharacterType: ASN_CSTYPE_BMPSTRING (per.cpp:81)");
    EXPECT_TRUE(raised(f.lines[1], "per.cpp:82] UnsupportBuiltinType(\"ASN_CSTYPE_BMPSTRING\")"));
}

// These cases pin what TlvRule derives. Little-endian INTEGER and ENUMERATED take Le, any nonzero
// string width takes Int, l4list picks L4List, and an open type shares Choice.
TEST(TlvRule, Paths) {
    CodecDesc le = desc(I::Vint{2}, 0, 1000, TransferSyntax::ZentorTlv);
    le.val_le = true;
    CodecDesc enum_le = desc(I::Venum{2, 0}, 0, 2);
    enum_le.val_le = true;
    CodecDesc tagged = desc(I::Vstru{1, 0});
    tagged.memb_vtag = 1;
    CodecDesc l4 = desc(I::Vlist{false}, 1, 4);
    l4.l4list = true;
    run_cases(TlvRule(), "Tlv",
              {
                  {"INTEGER le", le, "IntLe"},
                  {"INTEGER", desc(I::Vint{-4}), "Int"},
                  {"ENUMERATED le", enum_le, "EnumLe"},
                  {"ENUMERATED", desc(I::Venum{2, 0}), "Enum"},
                  {"OCTET STRING width 4", desc(I::Voctstr{4, 0}, 3, 3), "OctStringInt"},
                  {"OCTET STRING", desc(I::Voctstr{0, 0}), "OctString"},
                  {"BIT STRING width 1", desc(I::Vbitstr{1, 0}, 3, 3), "BitStringInt"},
                  {"BIT STRING", desc(I::Vbitstr{0, 0}), "BitString"},
                  {"SEQUENCE tagged", tagged, "SequenceTaggedWhen"},
                  {"SEQUENCE", desc(I::Vstru{1, 0}), "Sequence"},
                  {"SEQUENCE OF l4", l4, "ListL4List"},
                  {"SEQUENCE OF", desc(I::Vlist{false}), "List"},
                  {"CHOICE", desc(I::Vchoice{1}), "Choice"},
                  {"open type", desc(I::Vopentype{}), "Choice"},
                  {"IA5String", desc(I::Vcharstr{{"ASN_CSTYPE_IA5STRING", 5}, 0}), "CharString"},
                  {"BOOLEAN", desc(I::Vbool{}), "Bool"},
                  {"NULL", desc(I::Vnull{}), "Null"},
              });
    // A width of 1 also takes OctStringInt, checked here on the decode name.
    EXPECT_EQ(TlvRule().method_names(desc(I::Voctstr{1, 0}, 1, 1))->dec, "AsnTlvDecodeOctStringInt");
}

TEST(TlvRule, FixedL4ListLogsAtDebugAndKeepsItsPath) {
    CodecDesc l4 = desc(I::Vlist{true}, 4, 4);
    l4.name = "Items";
    l4.l4list = true;
    // This stays empty if TlvRule refuses, which the ASSERT catches.
    std::optional<MethodNames> names;
    std::vector<std::string> lines = log_lines([&] {
        Result<MethodNames> r = TlvRule().method_names(l4);
        if (r) names = *r;
    });
    ASSERT_TRUE(names);
    EXPECT_EQ(names->enc, "AsnTlvEncodeListL4List");
    EXPECT_EQ(lines, std::vector<std::string>{"[DEBUG] L4LIST feature apply to fixed list: Items (tlv.cpp:100)"});
}

TEST(TlvRule, Refusals) {
    // REAL and the PDU structure reach finish_names and are refused by the TLV tree, while width
    // code 0 fails during derivation with the two raise_twice lines.
    Failed f = fail(TlvRule(), desc(I::Vreal{}));
    EXPECT_EQ(f.error, Error::NoEncodingRuleConfigured("Real"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "[ERROR] Rule \"Real\" is not configured (tlv.cpp:25)");
    EXPECT_TRUE(raised(f.lines[1], "tlv.cpp:26] NoEncodingRuleConfigured(\"Real\")"));

    EXPECT_EQ(fail(TlvRule(), desc(I::Vpdustru{})).error, Error::NoEncodingRuleConfigured("???"));

    f = fail(TlvRule(), desc(I::Vint{0}));
    EXPECT_EQ(f.error, Error::UnsupportByteNumForDesc("T"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(raised(f.lines[0], "tlv.cpp:75] UnsupportByteNumForDesc(\"T\")"));
    EXPECT_TRUE(bare(f.lines[1], "UnsupportByteNumForDesc(\"T\")"));
}

TEST(EperRule, IntegersByWidth) {
    auto i = [](std::int8_t code) { return I::Vint{code}; };
    // Bounds are ignored: the same width code gives the same name with or without them.
    run_cases(EperRule(), "Eper",
              {
                  {"U8", desc(i(1), 0, 255), "IntU8"},
                  {"U16", desc(i(2), 0, 65535), "IntU16"},
                  {"U32", desc(i(4)), "IntU32"},
                  {"S8", desc(i(-1)), "IntS8"},
                  {"S16", desc(i(-2)), "IntS16"},
                  {"S32", desc(i(-4)), "IntS32"},
              });

    // Width 8 derives IntU64 and IntS64, but the tree refuses both, so the error comes from
    // finish_names.
    Failed f = fail(EperRule(), desc(i(8)));
    EXPECT_EQ(f.error, Error::NoEncodingRuleConfigured("IntU64"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "[ERROR] Rule \"IntU64\" is not configured (eper.cpp:25)");
    EXPECT_TRUE(raised(f.lines[1], "eper.cpp:26] NoEncodingRuleConfigured(\"IntU64\")"));
    EXPECT_EQ(fail(EperRule(), desc(i(-8))).error, Error::NoEncodingRuleConfigured("IntS64"));

    // Width 3 hits the default branch and raise_twice.
    f = fail(EperRule(), desc(i(3)));
    EXPECT_EQ(f.error, Error::UnsupportByteNumForDesc("T"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(raised(f.lines[0], "eper.cpp:51] UnsupportByteNumForDesc(\"T\")"));
}

TEST(EperRule, OnlyIntegers) {
    // A non-INTEGER kind is logged with debug_pretty's multi-line dump before the raise. The test
    // rebuilds the head from the same dump and then checks raise_twice's two lines.
    CodecDesc b = desc(I::Vbool{}, none, none, TransferSyntax::ZentorEper);
    b.name = "Flag";
    Failed f = fail(EperRule(), b);
    EXPECT_EQ(f.error, Error::UnsupportEperEncodingRule("Flag"));
    // The first message spans many lines: the whole descriptor, one field a line.
    std::string all;
    // Joining the captured lines with newlines restores the dump that spans several log lines.
    for (const auto& l : f.lines) all += l + "\n";
    const std::string head = "[ERROR] Eper is not allowed except INTEGER: " + meta::debug_pretty(b) + " (eper.cpp:56)\n";
    EXPECT_EQ(all.substr(0, head.size()), head);
    EXPECT_NE(head.find("\n    name: \"Flag\",\n"), std::string::npos);
    EXPECT_NE(head.find("\n    stdoid: Some(\n        ZentorEper,\n    ),\n"), std::string::npos);
    EXPECT_NE(all.find("eper.cpp:57] UnsupportEperEncodingRule(\"Flag\") (error.cpp:"), std::string::npos);
    EXPECT_NE(all.find("\n[ERROR] UnsupportEperEncodingRule(\"Flag\") (error.cpp:"), std::string::npos);
}

TEST(BerRule, OtherKinds) {
    run_cases(BerRule(), "Ber",
              {
                  {"BIT STRING (SIZE(16))", desc(I::Vbitstr{2, 0}, 16, 16), "BitStringInt"},
                  {"BIT STRING (SIZE(1..16))", desc(I::Vbitstr{0, 0}, 1, 16), "BitStringArr"},
                  {"OCTET STRING (SIZE(4))", desc(I::Voctstr{4, 0}, 4, 4), "OctStringInt"},
                  {"OCTET STRING", desc(I::Voctstr{0, 0}), "OctStringArr"},
                  {"UTF8String", desc(I::Vcharstr{{"ASN_CSTYPE_UTF8STRING", 1}, 0}), "CharString"},
                  {"SEQUENCE", desc(I::Vstru{1, 1}), "Sequence"},
                  {"SEQUENCE OF", desc(I::Vlist{true}, 2, 2), "List"},
                  {"CHOICE", desc(I::Vchoice{2}), "Choice"},
                  {"ENUMERATED", desc(I::Venum{1, 0}), "Enum"},
                  {"BOOLEAN", desc(I::Vbool{}), "Bool"},
                  {"NULL", desc(I::Vnull{}), "Null"},
                  {"REAL", desc(I::Vreal{}), "Real"},
              });
    Failed f = fail(BerRule(), desc(I::Vopentype{}));
    EXPECT_EQ(f.error, Error::NoEncodingRuleConfigured("OtChoice"));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "[ERROR] Rule \"OtChoice\" is not configured (ber.cpp:26)");
    EXPECT_EQ(fail(BerRule(), desc(I::Vpdustru{})).error, Error::NoEncodingRuleConfigured("???"));
}

TEST(FinishNames, InnerNodeWithoutMarkerWarnsBeforeTheRefusal) {
    // Int under Eper is an inner node without the rollback marker, so the tree check logs a
    // warning naming the node before finish_names logs its message and raises.
    std::vector<ercfg::ErNode> tree = ercfg::build_tree();
    std::optional<Error> error;
    std::vector<std::string> lines = log_lines([&] {
        Result<MethodNames> r = finish_names(tree, RulePlace{"Eper", "rules/eper.cpp", 25, 26}, Path{"Int"});
        if (!r) error = r.error();
    });
    EXPECT_EQ(error, Error::NoEncodingRuleConfigured("Int"));
    ASSERT_EQ(lines.size(), 3u);
    // The warning begins with a debug dump of the node, here starting at its S8 child.
    EXPECT_EQ(lines[0].rfind("[WARN] NOT Rollbackable: Some(ErNode { name: \"Int\", children: [ErNode { name: \"S8\"", 0),
              0u);
    // The message names the file by its last part, while the raise line keeps the path as given.
    EXPECT_EQ(lines[1], "[ERROR] Rule \"Int\" is not configured (eper.cpp:25)");
    EXPECT_EQ(lines[2].rfind("[ERROR] [rules/eper.cpp:26] NoEncodingRuleConfigured(\"Int\") (error.cpp:", 0), 0u);
}

TEST(FinishNames, EveryRuleWordNamesItsRoutines) {
    std::vector<ercfg::ErNode> tree = ercfg::build_tree();
    // A refused path returns empty names, so an empty enc below means refused.
    auto names = [&](std::string_view word, Path p) {
        Result<MethodNames> r = finish_names(tree, RulePlace{word, "x", 1, 2}, p);
        return r ? *r : MethodNames{};
    };
    EXPECT_EQ(names("Per", {"List"}), (MethodNames{"AsnPerEncodeList", "AsnPerDecodeList"}));
    EXPECT_EQ(names("Tlv", {"Sequence"}), (MethodNames{"AsnTlvEncodeSequence", "AsnTlvDecodeSequence"}));
    EXPECT_EQ(names("Eper", {"Int", "U16"}), (MethodNames{"AsnEperEncodeIntU16", "AsnEperDecodeIntU16"}));
    EXPECT_EQ(names("Ber", {"Uint", "64"}), (MethodNames{"AsnBerEncodeUint64", "AsnBerDecodeUint64"}));
    // A rule word is checked against its own root only.
    EXPECT_EQ(names("Ber", {"Real"}).enc, "AsnBerEncodeReal");
    // Real sits under Ber's root but not under Tlv's.
    EXPECT_EQ(names("Tlv", {"Real"}).enc, "");
}

TEST(FinishNames, EveryAcceptedPathNamesAPair) {
    std::vector<ercfg::ErNode> tree = ercfg::build_tree();
    std::size_t count = 0;
    for (const ercfg::ErNode& root : tree) {
        Path path;
        // A child that is the rollback marker accepts the path built so far, and a leaf accepts
        // the path plus its own name. Any other child is descended into.
        auto walk = [&](auto&& self, const ercfg::ErNode& node) -> void {
            for (const ercfg::ErNode& child : node.children) {
                if (child.name == ercfg::kRollback || child.children.empty()) {
                    // The marker adds no word, so only leaf names are pushed and popped.
                    if (child.name != ercfg::kRollback) path.push_back(child.name);
                    std::string joined;
                    for (auto w : path) joined.append(w);
                    Result<MethodNames> r = finish_names(tree, RulePlace{root.name, "x", 1, 2}, path);
                    EXPECT_TRUE(r) << joined;
                    if (r) {
                        EXPECT_EQ(r->enc, "Asn" + std::string(root.name) + "Encode" + joined);
                        EXPECT_EQ(r->dec, "Asn" + std::string(root.name) + "Decode" + joined);
                    }
                    ++count;
                    if (child.name != ercfg::kRollback) path.pop_back();
                    continue;
                }
                path.push_back(child.name);
                // The lambda receives itself as an argument because a lambda cannot name itself.
                self(self, child);
                path.pop_back();
            }
        };
        walk(walk, root);
    }
    // This is the count of accepted paths over every root, so adding or removing one changes it.
    EXPECT_EQ(count, 86u);
}

// make_rules must keep this order.
TEST(MakeRules, FourRulesInOrder) {
    std::vector<std::unique_ptr<EncodingRule>> rules = make_rules();
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_NE(dynamic_cast<PerRule*>(rules[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TlvRule*>(rules[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<EperRule*>(rules[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<BerRule*>(rules[3].get()), nullptr);
}

}  // namespace
}  // namespace tessar::rules
