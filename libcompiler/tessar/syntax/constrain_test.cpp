#include "tessar/syntax/constrain.h"

#include <gtest/gtest.h>

#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// The display text of the subtype part that a type's constraint gives in
// the module `body` (which assigns T), or "none".
std::string range_of(const std::string& body) {
    auto set = build(module(body));
    if (!set.resolve().ok()) return "resolve failed";
    const Module& m = set.merged;
    ModuleIndexes idx;
    idx.values = index_by_name(m.values);
    idx.types = index_by_name(m.types);
    for (const auto& t : m.types) {
        if (t.name != "T") continue;
        if (!t.def->constraint) return "none";
        auto s = constrain::subtype_cstr(*t.def->constraint, idx);
        return s ? s->display() : "none";
    }
    return "no T";
}

TEST(Constraint, RangesTable) {
    struct Case {
        const char* body;
        const char* range;
    };
    const Case cases[] = {
        {"T ::= INTEGER (1..10 | 20..30)", "1..30"},
        {"T ::= INTEGER (1 | 3 | 5)", "1..5"},
        {"T ::= INTEGER (-5..0x10)", "-5..16"},
        {"T ::= INTEGER (MIN..10)", "170141183460469231731687303715884105727..10"},
        {"T ::= INTEGER (0..MAX)", "0..170141183460469231731687303715884105727"},
        {"T ::= OCTET STRING (SIZE (1..4, ...))", "1..4..."},
        {"T ::= OCTET STRING (SIZE (1..4, ..., 5..8))", "1..4...(?)"},
        {"T ::= INTEGER (0..maxLen)\nmaxLen INTEGER ::= 255", "0..maxLen(255)"},
        {"T ::= INTEGER (lowValue..MAX)\nlowValue INTEGER ::= 1",
         "lowValue(1)..170141183460469231731687303715884105727"},
        {"T ::= INTEGER (1..IMPORT(maxCount))", "1..IMPORT(maxCount)[IMPORT]"},
        {"T ::= SEQUENCE { a INTEGER, b INTEGER } (WITH COMPONENTS { a (1..5), b (0..3) })", "0..3"},
        // A presence word carries no range: the last named constraint with a
        // value constraint gives it, and presence words alone give none.
        {"T ::= SEQUENCE { a INTEGER, b INTEGER OPTIONAL } (WITH COMPONENTS { a (0..3) OPTIONAL, b ABSENT })", "0..3"},
        {"T ::= SEQUENCE { a INTEGER OPTIONAL, b INTEGER } (WITH COMPONENTS { ..., a PRESENT, b (1..4) })",
         "1..4..."},
        {"T ::= SEQUENCE { a INTEGER OPTIONAL } (WITH COMPONENTS { ..., a ABSENT })", "none"},
        {"T ::= SEQUENCE { a INTEGER OPTIONAL, b INTEGER OPTIONAL } (WITH COMPONENTS { a PRESENT, b ABSENT })",
         "none"},
        {"T ::= IA5String (FROM (\"A\"..\"Z\"))", "none"},
        {"T ::= IA5String (SIZE (1..8))", "1..8"},
        {"T ::= UTF8String (SIZE (1..8))", "none"},
        {"T ::= GeneralString (SIZE (1..8))", "none"},
        {"T ::= INTEGER (0..missing)", "none"},
        // Character string values set no bound (PER does not see them), also
        // next to a numeric range and behind an extension marker.
        {"T ::= IA5String (\"abc\" | \"def\")", "none"},
        {"T ::= IA5String (\"a\"..\"z\", ...)", "none"},
        {"T ::= INTEGER (1..10 | \"x\")", "1..10"},
    };
    for (const auto& c : cases) EXPECT_EQ(range_of(c.body), c.range) << c.body;
}

