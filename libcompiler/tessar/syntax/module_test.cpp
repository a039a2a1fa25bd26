/*
 * Tests how modules are built from source text, merged into one flat set, resolved and spawned,
 * using the `build`, `module`, `parse_one`, `spawn_all` and `logged` helpers. Every check follows
 * the same order: a set is built, then `resolve` or `merge_into` moves the assignments into
 * `merged`, then `spawn_types` and `spawn_values` walk `merged`. The corpus tests compare
 * assignment counts at each stage against a count taken directly from the token tree, so that no
 * assignment is lost or duplicated along the way.
 */
#include "tessar/syntax/module.h"

#include <gtest/gtest.h>

#include <map>

#include "tessar/syntax/builtin/sequenceof.h"
#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// Keeps list order, so the merged order of type assignments can be compared as a plain vector.
std::vector<std::string> names(const std::vector<TypeAssignment>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.name);
    return out;
}

// Counts the assignments of every module of a source text by its top-level
// kind, straight from the token tree.
std::size_t count_assignments(const std::string& text) {
    // Text that does not parse counts as zero assignments.
    auto parsed = parse_one(Rule::AsnFile, text);
    if (!parsed) return 0;
    std::size_t n = 0;
    for (const Token& m : kids(*parsed)) {
        if (rule_of(m) != Rule::ModuleDefinition) continue;
        // A module with no Assignments child adds nothing, and EMBED C blocks are not counted
        // because they produce no entry in any assignment list.
        if (const Token* a = kid_with(m, Rule::Assignments))
            for (const Token& x : kids(*a))
                if (rule_of(x) != Rule::ZentorQuibEmbedC) ++n;
    }
    return n;
}

// Sums all six assignment lists; compared before resolve against the modules and after resolve
// against `merged`.
std::size_t total(const Module& m) {
    return m.values.size() + m.types.size() + m.objects.size() + m.object_sets.size() + m.classes.size() +
           m.param_types.size();
}

// Module one holds A, B and module two holds C, D; each module's list is reversed while the
// modules keep their order, giving B, A, D, C. After resolve the modules are still listed, but
// their lists are empty.
TEST(ModuleSet, MergedListsRunInReverseSourceOrderPerModule) {
    auto set = build(module("A ::= INTEGER\nB ::= BOOLEAN") + module("C ::= NULL\nD ::= REAL"));
    ASSERT_TRUE(set.resolve().ok());
    EXPECT_EQ(names(set.merged.types), (std::vector<std::string>{"B", "A", "D", "C"}));
    ASSERT_EQ(set.modules.size(), 2u);
    EXPECT_EQ(set.modules[0].name, "M");
    EXPECT_TRUE(set.modules[0].types.empty());

    std::vector<node::SpawnedType> out;
    ASSERT_TRUE(set.spawn_types(out).ok());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].name, "B");
}

TEST(ModuleSet, DuplicateNamesResolveByMergeOrder) {
    // Within a module the first assignment wins; across modules the last module.
    auto one = build(module("T ::= INTEGER (1..5)\nT ::= INTEGER (7..9)\nU ::= T (2..3)"));
    // All three types spawn, so the repeated T is kept rather than dropped. U's constraint shows
    // which T the reference to T resolved to.
    auto s1 = spawn_all(one);
    EXPECT_EQ(s1.types.size(), 3u);
    const auto* u = s1.get("U");
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->sub.builtin());
    EXPECT_EQ(u->sub.builtin()->constraint.subtype_cstr->display(), "1..5");

    // The merged order here is U, T(1..5) and then module two's T(7..9). Within one module the
    // reversal puts the first-written T last; in both cases the T that comes last in the merged
    // list is the one chosen.
    auto two = build(module("T ::= INTEGER (1..5)\nU ::= T (2..3)") + module("T ::= INTEGER (7..9)"));
    auto s2 = spawn_all(two);
    EXPECT_EQ(s2.get("U")->sub.builtin()->constraint.subtype_cstr->display(), "7..9");
}

