/*
 * Checks the value readers of built-in types through small modules. Each test builds a module from
 * text, resolves it, indexes its values and types by name, and calls parse_builtin_value,
 * build_value or TypeDef::spawn on the type T. Tables compare the debug text of results or errors.
 * The log tests check the lines written while a value is read. Expected errors are mostly compared
 * by kind only, with the text after the first parenthesis cut off.
 */
#include <gtest/gtest.h>

#include "tessar/syntax/builtin/sequence.h"
#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// Reads `value` for the type T of a module `body` with parse_builtin_value;
// the debug text of the result or of the error.
std::string read(const std::string& body, const std::string& value, std::string* log = nullptr) {
    auto set = build(module(body));
    // A module that does not resolve yields the fixed text "resolve failed", which matches no
    // expected value or error.
    if (!set.resolve().ok()) return "resolve failed";
    const Module& m = set.merged;
    ModuleIndexes idx;
    idx.values = index_by_name(m.values);
    idx.types = index_by_name(m.types);
    const TypeAssignment* t = idx.type("T");
    if (!t) return "no T";
    std::string out;
    // logged runs the reader while capturing its log lines; they reach the caller only when `log`
    // is given.
    std::string l = logged([&] {
        auto v = t->def->builtin.builtin().parse_builtin_value(value, idx);
        out = v ? tessar_log::debug_text(*v) : "error " + debug_text(v.error());
    });
    if (log) *log = l;
    return out;
}

TEST(ValueReaders, Table) {
    struct Case {
        const char* type;
        const char* value;
        const char* result;
    };
    // ENUMERATED values are expected as item positions, not written numbers: b(10) reads as 1, and
    // c after the marker reads as 2. Bit strings fill octets from the high bit, so '0101'B is
    // 0x50, that is 80, with bitlen 4, and nine bits take two octets, [0, 128]. An unknown
    // lower-case name comes back as a Reference, even "x : 5" for a CHOICE without x, while "X :
    // 5" is an error.
    const Case cases[] = {
        {"BOOLEAN", "TRUE", "Direct(Int(1))"},
        {"BOOLEAN", "FALSE", "Direct(Int(0))"},
        {"BOOLEAN", "flag", "Reference(\"flag\")"},
        {"NULL", "NULL", "Direct(Int(0))"},
        {"INTEGER", "-0x10", "Direct(Int(-16))"},
        {"INTEGER", "12a", "error SyntaxAsn1ScriptParse"},
        {"REAL", "1.5e2", "Direct(Real(150.000000))"},
        {"REAL", "-INF", "Direct(Real(-inf))"},
        {"REAL", "0x1p3", "error SyntaxAsn1ScriptParse"},
        {"BIT STRING", "'0101'B", "Direct(Bytes { data: [80], bitlen: 4 })"},
        {"BIT STRING", "'000000001'B", "Direct(Bytes { data: [0, 128], bitlen: 9 })"},
        {"BIT STRING", "''B", "Direct(Bytes { data: [], bitlen: 0 })"},
        {"BIT STRING", "'01x1'B", "error SyntaxAsn1ScriptParse"},
        {"BIT STRING", "CONTAINING v", "error SyntaxAsn1ScriptParse"},
        {"OCTET STRING", "'0A1b'H", "Direct(Bytes { data: [10, 27], bitlen: 16 })"},
        {"OCTET STRING", "''H", "Direct(Bytes { data: [], bitlen: 0 })"},
        {"OCTET STRING", "'ABC'H", "error SyntaxAsn1ScriptParse"},
        {"OCTET STRING", "'0101'B", "error SyntaxAsn1ScriptParse"},
        {"OCTET STRING", "CONTAINING v", "Reference(\"v\")"},
        {"UTF8String", "\"ab\"", "Direct(Bytes { data: [97, 98], bitlen: 16 })"},
        {"ENUMERATED { a(5), b(10), ..., c }", "b", "Direct(Int(1))"},
        {"ENUMERATED { a(5), b(10), ..., c }", "c", "Direct(Int(2))"},
        {"CHOICE { a INTEGER, b BOOLEAN }", "b : TRUE", "Direct(Members([MemberValue { name: Some(\"b\"), value: Direct(Int(1)) }]))"},
        {"CHOICE { a INTEGER }", "x : 5", "Reference(\"x : 5\")"},
        {"CHOICE { a INTEGER }", "X : 5", "error SyntaxAsn1ScriptParse"},
        {"SEQUENCE { a INTEGER, b BOOLEAN }", "{ b TRUE, a 1 }",
         "Direct(Members([MemberValue { name: Some(\"b\"), value: Direct(Int(1)) }, MemberValue { name: Some(\"a\"), "
         "value: Direct(Int(1)) }]))"},
        {"SEQUENCE { a INTEGER, b BOOLEAN }", "{ a 1 }",
         "Direct(Members([MemberValue { name: Some(\"a\"), value: Direct(Int(1)) }]))"},
        {"SEQUENCE { a INTEGER }", "{ z 1 }", "error SyntaxAsn1ScriptParse"},
        {"SEQUENCE OF INTEGER", "{ 1, 3 }",
         "Direct(Members([MemberValue { name: None, value: Direct(Int(1)) }, MemberValue { name: None, value: "
         "Direct(Int(3)) }]))"},
        {"SEQUENCE OF INTEGER", "{}", "Direct(Members([]))"},
        // One element that cannot be read makes the whole value unreadable.
        {"SEQUENCE OF INTEGER", "{ 1, x, 3 }", "error SyntaxAsn1ScriptParse"},
        {"Other", "TRUE", "Direct(Int(1))"},
        {"CHOICE { a INTEGER, b T }", "b : b : a : 5",
         "Direct(Members([MemberValue { name: Some(\"b\"), value: Direct(Members([MemberValue { name: Some(\"b\"), "
         "value: Direct(Members([MemberValue { name: Some(\"a\"), value: Direct(Int(5)) }])) }])) }]))"},
        {"Loop", "TRUE", "error SyntaxAsn1ScriptParse"},
        {"Missing", "TRUE", "error SyntaxAsn1ScriptParse"},
        {"Missing", "name", "Reference(\"name\")"},
    };
    for (const auto& c : cases) {
        // Every module also defines Other as BOOLEAN and the cycle Loop, Loop2, which the Other
        // and Loop rows name; Missing stays undefined.
        std::string got = read(std::string("T ::= ") + c.type + "\nOther ::= BOOLEAN\nLoop ::= Loop2\nLoop2 ::= Loop", c.value);
        // For expected errors only the kind is compared: "error SyntaxAsn1ScriptParse(...)" is cut
        // to "error SyntaxAsn1ScriptParse".
        if (std::string_view(c.result).starts_with("error ")) got = got.substr(0, got.find('('));
        EXPECT_EQ(got, c.result) << c.type << " := " << c.value;
    }
}

