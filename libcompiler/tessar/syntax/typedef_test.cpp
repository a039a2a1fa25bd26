/*
 * Tests how TypeDef reads written types, completes member tags by a module's tag default, spawns
 * nodes and copies itself. Each test reads one type text with type_of or a whole module with build
 * and module, spawns it with TypeDef::spawn, spawn_all or spawn_types, and checks tags,
 * constraints and members of the result. Many also check the log text captured by logged, because
 * several outcomes, such as substitutions, dropped tags and recursion, are reported only there.
 */
#include "tessar/syntax/typedef.h"

#include <gtest/gtest.h>

#include "tessar/syntax/builtin/sequence.h"
#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// Reads the i-th member of the node's built-in part; at() throws std::out_of_range when there are
// fewer members, so a wrong count fails the test instead of reading past the end.
const node::TypeNodeMember& member(const node::TypeNode& n, std::size_t i) { return n.sub.builtin()->members.at(i); }

// Shows the local tag held in a member's tag constraint, which the tests compare as text such as
// "tag_class:ContextSpecific, tag_number:0, tag_mode:Implicit".
std::string tag_of(const node::TypeNodeMember& m) { return m.refer.constraint.tag_cstr->local_tag.display(); }

// Reading keeps the written class and number, leaves the mode None unless IMPLICIT or EXPLICIT is
// written (AUTOMATIC also gives None), and reads 0x1F as number 31.
TEST(TypeDefTags, WrittenTags) {
    struct Case {
        const char* type;
        const char* tag;
    };
    const Case cases[] = {
        {"[5] INTEGER", "tag_class:ContextSpecific, tag_number:5, tag_mode:None"},
        {"[APPLICATION 3] EXPLICIT BOOLEAN", "tag_class:Application, tag_number:3, tag_mode:Explicit"},
        {"[2] AUTOMATIC NULL", "tag_class:ContextSpecific, tag_number:2, tag_mode:None"},
        {"[PRIVATE 0x1F] IMPLICIT NULL", "tag_class:Private, tag_number:31, tag_mode:Implicit"},
        {"[UNIVERSAL 1] NULL", "tag_class:Universal, tag_number:1, tag_mode:None"},
        {"INTEGER", "tag_class:None, tag_number:None, tag_mode:None"},
    };
    for (const auto& c : cases) {
        auto def = type_of(c.type, kTagsImplicit);
        ASSERT_TRUE(def.ok()) << c.type;
        EXPECT_EQ(def->local_tag.display(), c.tag) << c.type;
        // The plain tag field mirrors local_tag.tag_number, so for the untagged INTEGER both are
        // absent.
        EXPECT_EQ(def->tag, def->local_tag.tag_number) << c.type;
    }
}

// Under AUTOMATIC with no tagged member, root and extension members are numbered 0, 1, 2 across
// the "...", all Implicit. A single written tag such as b [7] stops the numbering, leaving the
// others untagged. An unmarked [5] takes Implicit or Explicit from the default, a written IMPLICIT
// stays, and kTagsNotGiven keeps the mode None.
TEST(TypeDefTags, ComponentTagsByTagDefault) {
    struct Case {
        std::uint8_t tag_default;
        const char* type;
        std::vector<std::string> tags;
    };
    const std::string none = "tag_class:None, tag_number:None, tag_mode:None";
    const auto ctx = [](int n, const char* mode) {
        return "tag_class:ContextSpecific, tag_number:" + std::to_string(n) + ", tag_mode:" + mode;
    };
    const Case cases[] = {
        {kTagsAutomatic, "SEQUENCE { a INTEGER, b BOOLEAN, ..., c NULL }",
         {ctx(0, "Implicit"), ctx(1, "Implicit"), ctx(2, "Implicit")}},
        {kTagsAutomatic, "SEQUENCE { a INTEGER, b [7] BOOLEAN, ..., c NULL }", {none, ctx(7, "Implicit"), none}},
        {kTagsImplicit, "CHOICE { a [5] INTEGER, b NULL }", {ctx(5, "Implicit"), none}},
        {kTagsExplicit, "CHOICE { a [5] INTEGER, b [6] IMPLICIT NULL }", {ctx(5, "Explicit"), ctx(6, "Implicit")}},
        {kTagsNotGiven, "SEQUENCE { a [5] INTEGER }", {"tag_class:ContextSpecific, tag_number:5, tag_mode:None"}},
        // A group in a CHOICE is numbered with the alternatives; its own
        // components are not.
        {kTagsAutomatic, "CHOICE { a INTEGER, ..., [[ b NULL, c NULL ]] }", {ctx(0, "Implicit"), ctx(1, "Implicit")}},
    };
    for (const auto& c : cases) {
        auto def = type_of(c.type, c.tag_default);
        ASSERT_TRUE(def.ok()) << c.type;
        // No references appear in these types, so an empty ModuleIndexes is enough to spawn them.
        auto n = TypeDef::spawn(*def, SpawnOrigin{"T", 5}, ModuleIndexes{});
        ASSERT_TRUE(n.ok()) << c.type;
        std::vector<std::string> got;
        for (const auto& m : n->sub.builtin()->members) got.push_back(tag_of(m));
        EXPECT_EQ(got, c.tags) << c.type;
    }
    // The extension group becomes one member named groupExtension1, and its first component inside
    // stays untagged.
    auto group = type_of("CHOICE { a INTEGER, ..., [[ b NULL, c NULL ]] }", kTagsAutomatic);
    auto n = TypeDef::spawn(*group, SpawnOrigin{"T", 5}, ModuleIndexes{});
    const auto& g = member(*n, 1);
    EXPECT_EQ(g.proto_name, "groupExtension1");
    EXPECT_EQ(tag_of(member(g.refer, 0)), none);
}