// S has the same text in both modules, so only T is reported. Each set contributes S, T after
// reversal, giving S, T, S, T. All four entries spawn.
TEST(ModuleSet, MergeOfTwoFilesWarnsAboutDifferentDefinitions) {
    auto target = ModuleSet::create();
    std::string log = logged([&] {
        build(module("T ::= INTEGER\nS ::= BOOLEAN")).merge_into(target);
        // Parsed by hand so that the second module is named N rather than the helper's M.
        auto second = parse_one(Rule::AsnFile, "N DEFINITIONS ::= BEGIN T ::= BOOLEAN S ::= BOOLEAN END");
        ASSERT_TRUE(second.ok());
        ModuleSet::from_file(*second).value().merge_into(target);
    });
    EXPECT_TRUE(contains(log, "Name \"T\" is defined differently in modules \"M\" and \"N\"")) << log;
    EXPECT_FALSE(contains(log, "\"S\"")) << log;
    ASSERT_TRUE(target.resolve().ok());
    EXPECT_EQ(names(target.merged.types), (std::vector<std::string>{"S", "T", "S", "T"}));
    std::vector<node::SpawnedType> out;
    ASSERT_TRUE(target.spawn_types(out).ok());
    EXPECT_EQ(out.size(), 4u);
}

TEST(ModuleSet, ObjectIdentifierSelectsTransferSyntax) {
    struct Case {
        std::string oid;
        std::uint8_t ts;
    };
    // The first three OIDs differ from each other only in their final arc or in how the arcs are
    // written. Names, a `+` sign and leading zeros do not change the result, so arcs are compared
    // by their numbers. A two-arc OID selects no transfer syntax.
    const Case cases[] = {
        {"{ a(2) b(1) c(3) d(0) e(0) }", 0},
        {"{ a(2) b(1) c(3) d(0) e(1) }", 1},
        {"{ x(2) y(+1) z(3) w(00) v(+0) }", 0},
        {"{ a(1) b(2) }", kNoTransferSyntax},
    };
    for (const auto& c : cases) {
        auto set = build("M " + c.oid + " DEFINITIONS ::= BEGIN T ::= INTEGER v INTEGER ::= 1 END");
        ASSERT_EQ(set.modules.size(), 1u) << c.oid;
        EXPECT_EQ(set.modules[0].transfer_syntax, c.ts) << c.oid;
        // The module's transfer syntax is copied onto each of its type assignments.
        EXPECT_EQ(set.modules[0].types[0].transfer_syntax, c.ts) << c.oid;
    }
    // A hex arc and an arc too large to fit make `from_file` fail with a ParseInt error instead of
    // falling back to no transfer syntax.
    for (const char* bad : {"{ a(0x2) }", "{ a(99999999999) }"}) {
        std::string text = std::string("M ") + bad + " DEFINITIONS ::= BEGIN T ::= NULL END";
        auto parsed = parse_one(Rule::AsnFile, text);
        ASSERT_TRUE(parsed.ok());
        auto set = ModuleSet::from_file(*parsed);
        ASSERT_FALSE(set.ok()) << bad;
        EXPECT_EQ(set.error().kind(), Error::Kind::ParseInt) << bad;
    }
    // An OID that is not recognised is only logged, with its arcs joined by dots; the build still
    // succeeds.
    std::string log = logged([] { build("M { a(1) b(2) } DEFINITIONS ::= BEGIN T ::= NULL END"); });
    EXPECT_TRUE(contains(log, "Can not understand module object identifier: 1.2")) << log;
}

// EMBED C blocks, whether before the module or inside it, add no assignments. An IMPORTS clause
// that names an unknown module does not stop the build.
TEST(ModuleSet, HeaderAndSkippedElements) {
    auto set = build("EMBED C { x = 1; }\n" +
                     module("IMPORTS Foo, bar FROM Missing;\nEMBED C { y = 2; }\nT ::= NULL", "AUTOMATIC TAGS"));
    ASSERT_EQ(set.modules.size(), 1u);
    EXPECT_EQ(set.modules[0].tag_default, kTagsAutomatic);
    EXPECT_EQ(set.modules[0].types.size(), 1u);
    // With no header, both fields keep their defaults.
    auto plain = build(module("T ::= NULL"));
    EXPECT_EQ(plain.modules[0].tag_default, kTagsNotGiven);
    EXPECT_EQ(plain.modules[0].transfer_syntax, kNoTransferSyntax);
}

