/*
 * Tests drive CodecMeta through its public passes, using types built by the helpers below and the
 * test_support builders, and then look up descriptors by name with get. Most tests call
 * run_type_passes for one encode method and check the transfer syntax, routine names, display
 * names and limit names that each descriptor ends with. Others check that a failing pass stops
 * early or keeps the earlier table, that the pre-export passes set list kinds and member flags,
 * and how comments, type dumps and expression items come out. Logged lines are captured with
 * log_lines and compared as text, including the source file and line of each message, so moving a
 * log call in the library changes these expectations.
 */
#include "tessar/meta/mod.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using namespace testing_support;
using I = CodecDescInfo;
using TS = context::TransferSyntax;
using M = context::EncodeMethod;

// An INTEGER definition whose subtype constraint is the range of lb and ub; `extensible` sets the
// extension flag on that same constraint.
TypeNode integer(std::optional<i128> lb, std::optional<i128> ub, bool extensible = false) {
    auto b = builtin(BuiltinKind::Integer);
    b.constraint.subtype_cstr = range(value(lb), value(ub));
    b.constraint.subtype_cstr->extensible = extensible;
    return def(std::move(b));
}

// The same range on any builtin kind. The tests use it as the SIZE bound of strings and lists,
// with `members` holding the element of a SEQUENCE OF.
TypeNode sized(BuiltinKind k, std::optional<i128> lb, std::optional<i128> ub, std::vector<TypeNodeMember> members = {}) {
    auto b = builtin(k);
    b.constraint.subtype_cstr = range(value(lb), value(ub));
    b.members = std::move(members);
    return def(std::move(b));
}

// A SEQUENCE or CHOICE with the given members; `ext` sets has_ext on the builtin.
TypeNode constructed(BuiltinKind k, std::vector<TypeNodeMember> members, bool ext = false) {
    auto b = builtin(k);
    b.members = std::move(members);
    b.has_ext = ext;
    return def(std::move(b));
}

// Sets private_tlv on the builtin's constraint. Such types get a Zentor transfer syntax instead of
// the method's default, as TransferSyntaxByMethodAndModule checks.
TypeNode make_private(TypeNode n) {
    n.sub.builtin()->constraint.private_tlv = true;
    return n;
}

// A linear search by the descriptor's own name rather than find_desc, so an alias returns its own
// descriptor and not its target. A missing name records a non-fatal failure, so the test keeps
// running.
const CodecDesc& get(const CodecMeta& meta, const std::string& name) {
    for (const CodecDesc& d : meta.descs()) {
        if (d.name == name) return d;
    }
    // Static, so the reference returned for a missing name stays valid after the function returns.
    static CodecDesc none;
    ADD_FAILURE() << "no descriptor " << name;
    return none;
}

// Builds an alias chain of two steps (D to C to B) next to a SEQUENCE that refers to both B and D.
TEST(CodecMeta, PassesNameEveryDescriptorAndResolveAliasChains) {
    // A ::= SEQUENCE { x B, y D }, B ::= INTEGER (0..7), C ::= B, D ::= C
    std::vector<SpawnedType> types{spawned("A", constructed(BuiltinKind::Sequence, {member("x", ref("B")),
                                                                                    member("y", ref("D"))})),
                                   spawned("B", integer(0, 7)), spawned("C", ref("B")), spawned("D", ref("C"))};
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes(types, M::Aper));
    // After the passes, each descriptor's id equals its position in descs(), and under Aper every
    // descriptor gets aligned PER.
    for (std::size_t i = 0; i < meta.descs().size(); ++i) {
        EXPECT_EQ(meta.descs()[i].id, i);
        EXPECT_EQ(meta.descs()[i].stdoid, TS::IsoItuTAsn1PerBasicAligned);
    }
    EXPECT_EQ(get(meta, "A").enc, "AsnPerEncodeSequenceBald");
    EXPECT_EQ(get(meta, "B").enc, "AsnPerEncodeIntAperByte");
    // The one-step alias C and the two-step alias D both take B's routine names and def_info, and
    // find_desc on either returns B's descriptor.
    for (const char* alias : {"C", "D"}) {
        SCOPED_TRACE(alias);
        const CodecDesc& a = get(meta, alias);
        ASSERT_TRUE(a.info.is<I::Valias>());
        EXPECT_EQ(a.enc, "AsnPerEncodeIntAperByte");
        EXPECT_EQ(a.dec, "AsnPerDecodeIntAperByte");
        EXPECT_EQ(a.def_info, get(meta, "B").info);
        ASSERT_NE(meta.find_desc(alias), nullptr);
        EXPECT_EQ(meta.find_desc(alias)->name, "B");
    }
    EXPECT_EQ(meta.find_desc("Nope"), nullptr);
    EXPECT_EQ(get(meta, "A").display, "A");
    EXPECT_EQ(get(meta, "A").limit_name, "0");
    EXPECT_EQ(get(meta, "A").members[0].display, "x");
    EXPECT_FALSE(get(meta, "A").members[0].macro_display);  // only CHOICE and open-type members get one
}