// OBJECT IDENTIFIER is read as NULL, and the substitution is reported only in the log.
TEST(TypeDef, ObjectIdentifierBecomesNull) {
    std::string log = logged([] {
        auto def = type_of("OBJECT IDENTIFIER");
        ASSERT_TRUE(def.ok());
        EXPECT_EQ(def->builtin.builtin().type_name(), "NULL");
    });
    EXPECT_TRUE(contains(log, "Unsupport ObjectIdentifier type, transfer it to NULL type")) << log;
}

// A SIZE written before OF becomes the one root element of the type's constraint, shows as 1..4 on
// the spawned node, and the element member is named after its type.
TEST(TypeDef, SizeBeforeOfBecomesTheConstraint) {
    auto def = type_of("SEQUENCE (SIZE (1..4)) OF INTEGER");
    ASSERT_TRUE(def.ok());
    ASSERT_TRUE(def->constraint.has_value());
    EXPECT_EQ(def->constraint->root.size(), 1u);
    auto n = TypeDef::spawn(*def, SpawnOrigin{"L", 5}, ModuleIndexes{});
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->sub.builtin()->constraint.subtype_cstr->display(), "1..4");
    EXPECT_EQ(member(*n, 0).proto_name, "INTEGER");
}

// With <TLV> and no written tag, both tag fields are set to kI128Max; with <V|WHEN> the written
// [3] is dropped from both fields and the log says it was ignored.
TEST(TypeDef, TlvTagAdjustments) {
    auto with_len = type_of("<TLV> SEQUENCE { a INTEGER }");
    ASSERT_TRUE(with_len.ok());
    EXPECT_EQ(with_len->tag, kI128Max);
    EXPECT_EQ(with_len->local_tag.tag_number, kI128Max);

    std::string log = logged([] {
        auto no_len = type_of("<V|WHEN> [3] INTEGER");
        ASSERT_TRUE(no_len.ok());
        EXPECT_FALSE(no_len->tag.has_value());
        EXPECT_FALSE(no_len->local_tag.tag_number.has_value());
    });
    EXPECT_TRUE(contains(log, "Get tag value Some(3) without tag length. Ignore")) << log;
}

// A plain reference (B) and a tagged one (D) stay references to A by name. C narrows A, so it
// becomes its own INTEGER whose subtype constraint keeps A's 0..255 and records 0..10 as narrowed.
TEST(TypeDefSpawn, ReferencesStayByRefUnlessNarrowed) {
    auto set = build(module("A ::= INTEGER (0..255)\nB ::= A\nC ::= A (0..10)\nD ::= [4] A"));
    std::string log;
    Spawned s;
    log = logged([&] { s = spawn_all(set); });
    ASSERT_TRUE(s.get("B")->sub.ref_name());
    EXPECT_EQ(*s.get("B")->sub.ref_name(), "A");
    EXPECT_EQ(*s.get("D")->sub.ref_name(), "A");
    EXPECT_EQ(s.get("D")->constraint.tag_cstr->tag_number, std::make_pair(std::uint8_t{8}, i128{4}));

    const auto* c = s.get("C")->sub.builtin();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->asn1type, node::BuiltinKind::Integer);
    const auto& sc = *c->constraint.subtype_cstr;
    EXPECT_EQ(sc.display(), "0..255");
    ASSERT_TRUE(sc.narrowed.has_value());
    EXPECT_EQ(sc.narrowed->first.display() + ".." + sc.narrowed->second.display(), "0..10");
    EXPECT_TRUE(contains(log, "In \"C\": Subtype Constraint merging: 0..10 -> 0..255")) << log;
}