// Each row expects a line, or the start of one, somewhere in the captured log; one failure may
// write several lines, as the two INTEGER "12a" rows show.
TEST(ValueReaders, LogLines) {
    struct Case {
        const char* type;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"BIT STRING", "v", "Syntax error in BitStringValue script: \"v\"."},
        {"BIT STRING", "'01x1'B", "InvalidBitStringValue(\"'01x1'B\")"},
        {"OCTET STRING", "'ABC'H", "Parse octet string value error: ParseOctStr"},
        {"OCTET STRING", "'0101'B", "Unexpected rule: "},
        {"INTEGER", "12a", "Failed to parse: \"12a\""},
        {"BIT STRING", "CONTAINING v", "Unsupport bitstring with value reference. "},
        {"INTEGER", "12a", "SyntaxAsn1ScriptParse(\"Failed to parse builtin value: "},
        {"CHOICE { a INTEGER }", "x : 5", "Member \"x\" not found when parsing value: \"x : 5\""},
        {"SEQUENCE { a INTEGER }", "{ z 1 }", "Member name \"z\" not found. Script: \"{ z 1 }\""},
        {"Missing", "TRUE", "Type Missing not found"},
        {"Loop\nLoop ::= T", "TRUE", "Type \"Loop\" refers to itself through its own definition"},
    };
    for (const auto& c : cases) {
        std::string log;
        // Here T gets only its own definition, so the type "Loop\nLoop ::= T" makes the cycle T,
        // Loop, T.
        read(std::string("T ::= ") + c.type, c.value, &log);
        EXPECT_TRUE(contains(log, c.line)) << c.type << " := " << c.value << "\n" << log;
    }
    // A value that merely reads as a reference is no failure and must log nothing.
    std::string quiet;
    read("T ::= BOOLEAN", "flag", &quiet);
    EXPECT_TRUE(quiet.empty()) << quiet;
}