// P is spawned with a module argument, so it keeps aligned PER under every method, while Q, R and
// S follow the method.
TEST(CodecMeta, TransferSyntaxByMethodAndModule) {
    // P carries aligned PER from its module; the others take the method's default.
    std::vector<SpawnedType> types{spawned("P", integer(0, 7), 0), spawned("Q", integer(0, 7)),
                                   spawned("R", make_private(integer(0, 255))),
                                   spawned("S", make_private(constructed(BuiltinKind::Sequence,
                                                                         {member("a", def(BuiltinKind::Boolean))}))),
                                   spawned("Ch", constructed(BuiltinKind::Choice, {member("a", ref("Q"))}))};
    // Gives the CHOICE a tag on both the outer node and the builtin, plus a lenlen of 2 on the
    // builtin. The checks below show that all three length fields still come out 0 under every
    // method.
    types.back().node.constraint.tag_cstr->tag_number = std::pair<std::uint8_t, i128>{2, 7};
    types.back().node.sub.builtin()->constraint.tag_cstr = TypeNodeTagCstr{};
    types.back().node.sub.builtin()->constraint.tag_cstr->tag_number = std::pair<std::uint8_t, i128>{2, 7};
    types.back().node.sub.builtin()->constraint.tag_cstr->lenlen = 2;

    // Under Ber, the plain INTEGER Q takes BER and the private INTEGER R takes the Zentor TLV
    // syntax.
    CodecMeta ber;
    ASSERT_TRUE(ber.run_type_passes(types, M::Ber));
    EXPECT_EQ(get(ber, "P").stdoid, TS::IsoItuTAsn1PerBasicAligned);
    EXPECT_EQ(get(ber, "P").enc, "AsnPerEncodeIntAperByte");
    EXPECT_EQ(get(ber, "Q").stdoid, TS::IsoItuTAsn1Ber);
    EXPECT_EQ(get(ber, "Q").enc, "AsnBerEncodeUint32");
    EXPECT_EQ(get(ber, "R").stdoid, TS::ZentorTlv);
    EXPECT_EQ(get(ber, "R").enc, "AsnTlvEncodeInt");

    // Under Eper, a plain type falls back to aligned PER. A private INTEGER gets the Zentor EPER
    // syntax, but a private SEQUENCE still gets the Zentor TLV syntax.
    CodecMeta eper;
    ASSERT_TRUE(eper.run_type_passes(types, M::Eper));
    EXPECT_EQ(get(eper, "Q").stdoid, TS::IsoItuTAsn1PerBasicAligned);
    EXPECT_EQ(get(eper, "R").stdoid, TS::ZentorEper);
    EXPECT_EQ(get(eper, "R").enc, "AsnEperEncodeIntU8");
    EXPECT_EQ(get(eper, "S").stdoid, TS::ZentorTlv);
    EXPECT_EQ(get(eper, "S").enc, "AsnTlvEncodeSequence");

    // Under Uper, Q's syntax is not checked; only its routine name, which takes the unaligned
    // form.
    CodecMeta uper;
    ASSERT_TRUE(uper.run_type_passes(types, M::Uper));
    EXPECT_EQ(get(uper, "Q").enc, "AsnPerEncodeIntUperNormal");
    // The same `types` vector feeds all three models, since run_type_passes only reads it.
    for (const CodecMeta* m : {&ber, &eper, &uper}) {
        const CodecDesc& ch = get(*m, "Ch");
        EXPECT_EQ(ch.taglen, 0);
        EXPECT_EQ(ch.lenlen, 0);
        EXPECT_EQ(ch.vallen, 0);
        // A CHOICE member's macro name joins the type display and the member name: "Ch" + "_" +
        // "a".
        EXPECT_EQ(ch.members[0].macro_display, "Ch_a");
    }
}

