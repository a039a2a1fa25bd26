#include "tessar/syntax/constrain.h"

#include <gtest/gtest.h>

#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// The display text of the subtype part that a type's constraint gives in
// the module `body` (which assigns T), "none", or the error that refuses it.
std::string range_of(const std::string& body) {
    auto set = build(module(body));
    if (!set.resolve().ok()) return "resolve failed";
    const Module& m = set.merged;
    ModuleIndexes idx;
    idx.values = index_by_name(m.values);
    idx.types = index_by_name(m.types);
    idx.object_sets = index_by_name(m.object_sets);
    idx.classes = index_by_name(m.classes);
    for (const auto& t : m.types) {
        if (t.name != "T") continue;
        if (!t.def->constraint) return "none";
        auto def = TypeDef::resolve_definition(*t.def, idx);
        const Governing governing{"T", def ? &(*def)->builtin.builtin() : nullptr};
        std::string out;
        (void)logged([&] {
            auto s = constrain::subtype_cstr(*t.def->constraint, governing, idx);
            out = !s ? "refused " + tessar_log::debug_text(s.error()) : *s ? (*s)->display() : "none";
        });
        return out;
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
        // A permitted alphabet gives no bound; the node holds one that PER
        // sees apart, for the codec model to refuse under PER.
        {"T ::= IA5String (FROM (\"A\"..\"Z\"))", "none"},
        {"T ::= PrintableString (FROM (\"A\"..\"Z\", ...))", "none"},
        {"T ::= UTF8String (FROM (\"A\"..\"Z\"))", "none"},
        {"T ::= IA5String (SIZE (1..8))", "1..8"},
        {"T ::= UTF8String (SIZE (1..8))", "none"},
        {"T ::= GeneralString (SIZE (1..8))", "none"},
        // Character string values set no bound (PER does not see them), also
        // next to a numeric range and behind an extension marker, and when a
        // value of a string type is named.
        {"T ::= IA5String (\"abc\" | \"def\")", "none"},
        {"T ::= IA5String (\"a\"..\"z\", ...)", "none"},
        {"T ::= INTEGER (1..10 | \"x\")", "1..10"},
        {"T ::= IA5String (greeting | \"x\")\ngreeting IA5String ::= \"hi\"", "none"},
        {"T ::= INTEGER (1..10 | greeting)\ngreeting IA5String ::= \"hi\"", "1..10"},
        // Every range counts, named or not: MIN or MAX anywhere leaves its end
        // open.
        {"T ::= INTEGER (0..5 | lo..hi)\nlo INTEGER ::= 3\nhi INTEGER ::= 9", "0..hi(9)"},
        {"T ::= INTEGER (MIN..0 | 5..10)", "170141183460469231731687303715884105727..10"},
        // Named numbers of the constrained INTEGER are its values, also behind
        // a reference and before a value of the same name.
        {"L ::= INTEGER { low(0), high(7) }\nT ::= L (low..high)", "low(0)..high(7)"},
        {"L ::= INTEGER { low(0), high(7) }\nT ::= L (low | high)", "low(0)..high(7)"},
        {"L ::= INTEGER { low(0), high(7) }\nT ::= L (low..4)\nlow INTEGER ::= 3", "low(0)..4"},
        {"T ::= INTEGER { min(-1), max(1) } (min..max)", "min(-1)..max(1)"},
        {"L ::= INTEGER { low(0), high(7) }\nT ::= L (zero..high)\nzero INTEGER ::= 0", "zero(0)..high(7)"},
        // A value set stands for its root values, in a value and a SIZE
        // constraint, inside another value set and next to other ranges.
        {"Vs INTEGER ::= { 1 | 2 }\nT ::= INTEGER (Vs)", "1..2"},
        {"Vs INTEGER ::= { 1 | 2, ..., 30 }\nT ::= INTEGER (Vs)", "1..2"},
        {"Vs INTEGER ::= { 1 | 2 }\nT ::= INTEGER (Vs, ...)", "1..2..."},
        {"Vs INTEGER ::= { 1 | 2 }\nW INTEGER ::= { Vs | 9 }\nT ::= INTEGER (W | 20)", "1..20"},
        {"Vs INTEGER ::= { 2 | 4 }\nT ::= OCTET STRING (SIZE (Vs))", "2..4"},
        {"Vs INTEGER ::= { low..8 }\nlow INTEGER ::= 4\nT ::= INTEGER (Vs)", "low(4)..8"},
        // Constraints that neither PER nor BER sees stay out: those of an
        // ENUMERATED, BOOLEAN or SEQUENCE, also with names they cannot resolve.
        {"E ::= ENUMERATED { a, b, c }\nT ::= E (a | b)", "none"},
        {"T ::= BOOLEAN (TRUE)", "none"},
        {"T ::= SEQUENCE { a INTEGER } (WITH COMPONENTS { a (low..7) })", "none"},
        // What cannot be resolved is refused.
        {"T ::= INTEGER (0..missing)", "refused SyntaxValueNotFound(\"missing\")"},
        {"T ::= INTEGER (Missing)", "refused SyntaxValueNotFound(\"Missing\")"},
        {"S ::= INTEGER (1..2)\nT ::= INTEGER (S)", "refused UnsupportConstraintElement(\"S\")"},
        {"Vs INTEGER ::= { Vs | 1 }\nT ::= INTEGER (Vs)", "refused SyntaxValueNotFound(\"Vs\")"},
        {"Vs INTEGER ::= { ... }\nT ::= INTEGER (Vs)", "refused UnsupportConstraintElement(\"Vs\")"},
        {"C ::= CLASS { &id INTEGER } WITH SYNTAX { ID &id }\nSet C ::= { { ID 1 } }\nT ::= INTEGER (Set)",
         "refused UnsupportConstraintElement(\"Set\")"},
        {"Vs INTEGER ::= { 1 | x }\nT ::= INTEGER (Vs)", "refused SyntaxValueNotFound(\"x\")"},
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

// A constraint that cannot be applied ends the spawning with an error, and
// the log names the type and the bound.
TEST(Constraint, UnresolvedConstraintsFailNamingTypeAndBound) {
    struct Case {
        const char* body;
        const char* line;
        Error error;
    };
    const char* const kOpenType =
        "C ::= CLASS { &id INTEGER UNIQUE, &Type } WITH SYNTAX { ID &id TYPE &Type }\n"
        "Set C ::= { { ID idMissing TYPE BOOLEAN } }\n"
        "T ::= SEQUENCE { id C.&id ({Set}), value C.&Type ({Set}{@id}) }";
    const Case cases[] = {
        {"T ::= INTEGER (0..missing)",
         "Type \"T\": the constraint bound \"missing\" is neither a named number of the type nor a value",
         Error::SyntaxValueNotFound("missing")},
        {"S ::= SEQUENCE { a INTEGER (0..missing) }", "Type \"S\": the constraint bound \"missing\"",
         Error::SyntaxValueNotFound("missing")},
        // B is spawned first; the constraint is A's.
        {"A ::= INTEGER (0..missing)\nB ::= A", "Type \"A\": the constraint bound \"missing\"",
         Error::SyntaxValueNotFound("missing")},
        {"L ::= INTEGER { low(0) }\nT ::= L (low..high)", "Type \"T\": the constraint bound \"high\"",
         Error::SyntaxValueNotFound("high")},
        {"S ::= INTEGER (1..2)\nT ::= INTEGER (S)",
         "Type \"T\": the constraint (S) names a type; a type as a constraint is not supported",
         Error::UnsupportConstraintElement("S")},
        {"T ::= INTEGER (Vs)", "Type \"T\": the constraint (Vs) names no value set", Error::SyntaxValueNotFound("Vs")},
        {kOpenType, "Type \"T\": the value \"idMissing\" of an object of the set \"Set\" has no number",
         Error::UnsupportReferencedValue()},
        {"A ::= INTEGER (0..10)\nB ::= A (2..3)\nC ::= B (5..6)",
         "In \"C\": Subtype Constraint ranges do not overlap: 5..6 and 2..3", Error::UnsupportConstraintElement("C")},
        {"X ::= INTEGER\nY ::= BOOLEAN\nA ::= OCTET STRING (CONTAINING X)\nB ::= A (CONTAINING Y)",
         "Content Constraint merging is not allowed", Error::UnsupportConstraintElement("B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto set = build(module(c.body));
        std::vector<node::SpawnedType> out;
        std::optional<Error> error;
        std::string log = logged([&] {
            ASSERT_TRUE(set.resolve().ok());
            auto r = set.spawn_types(out);
            if (!r) error = std::move(r).error();
        });
        ASSERT_TRUE(error.has_value()) << log;
        EXPECT_EQ(*error, c.error) << log;
        EXPECT_TRUE(contains(log, c.line)) << log;
    }
}

// Reading refuses, with its place, a constraint element that the model
// cannot hold: an object among the values of a type, a number beyond 128 bits.
TEST(Constraint, UnreadableElementsFailWithTheirPlace) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"INTEGER ({ ID 1 })", "Constraint element \"{ ID 1 }\" at \"row[1], col[9]\" is an object"},
        {"INTEGER (0..0x1FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF)", "at \"row[1], col[12]\" is a number that does not fit"},
        {"INTEGER (0..999999999999999999999999999999999999999999)", "is a number that does not fit"},
    };
    for (const auto& c : cases) {
        Res<TypeDef> t = Err{Error::Impossible("")};
        std::string log = logged([&] { t = type_of(c.text); });
        ASSERT_FALSE(t.ok()) << c.text;
        EXPECT_EQ(t.error().kind(), Error::UnsupportConstraintElement("").kind()) << c.text;
        EXPECT_TRUE(contains(log, c.line)) << c.text << "\n" << log;
    }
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

TEST(Constraint, MergeNarrowsOrTakesTheLaterExtensibleRange) {
    node::TypeNodeConstraint into;
    into.content_cstr = node::TypeNodeContentCstr{std::string("A"), std::nullopt};
    node::TypeNodeConstraint from;
    from.content_cstr = node::TypeNodeContentCstr{std::string("B"), std::nullopt};
    std::string log = logged([&] {
        auto r = constrain::merge(from, SpawnOrigin{"T", 5}, into);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), Error::UnsupportConstraintElement("T"));
    });
    EXPECT_TRUE(contains(log, "Content Constraint merging is not allowed")) << log;

    auto range = [](i128 lo, i128 hi, bool ext) {
        node::TypeNodeConstraint c;
        c.subtype_cstr = node::TypeNodeSubtypeCstr{};
        c.subtype_cstr->lb.number = lo;
        c.subtype_cstr->ub.number = hi;
        c.subtype_cstr->extensible = ext;
        return c;
    };
    struct Case {
        node::TypeNodeConstraint from, into;
        const char* result;  // display, narrowed range after "|"
    };
    const Case cases[] = {
        {range(0, 10, false), range(0, 255, false), "0..255|0..10"},
        // With an extension marker on either side, the later range replaces
        // the earlier one, with its own marker.
        {range(0, 10, false), range(0, 255, true), "0..10|"},
        {range(0, 10, true), range(0, 255, false), "0..10...|"},
        {range(0, 10, true), range(0, 255, true), "0..10...|"},
    };
    for (const auto& c : cases) {
        node::TypeNodeConstraint into = c.into;
        ASSERT_TRUE(constrain::merge(c.from, SpawnOrigin{"T", 5}, into).ok());
        const auto& s = *into.subtype_cstr;
        const std::string narrowed = s.narrowed ? s.narrowed->first.display() + ".." + s.narrowed->second.display() : "";
        EXPECT_EQ(s.display() + "|" + narrowed, c.result);
    }
}