// build_value of the value assignment v in a module `body`.
Res<i128> build(const std::string& body, const std::string& text) {
    // Unlike read, a failed resolve is ignored, so unresolved names reach build_value, and its own
    // error, such as SyntaxTypeNotFound, is what the table checks.
    auto set = test::build(module(body));
    (void)set.resolve();
    const Module& m = set.merged;
    ModuleIndexes idx;
    idx.values = index_by_name(m.values);
    idx.types = index_by_name(m.types);
    const TypeAssignment* t = idx.type("T");
    if (!t) return Err{Error::Impossible("no T")};
    return t->def->builtin.builtin().build_value(text, idx);
}

TEST(BuildValue, Table) {
    struct Case {
        const char* body;
        const char* text;
        const char* result;
    };
    // The SEQUENCE rows expect the first written member times 256 plus the second, whatever the
    // declared order: 1*256+2 = 258 for both { a 1, b 2 } and { b 1, a 2 }, 300*256+1 = 76801, and
    // 0 for one member alone.
    const Case cases[] = {
        {"T ::= INTEGER", "0x20", "32"},
        {"T ::= INTEGER\nv INTEGER ::= w\nw INTEGER ::= 7", "v", "7"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER }", "{ a 1, b 2 }", "258"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER }", "{ b 1, a 2 }", "258"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER }", "{ a 1 }", "0"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER }", "{ a 300, b 1 }", "76801"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER }", "5", "PrecParserError"},
        {"T ::= ENUMERATED { a, b }", "b", "1"},
        {"T ::= ENUMERATED { a, b }", "z", "EnumeratedTypeWithoutValue"},
        {"T ::= BIT STRING", "'1'B", "NotImplemented"},
        {"T ::= INTEGER", "nothing", "UnsupportReferencedValue"},
        {"T ::= Other\nOther ::= INTEGER", "9", "9"},
        {"T ::= Missing", "9", "SyntaxTypeNotFound"},
        // Cycles end with an error that names the repeated name.
        {"T ::= INTEGER\nv INTEGER ::= v", "v", "SyntaxValueNotFound(\"v\")"},
        {"T ::= INTEGER\nv INTEGER ::= w\nw INTEGER ::= v", "v", "SyntaxValueNotFound(\"v\")"},
        {"T ::= A\nA ::= B\nB ::= A", "1", "SyntaxTypeNotFound(\"A\")"},
    };
    for (const auto& c : cases) {
        // logged overwrites r, and the log text it captures is discarded.
        Res<i128> r = Err{Error::Impossible("")};
        (void)logged([&] { r = build(c.body, c.text); });
        std::string got = r ? i128_dec(*r) : debug_text(r.error());
        // Expected texts ending in ")", the cycle rows, are compared in full with the repeated
        // name; others are cut at the first "(", and numbers stay whole because find returns npos.
        if (!std::string_view(c.result).ends_with(")")) got = got.substr(0, got.find('('));
        EXPECT_EQ(got, c.result) << c.body << " / " << c.text;
    }
}

TEST(BuildValue, DeepValueChainsEnd) {
    // A chain of value names longer than any walk is allowed to nest ends
    // with an error instead of exhausting the stack.
    std::string body = "T ::= INTEGER\n";
    // v0 through v4999 each name the next one, and v5000 is 1, so a walk with no depth limit would
    // return 1.
    for (int i = 0; i < 5000; ++i) body += "v" + std::to_string(i) + " INTEGER ::= v" + std::to_string(i + 1) + "\n";
    body += "v5000 INTEGER ::= 1\n";
    Res<i128> r = Err{Error::Impossible("")};
    (void)logged([&] { r = build(body, "v0"); });
    ASSERT_FALSE(r.ok());
    // Only the kind is checked, not the name the error carries.
    EXPECT_EQ(r.error().kind(), Error::Kind::SyntaxValueNotFound);
}