// Only the first three passes run, so the limit and enum names come from naming alone, without any
// rule.
TEST(CodecMeta, LimitNamesByKind) {
    auto e = builtin(BuiltinKind::Enumerated);
    e.named_values_root = {value(0, "a"), value(1, "b")};
    std::vector<SpawnedType> types{spawned("Bits", sized(BuiltinKind::BitString, 0, 20)),
                                   spawned("Open", sized(BuiltinKind::BitString, 1, std::nullopt)),
                                   spawned("Oct", sized(BuiltinKind::OctetString, 1, 300)),
                                   spawned("E", def(std::move(e))), spawned("I", integer(0, 1)),
                                   spawned("B", def(BuiltinKind::Boolean))};
    CodecMeta meta;
    ASSERT_TRUE(meta.build_types(types));
    meta.settle_ctypes();
    meta.apply_naming();
    EXPECT_EQ(get(meta, "Bits").limit_name, "3");  // 20 bits in whole bytes
    // With no upper bound the name is 65535, which DefaultNamingStyle::limit_name also gives for
    // any bound of 65535 or more.
    EXPECT_EQ(get(meta, "Open").limit_name, "65535");
    // 300 is below 65535, so it is written in decimal as it is.
    EXPECT_EQ(get(meta, "Oct").limit_name, "300");
    EXPECT_FALSE(get(meta, "E").limit_name);
    EXPECT_EQ(get(meta, "E").enum_type_display, "E");
    EXPECT_EQ(get(meta, "I").limit_name, "0");
    EXPECT_EQ(get(meta, "B").limit_name, "0");
}

// Bits has an upper size bound but no lower one, and the aligned PER rule reports this as the
// unconfigured rule "BitStringSc".
TEST(CodecMeta, FirstRuleErrorStopsThePass) {
    std::vector<SpawnedType> types{spawned("A", integer(0, 7)),
                                   spawned("Bits", sized(BuiltinKind::BitString, std::nullopt, 20)),
                                   spawned("Z", integer(0, 7)), spawned("Y", ref("Z"))};
    CodecMeta meta;
    std::optional<Error> error;
    // The Result stays inside the lambda, so its error is copied out to be compared after logging
    // ends.
    std::vector<std::string> lines = log_lines([&] {
        Result<void> r = meta.run_type_passes(types, M::Aper);
        if (!r) error = r.error();
    });
    EXPECT_EQ(error, Error::NoEncodingRuleConfigured("BitStringSc"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[ERROR] Rule \"BitStringSc\" is not configured (per.cpp:26)");
    EXPECT_NE(lines[1].find("per.cpp:27] NoEncodingRuleConfigured(\"BitStringSc\")"), std::string::npos);
    // The pass stops at Bits. A, which comes before it, has routine names; Z, which comes after,
    // has none, and alias resolution never runs, so find_desc("Y") still returns Y.
    EXPECT_TRUE(get(meta, "A").enc);
    EXPECT_FALSE(get(meta, "Z").enc);
    EXPECT_FALSE(get(meta, "Y").enc);              // aliases stay unresolved
    EXPECT_EQ(meta.find_desc("Y")->name, "Y");
}

// The second build fails on a reference to an unknown type; the table from the first build stays
// in place, and the failure is logged.
TEST(CodecMeta, BuildFailureKeepsThePreviousTable) {
    CodecMeta meta;
    ASSERT_TRUE(meta.build_types({spawned("A", integer(0, 7))}));
    std::vector<std::string> lines = log_lines([&] {
        EXPECT_FALSE(meta.build_types({spawned("A", ref("Missing"))}));
    });
    ASSERT_EQ(meta.descs().size(), 1u);
    EXPECT_EQ(meta.descs()[0].name, "A");
    EXPECT_FALSE(lines.empty());
}

TEST(CodecMeta, PreExportPasses) {
    // S ::= SEQUENCE { l L OPTIONAL, f F OPTIONAL, m L }, L ::= SEQUENCE OF INTEGER (SIZE(1..16)),
    // F ::= SEQUENCE OF INTEGER (SIZE(4))
    std::vector<SpawnedType> types{
        spawned("S", constructed(BuiltinKind::Sequence,
                                 {member("l", ref("L"), true), member("f", ref("F"), true), member("m", ref("L"))})),
        spawned("L", sized(BuiltinKind::SequenceOf, 1, 16, {member("item", integer(0, 7))})),
        spawned("F", sized(BuiltinKind::SequenceOf, 4, 4, {member("item", integer(0, 7))}))};
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes(types, M::Aper));
    // F's SIZE(4..4) gives a fixed list and L's 1..16 a variable one. The optional member flags
    // checked next differ by that kind.
    meta.mark_fixed_lists();
    EXPECT_EQ(get(meta, "F").info, I(I::Vlist{true}));
    EXPECT_EQ(get(meta, "L").info, I(I::Vlist{false}));

    meta.count_like_present();
    using MA = CodecMemberAttr;
    const CodecDesc& s = get(meta, "S");
    // The optional member l, of a variable list, gets the count and omit flags; f, a fixed list,
    // gets only the bit flag; the mandatory m gets none.
    EXPECT_EQ(s.members[0].attrs.flags, (std::vector<MA>{MA::Optional, MA::CntOpt, MA::OmmitOpt}));
    EXPECT_EQ(s.members[1].attrs.flags, (std::vector<MA>{MA::Optional, MA::BitOpt}));  // fixed list
    EXPECT_TRUE(s.members[2].attrs.flags.empty());

    // A scalable list gets new names; a list the rule refuses keeps its old
    // ones, with the rule's lines and one more bare error line.
    std::vector<std::string> lines =
        log_lines([&] { meta.mark_scalable_lists({"L", "S", "Unknown"}); });
    // Nothing is logged, although S is not a list and "Unknown" names no descriptor: both are
    // passed over, and S keeps its routine name and attributes.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(get(meta, "L").enc, "AsnPerEncodeListScalable");
    EXPECT_TRUE(attrs_contains(get(meta, "L").attrs, CodecTypeAttr::ScalableList));
    EXPECT_FALSE(attrs_contains(get(meta, "S").attrs, CodecTypeAttr::ScalableList));
    EXPECT_EQ(get(meta, "S").enc, "AsnPerEncodeSequenceNoExt");
}