// Presence words alone are no fault of the module: reading and spawning log
// no error or warning.
TEST(Constraint, PresenceWordsAloneAreNoFault) {
    Spawned s;
    std::string log = logged([&] {
        auto set = build(module("S ::= SEQUENCE { a INTEGER OPTIONAL, b BOOLEAN OPTIONAL }\n"
                                "T ::= S (WITH COMPONENTS { ..., a ABSENT, b PRESENT })\n"
                                "U ::= SEQUENCE { s S (WITH COMPONENTS { a OPTIONAL }) }"));
        s = spawn_all(set);
    });
    ASSERT_NE(s.get("T"), nullptr);
    EXPECT_FALSE(contains(log, "[ERROR]")) << log;
    EXPECT_FALSE(contains(log, "[WARN]")) << log;
}

TEST(Constraint, Bounds) {
    struct Case {
        const char* text;
        const char* debug;
    };
    const Case cases[] = {
        {"MIN", "MinMax(\"MIN\")"},     {"MAX", "MinMax(\"MAX\")"},
        {"42", "Numeric(42)"},          {"-0x10", "Numeric(-16)"},
        {"0x1F", "Numeric(31)"},        {"maxLen", "Name(\"maxLen\")"},
        {"IMPORT(x)", "Name(\"IMPORT(x)\")"},
        {"\"abc\"", "String(\"abc\")"},  {"\"\"", "String(\"\")"},
    };
    for (const auto& c : cases) {
        auto b = constrain::parse_bound_text(c.text);
        ASSERT_TRUE(b.ok()) << c.text;
        EXPECT_EQ(tessar_log::debug_text(*b), c.debug) << c.text;
    }
    auto bad = constrain::parse_bound_text("0xZZ");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), Error::ParseInt(IntErrorKind::InvalidDigit));
}