// Under AUTOMATIC TAGS, the inline SEQUENCE type of value v gets no tags on its members, while the
// same SEQUENCE as type T gets a context-specific implicit tag 1 on its second member.
TEST(ModuleSet, ValueTypesIgnoreTheModuleTagDefault) {
    auto set = build(module("v SEQUENCE { a INTEGER, b BOOLEAN } ::= { a 1, b TRUE }\n"
                            "T ::= SEQUENCE { a INTEGER, b BOOLEAN }",
                            "AUTOMATIC TAGS"));
    ASSERT_TRUE(set.resolve().ok());
    std::vector<SpawnedValueRecord> values;
    ASSERT_TRUE(set.spawn_values(values).ok());
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "v");
    const auto& members = values[0].node->sub.builtin()->members;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].refer.constraint.tag_cstr->local_tag, node::LocalTag::none());
    ASSERT_TRUE(values[0].value.data());
    EXPECT_EQ(values[0].value.data()->members()->size(), 2u);

    std::vector<node::SpawnedType> types;
    ASSERT_TRUE(set.spawn_types(types).ok());
    EXPECT_EQ(types[0].node.sub.builtin()->members[1].refer.constraint.tag_cstr->local_tag.display(),
              "tag_class:ContextSpecific, tag_number:1, tag_mode:Implicit");
}

// A tag written without a mode on an assigned type or on a SEQUENCE OF
// element is explicit under EXPLICIT TAGS; elsewhere it keeps no mode.
TEST(ModuleSet, WrittenTagsOutsideComponentsFollowAnExplicitDefault) {
    struct Case {
        const char* head;
        const char* mode;  // of `T`'s tag and of `L`'s element tag
    };
    const Case cases[] = {
        {"EXPLICIT TAGS", "Explicit"}, {"IMPLICIT TAGS", "None"}, {"AUTOMATIC TAGS", "None"}, {"", "None"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        auto set = build(module("T ::= [APPLICATION 3] INTEGER\nL ::= SEQUENCE OF [5] INTEGER\n"
                                "I ::= [4] IMPLICIT INTEGER",
                                c.head));
        ASSERT_EQ(set.modules.size(), 1u);
        std::map<std::string, const TypeDef*> defs;
        for (const auto& t : set.modules[0].types) defs[t.name] = t.def.get();
        const std::string mode = std::string("tag_mode:") + c.mode;
        EXPECT_NE(defs["T"]->local_tag.display().find(mode), std::string::npos) << defs["T"]->local_tag.display();
        // Throws std::bad_cast if L's builtin is not a SequenceOf.
        const auto& element = dynamic_cast<const SequenceOf&>(defs["L"]->builtin.builtin()).element;
        EXPECT_NE(element.def->local_tag.display().find(mode), std::string::npos);
        EXPECT_NE(defs["I"]->local_tag.display().find("tag_mode:Implicit"), std::string::npos);
    }
}

// After the reversal the merged order is C, B, A. The records for C and B stay in `out` when A's
// reference to an undefined type fails.
TEST(ModuleSet, FailedSpawnKeepsEarlierRecords) {
    // Merged order is C, B, A: the third record names an undefined type.
    auto set = build(module("A ::= Missing\nB ::= BOOLEAN\nC ::= NULL"));
    ASSERT_TRUE(set.resolve().ok());
    std::vector<node::SpawnedType> out;
    auto r = set.spawn_types(out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Error::SyntaxTypeNotFound("Missing"));
    EXPECT_EQ(out.size(), 2u);
}

class Corpus : public testing::TestWithParam<const char*> {};

// Each module's total before resolve must equal the token-tree count. After resolve, `merged` must
// hold the same number of assignments.
TEST_P(Corpus, BuildsWithEveryAssignment) {
    TESSAR_NEED_CORPUS_FILE(GetParam());
    std::string text = read_corpus(GetParam());
    auto set = build(text);
    std::size_t in_modules = 0;
    for (const auto& m : set.modules) in_modules += total(m);
    EXPECT_GT(in_modules, 0u);
    EXPECT_EQ(in_modules, count_assignments(text));
    ASSERT_TRUE(set.resolve().ok());
    EXPECT_EQ(total(set.merged), in_modules);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, testing::Values("s1ap_14_4_0.asn", "rrc_8_6_0.asn", "lpp_14_3_0.asn"));

// Merging moves assignments only into `target.merged`, so `target.modules` stays empty, and
// `merged` is filled without calling resolve.
TEST(CorpusMerge, AllThreeFilesMergeIntoOneSet) {
    auto target = ModuleSet::create();
    std::size_t expected = 0;
    for (const char* f : {"s1ap_14_4_0.asn", "rrc_8_6_0.asn", "lpp_14_3_0.asn"}) {
        TESSAR_NEED_CORPUS_FILE(f);
        std::string text = read_corpus(f);
        expected += count_assignments(text);
        build(text).merge_into(target);
    }
    EXPECT_TRUE(target.modules.empty());
    EXPECT_EQ(total(target.merged), expected);
}

}  // namespace
}  // namespace tessar::syntax