TEST(CodecMeta, ScalableListRuleErrorsAreLoggedAndDropped) {
    std::vector<SpawnedType> types{
        spawned("T", make_private(sized(BuiltinKind::SequenceOf, 1, 16, {member("item", integer(0, 7))})))};
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes(types, M::Eper));
    CodecDesc& t = meta.descs_mut()[0];
    ASSERT_EQ(t.stdoid, TS::ZentorTlv);
    // Switching the syntax through descs_mut after the passes makes mark_scalable_lists ask the
    // EPER rule, without rebuilding the model.
    t.stdoid = TS::ZentorEper;  // a rule that refuses lists
    const auto before = t.enc;
    std::vector<std::string> lines = log_lines([&] { meta.mark_scalable_lists({"T"}); });
    EXPECT_EQ(meta.descs()[0].enc, before);
    ASSERT_GE(lines.size(), 2u);
    // rfind(prefix, 0) == 0 is a starts-with test, which leaves the line number after "error.cpp:"
    // unchecked.
    EXPECT_EQ(lines.back().rfind("[ERROR] UnsupportEperEncodingRule(\"T\") (error.cpp:", 0), 0u);
}

TEST(CodecMeta, AttachComments) {
    auto seq = builtin(BuiltinKind::Sequence);
    seq.members = {member("a", def(BuiltinKind::Boolean)), member("b", def(BuiltinKind::Boolean)),
                   member("c", def(BuiltinKind::Boolean))};
    seq.members[0].position = 12;  // on the first comment's line, before its "--"
    seq.members[1].position = 40;  // after the "--" of its line: the member follows the comment
    seq.members[2].position = 100; // on no comment's line
    std::vector<SpawnedType> types{spawned("S", def(std::move(seq)))};
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes(types, M::Aper));
    // The third comment starts at the same position as the first, but ends later.
    std::vector<Comment> comments{{"first", 10, 20, false}, {"second", 30, 35, true}, {"third", 10, 25, false}};
    std::vector<std::string> lines = log_lines([&] { meta.attach_comments(comments); });
    const CodecDesc& s = get(meta, "S");
    EXPECT_EQ(s.members[0].comments.text, "first");
    EXPECT_FALSE(s.members[1].comments.text);
    EXPECT_FALSE(s.members[2].comments.text);
    // Three debug lines are expected, but only the first is checked: it shows member a with its
    // position and the attached text.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[DEBUG] S -> a: CodecComments { position: Some(12), text: Some(\"first\") } (mod.cpp:127)");

    // A fresh model given no comments leaves every member without text.
    CodecMeta none;
    ASSERT_TRUE(none.run_type_passes(types, M::Aper));
    none.attach_comments({});
    EXPECT_FALSE(get(none, "S").members[0].comments.text);
}