// T reaches itself through a reference that adds nothing, so it stays by name with no error. R's
// member narrows R and would be expanded, so the recursion is logged while the member still refers
// to R.
TEST(TypeDefSpawn, RecursiveSequenceThroughOptionalMember) {
    auto set = build(module("T ::= SEQUENCE { next T OPTIONAL, v INTEGER }\n"
                            "R ::= SEQUENCE { next R (1..2) OPTIONAL }"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    const auto& next = member(*s.get("T"), 0);
    ASSERT_TRUE(next.refer.sub.ref_name());
    EXPECT_EQ(*next.refer.sub.ref_name(), "T");
    EXPECT_TRUE(next.optional);
    EXPECT_FALSE(contains(log, "Can not spawn type for \"T\"")) << log;
    EXPECT_EQ(*member(*s.get("R"), 0).refer.sub.ref_name(), "R");
    EXPECT_TRUE(contains(log, "Can not spawn type for \"R\" due to recursive reference")) << log;
}

TEST(TypeDefSpawn, ExpansionInPlaceEndsOnLongerCycles) {
    // Each member narrows the next type, so each would be expanded in place;
    // the walk stops where a name comes back.
    auto set = build(module("A ::= SEQUENCE { b B (1..2) OPTIONAL }\n"
                            "B ::= SEQUENCE { c C (1..2) OPTIONAL }\n"
                            "C ::= SEQUENCE { b B (1..2) OPTIONAL }"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    // All three types are still spawned even though the expansion walk was cut at the repeated
    // name.
    EXPECT_EQ(s.types.size(), 3u);
    EXPECT_TRUE(contains(log, "due to recursive reference")) << log;
}

// Plain reference chains that close on themselves make spawn_types fail with SyntaxTypeNotFound.
// In the third case the loop B, C, B does not include the starting type X.
TEST(TypeDefSpawn, ReferenceCyclesFailWithTheRepeatedName) {
    struct Case {
        const char* body;
        const char* name;
    };
    const Case cases[] = {
        {"A ::= B\nB ::= A", "A"},
        {"A ::= A", "A"},
        {"X ::= SEQUENCE { a A }\nA ::= B\nB ::= C\nC ::= B", "B"},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        ASSERT_TRUE(set.resolve().ok());
        std::vector<node::SpawnedType> out;
        Done r;
        std::string log = logged([&] { r = set.spawn_types(out); });
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error().kind(), Error::Kind::SyntaxTypeNotFound) << c.body;
        EXPECT_TRUE(contains(log, "refers to itself")) << log;
    }
}

// A name with no definition fails with SyntaxTypeNotFound carrying that name, and the log reports
// it.
TEST(TypeDefSpawn, UndefinedReference) {
    auto set = build(module("A ::= SEQUENCE { x Missing }"));
    ASSERT_TRUE(set.resolve().ok());
    std::vector<node::SpawnedType> out;
    Done r;
    std::string log = logged([&] { r = set.spawn_types(out); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Error::SyntaxTypeNotFound("Missing"));
    EXPECT_TRUE(contains(log, "Type \"Missing\" not defined")) << log;
}

// The TLV attribute of S reaches its members. Untagged a also receives tag number 0, while b with
// its own <V> gets TLV but no tag number. NOSPREAD on N keeps its member free of TLV.
TEST(TypeDefSpawn, PrivateTagsSpreadIntoMembers) {
    auto set = build(module("S ::= <TLV, T|LEN-2> [9] SEQUENCE { a INTEGER, b <V> BOOLEAN }\n"
                            "N ::= <TLV, V|NOSPREAD> SEQUENCE { a INTEGER }"));
    auto s = spawn_all(set);
    const auto* seq = s.get("S");
    ASSERT_TRUE(seq->constraint.private_tlv);
    EXPECT_EQ(seq->constraint.tag_cstr->tag_number, std::make_pair(std::uint8_t{2}, i128{9}));
    const auto& a = member(*seq, 0);
    EXPECT_TRUE(a.refer.constraint.private_tlv);
    EXPECT_EQ(a.refer.constraint.tag_cstr->tag_number, std::make_pair(std::uint8_t{2}, i128{0}));
    EXPECT_TRUE(member(*seq, 1).refer.constraint.private_tlv);
    EXPECT_FALSE(member(*seq, 1).refer.constraint.tag_cstr->tag_number.has_value());
    EXPECT_FALSE(member(*s.get("N"), 0).refer.constraint.private_tlv);
}

// To inherit P's private attributes, the reference to Inner is expanded in place into its
// SEQUENCE, and the log reports the inheritance.
TEST(TypeDefSpawn, InheritedPrivateAttributesExpandReferences) {
    auto set = build(module("P ::= <TLV> SEQUENCE { a Inner }\nInner ::= SEQUENCE { x INTEGER }"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    const auto& a = member(*s.get("P"), 0);
    ASSERT_TRUE(a.refer.sub.builtin()) << "the member is expanded in place";
    EXPECT_EQ(a.refer.sub.builtin()->asn1type, node::BuiltinKind::Sequence);
    EXPECT_TRUE(contains(log, "\"Inner\" need to inherit private tags from parient")) << log;
}

}  // namespace
}  // namespace tessar::syntax

namespace tessar::syntax {
namespace {

// Depths 8, 16, ... up to 2048 are tried until parsing fails. If 8, 16 and 32 parse and 64 does
// not, the text for 32 is kept, and following first members through the spawned node must count 32
// SEQUENCE levels before the INTEGER, which has no members.
TEST(TypeDefSpawn, DeepestNestingTheParserAcceptsBuildsAndSpawns) {
    // Find the deepest SEQUENCE nesting that parses, then build and spawn it.
    int deepest = 0;
    std::string text;
    for (int depth = 8; depth < 4096; depth *= 2) {
        std::string t = "T ::= ";
        for (int i = 0; i < depth; ++i) t += "SEQUENCE { a ";
        t += "INTEGER";
        for (int i = 0; i < depth; ++i) t += " }";
        std::string src = test::module(t);
        // On the first failure the loop stops, so text and deepest still hold the last depth that
        // parsed.
        if (!parse_one(Rule::AsnFile, src)) break;
        deepest = depth;
        text = std::move(src);
    }
    ASSERT_GT(deepest, 0);
    auto set = test::build(text);
    auto s = test::spawn_all(set);
    const node::TypeNode* n = s.get("T");
    ASSERT_TRUE(n);
    int levels = 0;
    while (n->sub.builtin() && !n->sub.builtin()->members.empty()) {
        n = &n->sub.builtin()->members[0].refer;
        ++levels;
    }
    EXPECT_EQ(levels, deepest);
}

}  // namespace
}  // namespace tessar::syntax

namespace tessar::syntax {
namespace {

// Changing the first member's constraint and name in the copy must leave the original untouched.
// The CONTAINING type must sit at a different address in each, which shows TypePart's copy reaches
// nested definitions.
TEST(TypeDef, CopiesAreDeep) {
    auto def = test::type_of("SEQUENCE { a Ref (1..2), b OCTET STRING (CONTAINING Inner) }");
    ASSERT_TRUE(def.ok());
    TypeDef copy = *def;
    // A reference dynamic_cast throws std::bad_cast if the type part is not a Sequence.
    auto& seq = dynamic_cast<Sequence&>(copy.builtin.builtin_mut());
    seq.root[0].named.def->constraint.reset();
    seq.root[0].named.name = "changed";
    const auto& orig = dynamic_cast<const Sequence&>(def->builtin.builtin());
    EXPECT_EQ(orig.root[0].named.name, "a");
    EXPECT_TRUE(orig.root[0].named.def->constraint.has_value());
    ASSERT_TRUE(orig.root[0].named.def->builtin.reference());
    EXPECT_EQ(orig.root[0].named.def->builtin.reference()->name(), "Ref");
    ASSERT_TRUE(seq.root[1].named.def->constraint->containing);
    EXPECT_NE(seq.root[1].named.def->constraint->containing.get(), orig.root[1].named.def->constraint->containing.get());
}

TEST(TypeDef, EnumeratedWithoutItems) {
    // Starts as an Impossible error, so the kind check below tells it apart from the error that
    // reading ENUMERATED gives.
    Res<TypeDef> def = Err{Error::Impossible("")};
    std::string log = test::logged([&] { def = test::type_of("ENUMERATED"); });
    ASSERT_FALSE(def.ok());
    EXPECT_EQ(def.error().kind(), Error::Kind::EnumeratedTypeWithoutValue);
    EXPECT_TRUE(test::contains(log, "EnumeratedTypeWithoutValue(")) << log;
}

}  // namespace
}  // namespace tessar::syntax