namespace tessar::syntax {
namespace {

// The 3GPP files resolve and spawn every type and value, one by one and merged.
TEST(CorpusSpawn, ThreeGppFilesSpawnEveryAssignment) {
    auto merged = ModuleSet::create();
    for (const char* f : {"s1ap_14_4_0.asn", "rrc_8_6_0.asn", "lpp_14_3_0.asn"}) {
        TESSAR_NEED_CORPUS_FILE(f);
        std::string text = test::read_corpus(f);
        // Each file is built twice: one copy is merged into the combined set, and the other is
        // resolved and spawned on its own. In both cases the spawn counts must equal the merged
        // list sizes, duplicates included.
        test::build(text).merge_into(merged);
        auto set = test::build(text);
        ASSERT_TRUE(set.resolve().ok()) << f;
        std::vector<node::SpawnedType> types;
        std::vector<SpawnedValueRecord> values;
        ASSERT_TRUE(set.spawn_types(types).ok()) << f;
        ASSERT_TRUE(set.spawn_values(values).ok()) << f;
        EXPECT_EQ(types.size(), set.merged.types.size()) << f;
        EXPECT_EQ(values.size(), set.merged.values.size()) << f;
    }
    ASSERT_TRUE(merged.resolve().ok());
    std::vector<node::SpawnedType> types;
    std::vector<SpawnedValueRecord> values;
    ASSERT_TRUE(merged.spawn_types(types).ok());
    ASSERT_TRUE(merged.spawn_values(values).ok());
    EXPECT_EQ(types.size(), merged.merged.types.size());
    EXPECT_EQ(values.size(), merged.merged.values.size());
}

// The demo module in the repository resolves and spawns every assignment.
TEST(CorpusSpawn, DemoModuleSpawnsEveryAssignment) {
    // Read in binary mode so the text reaches the parser byte for byte.
    std::ifstream in(std::string(TESSAR_SOURCE_DIR) + "/examples/demo.asn", std::ios::binary);
    ASSERT_TRUE(in) << "examples/demo.asn not found";
    std::stringstream ss;
    ss << in.rdbuf();
    auto set = test::build(ss.str());
    ASSERT_TRUE(set.resolve().ok());
    std::vector<node::SpawnedType> types;
    std::vector<SpawnedValueRecord> values;
    ASSERT_TRUE(set.spawn_types(types).ok());
    ASSERT_TRUE(set.spawn_values(values).ok());
    EXPECT_EQ(types.size(), set.merged.types.size());
    EXPECT_EQ(values.size(), set.merged.values.size());
    EXPECT_GT(types.size(), 0u);
}

// The other corpus files resolve and spawn, or fail with an error; none crashes.
TEST(CorpusSpawn, OtherFilesEndCleanly) {
    // Files that fail to parse or build are skipped. Each later step runs only if the one before
    // it succeeded, and the outcome is printed rather than checked.
    for (const char* f : {"complex.asn", "named_numbers.asn", "parameterization.asn", "x683.asn"}) {
        TESSAR_NEED_CORPUS_FILE(f);
        std::string text = test::read_corpus(f);
        auto parsed = parse_one(Rule::AsnFile, text);
        if (!parsed) continue;
        auto set = ModuleSet::from_file(*parsed);
        if (!set) continue;
        std::vector<node::SpawnedType> types;
        std::vector<SpawnedValueRecord> values;
        Done r = set->resolve();
        if (r) r = set->spawn_types(types);
        if (r) r = set->spawn_values(values);
        std::cout << f << ": " << (r ? std::string("resolved and spawned") : debug_text(r.error())) << "\n";
    }
}

}  // namespace
}  // namespace tessar::syntax