TEST(CodecMeta, DumpTypesAppends) {
    std::vector<SpawnedType> types{spawned("Foo", integer(0, 1)), spawned("Bar", ref("Foo"))};
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes(types, M::Aper));
    // The process id in the directory name keeps concurrent test runs from sharing one dump file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tessar-dump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "types.csv").string();
    meta.dump_types("x", path);
    meta.dump_types("y", path);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The second call appends after the first, in descriptor order. Bar is listed under its own
    // name even though it resolves to Foo.
    EXPECT_EQ(text.str(), "x,\"Foo\"\nx,\"Bar\"\ny,\"Foo\"\ny,\"Bar\"\n");
    std::filesystem::remove_all(dir);
}

TEST(CodecMeta, DumpTypesThatCannotOpenWarnsWithThePath) {
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes({spawned("Foo", integer(0, 1))}, M::Aper));
    const std::string path = "/nonexistent-dir-of-tessar/types.csv";
    std::vector<std::string> lines = log_lines([&] { meta.dump_types("x", path); });
    ASSERT_EQ(lines.size(), 1u);
    // The warning carries the path in quotes and the system's error text.
    EXPECT_EQ(lines[0].rfind("[WARN] Failed to open types dump \"" + path + "\": No such file or directory (mod.cpp:", 0),
              0u)
        << lines[0];
}

TEST(CodecMeta, DumpTypesThatCannotWriteWarnsWithThePath) {
    // /dev/full opens, but every write to it fails with "No space left on device", so the open
    // succeeds and the write warning is the one logged.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to make a write fail";
    CodecMeta meta;
    ASSERT_TRUE(meta.run_type_passes({spawned("Foo", integer(0, 1))}, M::Aper));
    std::vector<std::string> lines = log_lines([&] { meta.dump_types("x", "/dev/full"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[WARN] Failed to write types dump \"/dev/full\": No space left on device", 0), 0u)
        << lines[0];
}

TEST(ExprDesc, ItemsAndVariableNumbers) {
    std::map<std::string, std::uint16_t> vars;
    auto conv = [&](ExprItem i) { return expr_desc_from_item(i, vars); };
    EXPECT_EQ(conv(ExprItem::make_identifier("a")), (CodecExprDesc{CodecExprDesc::VarId{0, "a"}}));
    EXPECT_EQ(conv(ExprItem::make_identifier("b")), (CodecExprDesc{CodecExprDesc::VarId{1, "b"}}));
    // A name seen before keeps its first number: "a" is 0 again, and the map holds only two names.
    EXPECT_EQ(conv(ExprItem::make_identifier("a")), (CodecExprDesc{CodecExprDesc::VarId{0, "a"}}));
    EXPECT_EQ(vars.size(), 2u);
    // Numbers keep their low 32 bits, read as signed: 2^32 + 5 gives 5, 0xffffffff gives -1, and
    // -2 stays -2.
    EXPECT_EQ(conv(ExprItem::make_number((i128(1) << 32) + 5)), (CodecExprDesc{CodecExprDesc::Value{5}}));
    EXPECT_EQ(conv(ExprItem::make_number(0xffffffff)), (CodecExprDesc{CodecExprDesc::Value{-1}}));
    EXPECT_EQ(conv(ExprItem::make_number(-2)), (CodecExprDesc{CodecExprDesc::Value{-2}}));
    // Operators carry their text plus an HTML-escaped form: "&&" becomes "&amp;&amp;", while "+"
    // has nothing to escape.
    EXPECT_EQ(conv(ExprItem::make_operator("&&")), (CodecExprDesc{CodecExprDesc::Op{"&&", "&amp;&amp;"}}));
    EXPECT_EQ(conv(ExprItem::make_operator("+")), (CodecExprDesc{CodecExprDesc::Op{"+", "+"}}));
}

}  // namespace
}  // namespace tessar::meta