TEST(SpawnedNodes, SimpleTypes) {
    struct Case {
        const char* type;
        node::BuiltinKind kind;
        const char* cstring;
        int code;
    };
    const Case cases[] = {
        {"BIT STRING { a(0), ..., b(1) }", node::BuiltinKind::BitString, "???", 255},
        {"OCTET STRING", node::BuiltinKind::OctetString, "???", 255},
        {"BOOLEAN", node::BuiltinKind::Boolean, "???", 255},
        {"REAL", node::BuiltinKind::Real, "???", 255},
        {"IA5String", node::BuiltinKind::CharString, "ASN_CSTYPE_IA5STRING", 5},
        {"UTCTime", node::BuiltinKind::CharString, "ASN_CSTYPE_UTCTIME", 2},
        {"CHARACTOR STRING", node::BuiltinKind::CharString, "ASN_CSTYPE_CHARACTER_STRING", 6},
        {"GeneralString", node::BuiltinKind::CharString, "ASN_CSTYPE_GENERAL_STRING", 0},
    };
    for (const auto& c : cases) {
        auto def = type_of(c.type);
        ASSERT_TRUE(def.ok()) << c.type;
        // Empty indexes suffice because none of these types names another.
        auto n = TypeDef::spawn(*def, SpawnOrigin{"T", 5}, ModuleIndexes{});
        ASSERT_TRUE(n.ok()) << c.type;
        const auto& b = *n->sub.builtin();
        EXPECT_EQ(b.asn1type, c.kind) << c.type;
        EXPECT_EQ(b.cstring_class, std::make_pair(std::string(c.cstring), std::uint8_t(c.code))) << c.type;
        // has_ext stays false even for the BIT STRING with a marker among its named bits.
        EXPECT_FALSE(b.has_ext) << c.type;
        EXPECT_TRUE(n->constraint.tag_spread) << c.type;
    }
    auto e = type_of("ENUMERATED { a(5), b(10), ..., c }");
    auto n = TypeDef::spawn(*e, SpawnOrigin{"E", 5}, ModuleIndexes{});
    EXPECT_TRUE(n->sub.builtin()->has_ext);
    // Items are numbered by position, so three items, with c after the marker, span 0..2 with an
    // extension.
    EXPECT_EQ(n->sub.builtin()->constraint.subtype_cstr->display(), "0..2...(?)");
    auto e2 = type_of("ENUMERATED { a, ... }");
    auto n2 = TypeDef::spawn(*e2, SpawnOrigin{"E", 5}, ModuleIndexes{});
    // A single root item gives 0..0.
    EXPECT_EQ(n2->sub.builtin()->constraint.subtype_cstr->display(), "0..0...");
}

TEST(SpawnedNodes, SequenceExtensions) {
    std::string log;
    Res<TypeDef> def = Err{Error::Impossible("")};
    log = logged([&] {
        def = type_of("SEQUENCE { a INTEGER, w INTEGER WHEN (a > 1), ..., b BOOLEAN, [[ c INTEGER, d INTEGER OPTIONAL ]], "
                      "[[ e NULL OPTIONAL ]] }");
    });
    ASSERT_TRUE(def.ok());
    // d and e are OPTIONAL, so only b and c get a note.
    EXPECT_TRUE(contains(log, "NOTE: b without OPTIONAL or DEFAULT. X.680 [24.14]")) << log;
    EXPECT_TRUE(contains(log, "NOTE: c without OPTIONAL or DEFAULT. X.680 [24.14]")) << log;
    auto n = TypeDef::spawn(*def, SpawnOrigin{"S", 5}, ModuleIndexes{});
    ASSERT_TRUE(n.ok());
    const auto& m = n->sub.builtin()->members;
    // Each [[ ]] group spawns one member, so a, w, b and the two groups make five.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_FALSE(m[0].optional);
    EXPECT_TRUE(m[1].optional) << "a root component with WHEN is optional";
    // b is written without OPTIONAL, yet the node marks it optional.
    EXPECT_TRUE(m[2].extended && m[2].optional && !m[2].group_ext);
    EXPECT_EQ(m[3].proto_name, "groupExtension1");
    EXPECT_TRUE(m[3].extended && m[3].optional && m[3].group_ext);
    EXPECT_TRUE(m[3].refer.sub.builtin()->as_group_ext);
    EXPECT_EQ(m[4].proto_name, "groupExtension2");
    // The Sequence's own ext entries keep the optionality as written, unlike the spawned group
    // member: ext[1] is not optional and ext[2] is.
    const auto& seq = dynamic_cast<const Sequence&>(def->builtin.builtin());
    EXPECT_FALSE(seq.ext[1].optional);
    EXPECT_TRUE(seq.ext[2].optional);
}

}  // namespace
}  // namespace tessar::syntax