TEST(Constraint, UnknownBoundNameIsLoggedAtSpawning) {
    auto set = build(module("T ::= INTEGER (0..missing)"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    EXPECT_FALSE(s.get("T")->sub.builtin()->constraint.subtype_cstr.has_value());
    EXPECT_TRUE(contains(log, "SyntaxValueNotFound(\"missing\")")) << log;
}

TEST(Constraint, QuotedValuesAreStringValues) {
    // Every quoted value and endpoint that the grammar takes reaches the
    // constraint as a string value; none is looked up as a value name.
    auto set = build(module("T ::= IA5String (\"abc\" | \"def\")\n"
                            "U ::= PrintableString (\"a\"..\"z\" | \"0\"..\"9\", ...)"));
    std::string log = logged([&] { (void)spawn_all(set); });
    EXPECT_EQ(log, "");
    struct Case {
        const char* type;
        const char* root;
    };
    const Case cases[] = {
        {"T", "[BoundPair { lower: String(\"abc\"), upper: String(\"abc\") }, "
              "BoundPair { lower: String(\"def\"), upper: String(\"def\") }]"},
        {"U", "[BoundPair { lower: String(\"a\"), upper: String(\"z\") }, "
              "BoundPair { lower: String(\"0\"), upper: String(\"9\") }]"},
    };
    for (const auto& c : cases) {
        for (const auto& t : set.merged.types) {
            if (t.name != c.type) continue;
            ASSERT_TRUE(t.def->constraint.has_value()) << c.type;
            EXPECT_EQ(tessar_log::debug_text(t.def->constraint->root), c.root) << c.type;
        }
    }
}

TEST(Constraint, GeneralConstraints) {
    auto set = build(module("T ::= OCTET STRING (CONTAINING Inner ENCODED BY enc)\n"
                            "U ::= OCTET STRING (CONTAINING SEQUENCE { a INTEGER })\n"
                            "V ::= OCTET STRING (ENCODED BY enc)\n"
                            "Inner ::= INTEGER"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    const auto& t = s.get("T")->constraint.content_cstr;
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->containing, std::optional<std::string>("Inner"));
    EXPECT_EQ(t->encoded_by, std::optional<std::string>("enc"));
    EXPECT_FALSE(s.get("U")->constraint.content_cstr.has_value());
    EXPECT_TRUE(contains(log, "Nested type with ContentsConstraint not supported. ")) << log;
    EXPECT_EQ(s.get("V")->constraint.content_cstr->encoded_by, std::optional<std::string>("enc"));

    auto tc = type_of("CLS.&Value ({Set}{@id})");
    ASSERT_TRUE(tc.ok());
    EXPECT_FALSE(tc->constraint.has_value()) << "a class field type takes its table constraint over";
}

TEST(Constraint, MergeConflictsKeepTheTarget) {
    node::TypeNodeConstraint into;
    into.content_cstr = node::TypeNodeContentCstr{std::string("A"), std::nullopt};
    node::TypeNodeConstraint from;
    from.content_cstr = node::TypeNodeContentCstr{std::string("B"), std::nullopt};
    from.private_per = true;
    std::string log = logged([&] { constrain::merge(from, SpawnOrigin{"T", 5}, into); });
    EXPECT_EQ(into.content_cstr->containing, std::optional<std::string>("A"));
    EXPECT_TRUE(into.private_per);
    EXPECT_TRUE(contains(log, "Content Constraint merging is not allowed")) << log;

    node::TypeNodeSubtypeCstr narrow;
    narrow.lb.number = 1;
    narrow.ub.number = 2;
    node::TypeNodeSubtypeCstr wide;
    wide.lb.number = 0;
    wide.ub.number = 9;
    wide.narrowed = std::make_pair(narrow.lb, narrow.ub);
    node::TypeNodeConstraint a, b;
    a.subtype_cstr = narrow;
    b.subtype_cstr = wide;
    log = logged([&] { constrain::merge(a, SpawnOrigin{"T", 5}, b); });
    EXPECT_EQ(b.subtype_cstr->narrowed->first.number, i128{1});
    EXPECT_EQ(b.subtype_cstr->narrowed->second.number, i128{2});

    // Ranges that do not overlap keep the narrowed range there was.
    node::TypeNodeConstraint far;
    far.subtype_cstr = narrow;
    far.subtype_cstr->lb.number = 20;
    far.subtype_cstr->ub.number = 30;
    log = logged([&] { constrain::merge(far, SpawnOrigin{"T", 5}, b); });
    EXPECT_TRUE(contains(log, "In \"T\": Subtype Constraint ranges do not overlap: 20..30 and 1..2")) << log;
    EXPECT_EQ(b.subtype_cstr->narrowed->second.number, i128{2});
}

// Each constraint along a reference chain narrows the range further.
TEST(Constraint, NestedConstraintsNarrowByIntersection) {
    struct Case {
        const char* body;
        const char* name;
        i128 lo, hi;
    };
    const Case cases[] = {
        {"A ::= INTEGER (0..255)\nB ::= A (0..10)\nC ::= B (2..3)", "C", 2, 3},
        {"A ::= INTEGER (0..255)\nB ::= A (0..10)\nC ::= B (5..20)", "C", 5, 10},
        {"A ::= INTEGER (0..255)\nB ::= A (0..10)\nC ::= B", "C", 0, 10},
        {"A ::= INTEGER (0..255)\nB ::= A (4..MAX)\nC ::= B (MIN..6)", "C", 4, 6},
        {"A ::= OCTET STRING (SIZE (1..64))\nB ::= A (SIZE (1..32))\nC ::= B (SIZE (8..16))", "C", 8, 16},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        Spawned s;
        std::string log = logged([&] { s = spawn_all(set); });
        const auto* n = s.get(c.name);
        ASSERT_TRUE(n) << c.body;
        const auto* b = n->sub.builtin();
        ASSERT_TRUE(b) << c.body;
        ASSERT_TRUE(b->constraint.subtype_cstr && b->constraint.subtype_cstr->narrowed) << c.body;
        const auto& nr = *b->constraint.subtype_cstr->narrowed;
        EXPECT_EQ(nr.first.number, c.lo) << c.body;
        EXPECT_EQ(nr.second.number, c.hi) << c.body;
        EXPECT_FALSE(contains(log, "merge twice")) << log;
    }
}

}  // namespace
}  // namespace tessar::syntax