// The corpus module of named numbers: the bounds are the named numbers of
// the constrained type, not the value assignment named min, and a value
// joins a named number in one range.
TEST(Constraint, CorpusNamedNumbersAreValuesOfTheirType) {
    TESSAR_NEED_CORPUS_FILE("named_numbers.asn");
    auto set = build(read_corpus("named_numbers.asn"));
    Spawned s;
    std::string log = logged([&] { s = spawn_all(set); });
    EXPECT_FALSE(contains(log, "[ERROR]")) << log;
    struct Case {
        const char* name;
        i128 lo, hi;
    };
    for (const Case& c : {Case{"A", -1, 1}, Case{"B", 2, 2}, Case{"C", 0, 1}}) {
        const auto* n = s.get(c.name);
        ASSERT_TRUE(n && n->sub.builtin()) << c.name;
        const auto& st = n->sub.builtin()->constraint.subtype_cstr;
        ASSERT_TRUE(st && st->narrowed) << c.name;
        EXPECT_EQ(st->narrowed->first.number, c.lo) << c.name;
        EXPECT_EQ(st->narrowed->second.number, c.hi) << c.name;
    }
}

// The permitted alphabet that T's node keeps for the codec model: only one
// that PER codes the characters by, and along a reference chain the nearest,
// naming the type whose constraint it is.
TEST(Constraint, PermittedAlphabetThatPerSeesIsKeptInTheNode) {
    struct Case {
        const char* body;
        const char* kept;  // "type: alphabet of string type", or "none"
    };
    const Case cases[] = {
        {"T ::= IA5String (FROM (\"A\"..\"Z\"))", "T: FROM (\"A\"..\"Z\") of IA5String"},
        {"T ::= VisibleString (FROM (\"a\" | \"b\"))", "T: FROM (\"a\" | \"b\") of VisibleString"},
        {"T ::= PrintableString (FROM (\"A\"..\"Z\", ...))", "none"},
        {"T ::= UTF8String (FROM (\"A\"..\"Z\"))", "none"},
        {"T ::= GeneralString (FROM (\"A\"..\"Z\"))", "none"},
        {"L ::= IA5String (FROM (\"A\"..\"Z\"))\nT ::= L (SIZE (1..4))", "L: FROM (\"A\"..\"Z\") of IA5String"},
        {"L ::= IA5String (FROM (\"A\"..\"Z\"))\nT ::= L (FROM (\"A\"..\"F\"))", "T: FROM (\"A\"..\"F\") of IA5String"},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        Spawned s;
        (void)logged([&] { s = spawn_all(set); });
        const auto* n = s.get("T");
        ASSERT_TRUE(n) << c.body;
        const auto& a = n->constraint.alphabet;
        EXPECT_EQ(a ? a->type + ": " + a->text + " of " + a->string_type : "none", c.kept) << c.body;
    }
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
