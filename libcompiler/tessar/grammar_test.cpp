/*
 * Checks the grammar table built from grammar.def and what the PEG parser accepts with it. The
 * first tests examine the table itself: size, flags, node totals by kind and modifier, rules that
 * can match empty text, the shape of a few read expressions, and that build_grammar returns
 * independent copies. The Rule enumeration is checked against indexes and names. The remaining
 * tests parse texts from a chosen start rule through parser::parse and compare the exact text of
 * tokens of given rules found in the tree.
 */
#include "tessar/grammar.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar/grammar_notation.h"
#include "tessar/parser.h"

namespace tessar {
namespace {

// Node counts indexed by the integer values of the engine enums; each node has exactly one kind
// and one modifier, so both arrays sum to the node count.
struct Totals {
    std::array<int, 6> kinds{};  // by peg::ExprKind
    std::array<int, 6> mods{};   // by peg::Modifier
    int nodes() const { return kinds[0] + kinds[1] + kinds[2] + kinds[3] + kinds[4] + kinds[5]; }
};

// Visits every node of a tree once, parent before children, adding one to its kind and one to its
// modifier.
void count(const peg::Expr& e, Totals& t) {
    ++t.kinds[static_cast<int>(e.kind)];
    ++t.mods[static_cast<int>(e.modifier)];
    for (const peg::Expr& c : e.items) count(c, t);
}

Totals totals(const peg::Grammar& g) {
    Totals t;
    for (const peg::RuleDef& r : g) count(r.expr, t);
    return t;
}

// Integer positions used to index the Totals arrays; they rely on peg::ExprKind and peg::Modifier
// having these values in this order.
enum K { Seq, Alt, Term, Broken, Ref, Lit };
enum M { Once, Pos, Neg, OneOrMore, Opt, ZeroOrMore };

TEST(Grammar, TableShape) {
    const peg::Grammar g = parser::build_grammar();
    // Each rule's id must equal its position, its name must match the Rule of that index, and all
    // 242 names must be distinct. Of the 21 atomic and 20 silent rules, 3 are both.
    ASSERT_EQ(g.size(), 242u);
    std::set<std::string_view> names;
    int atomic = 0, silent = 0, both = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].id, i);
        EXPECT_EQ(g[i].name, rule::name(static_cast<Rule>(i)));
        names.insert(g[i].name);
        atomic += g[i].atomic;
        silent += g[i].silent;
        both += g[i].atomic && g[i].silent;
    }
    EXPECT_EQ(names.size(), 242u);
    EXPECT_EQ(atomic, 21);
    EXPECT_EQ(silent, 20);
    EXPECT_EQ(both, 3);  // Word, WordMore, WordUpper
    EXPECT_EQ(g[rule::index(Rule::AsnFile)].name, "AsnFile");
    EXPECT_EQ(g.back().name, "OP_ASSIGN");
}

// The node totals of the table, and those of the original listing: the three
// rules changed for X.680 constraints add 7 nodes, the constrained object
// setting 5 more, the presence words of a named constraint 11 more, and
// nothing else.
TEST(Grammar, NodeTotals) {
    const peg::Grammar g = parser::build_grammar();
    Totals t = totals(g);
    // 978 nodes in all: 168 + 70 + 24 + 386 + 330 by kind, and 893 + 45 + 23 + 15 + 2 by modifier.
    EXPECT_EQ(t.nodes(), 978);
    EXPECT_EQ(t.kinds[Seq], 168);
    EXPECT_EQ(t.kinds[Alt], 70);
    EXPECT_EQ(t.kinds[Term], 24);
    EXPECT_EQ(t.kinds[Broken], 0);
    EXPECT_EQ(t.kinds[Ref], 386);
    EXPECT_EQ(t.kinds[Lit], 330);
    EXPECT_EQ(t.mods[Once], 893);
    EXPECT_EQ(t.mods[Opt], 45);
    EXPECT_EQ(t.mods[ZeroOrMore], 23);
    EXPECT_EQ(t.mods[OneOrMore], 15);
    EXPECT_EQ(t.mods[Neg], 2);
    EXPECT_EQ(t.mods[Pos], 0);

    std::vector<std::string_view> names;
    for (const peg::RuleDef& r : g) names.push_back(r.name);
    // A copy with six rules replaced by simpler texts, read with the same name list so references
    // resolve to the same indexes; its total must come out 23 nodes lower, 978 - 955, the sum of
    // 7, 5 and 11.
    peg::Grammar original = g;
    const std::map<Rule, const char*> listed = {
        {Rule::TypeConstraints, "NamedConstraint+"},
        {Rule::LowerEndpoint, R"(Number | ValueName | "MIN" | ZentorQuibSizeSpecs)"},
        {Rule::UpperEndpoint, R"(Number | ValueName | "MAX" | ZentorQuibSizeSpecs)"},
        {Rule::SingleValue, "Number | ValueName | ZentorQuibSizeSpecs"},
        {Rule::Setting, "Literal | ValueName | Value"},
        {Rule::NamedConstraint, "ValueName ~ Constraint"},
    };
    for (auto& [r, text] : listed) original[rule::index(r)].expr = grammar::read_expression(text, names);
    Totals o = totals(original);
    EXPECT_EQ(o.nodes(), 955);
    EXPECT_EQ(o.kinds[Seq], 164);
    EXPECT_EQ(o.kinds[Alt], 67);
    EXPECT_EQ(o.kinds[Term], 20);
    EXPECT_EQ(o.kinds[Ref], 381);
    EXPECT_EQ(o.kinds[Lit], 323);
    EXPECT_EQ(o.mods[Once], 871);
    EXPECT_EQ(o.mods[Opt], 45);
    EXPECT_EQ(o.mods[ZeroOrMore], 22);
    EXPECT_EQ(o.mods[OneOrMore], 16);
    EXPECT_EQ(o.mods[Neg], 1);
    EXPECT_EQ(o.mods[Pos], 0);
}

// Whether a node can succeed without consuming text, given the rules already known to do so. A
// node marked optional, zero-or-more or lookahead always can; a sequence needs every item to, a
// choice needs one. Among terminals only EOI qualifies, and a literal only when its text is empty.
bool nullable(const peg::Expr& e, const std::vector<bool>& rules) {
    switch (e.modifier) {
    case peg::Modifier::Optional:
    case peg::Modifier::ZeroOrMore:
    case peg::Modifier::PositiveLookahead:
    case peg::Modifier::NegativeLookahead: return true;
    default: break;
    }
    switch (e.kind) {
    case peg::ExprKind::Seq:
        for (const peg::Expr& c : e.items)
            if (!nullable(c, rules)) return false;
        return true;
    case peg::ExprKind::Alt:
        for (const peg::Expr& c : e.items)
            if (nullable(c, rules)) return true;
        return false;
    case peg::ExprKind::Terminal: return e.terminal == peg::TerminalKind::EOI;
    case peg::ExprKind::RuleRef: return rules[e.rule];
    case peg::ExprKind::Lit: return e.text.empty();
    case peg::ExprKind::Broken: return false;
    }
    return false;
}

// Every node under a repetition must consume text, or the engine loops.
void check_repeats(const peg::Expr& e, const std::vector<bool>& rules, std::string_view rule_name) {
    if (e.modifier == peg::Modifier::OneOrMore || e.modifier == peg::Modifier::ZeroOrMore) {
        // The body is checked with its modifier reset to Once, since the * modifier alone would
        // always count as nullable.
        peg::Expr inner = e;
        inner.modifier = peg::Modifier::Once;
        EXPECT_FALSE(nullable(inner, rules)) << "a repeated node of " << rule_name << " matches empty text";
    }
    for (const peg::Expr& c : e.items) check_repeats(c, rules, rule_name);
}

TEST(Grammar, RulesThatMatchEmptyText) {
    const peg::Grammar g = parser::build_grammar();
    std::vector<bool> rules(g.size(), false);
    // Fixed-point iteration: a rule is marked nullable once its expression is, given the rules
    // marked so far, and passes repeat until one pass marks nothing new. Marks only ever turn on,
    // so the loop ends after at most 243 passes.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < g.size(); ++i) {
            if (!rules[i] && nullable(g[i].expr, rules)) rules[i] = changed = true;
        }
    }
    std::set<std::string_view> empty;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (rules[i]) empty.insert(g[i].name);
    // Exactly these seven rules may match empty text, and no repetition anywhere may repeat an
    // empty match.
    EXPECT_EQ(empty, (std::set<std::string_view>{"Word", "Tags", "Constraint", "Components", "RootComponents",
                                                  "ZentorController", "ZentorQuibConstraint"}));
    for (const peg::RuleDef& r : g) check_repeats(r.expr, rules, r.name);
}

TEST(Grammar, ExpressionsAreReadAsWritten) {
    const peg::Grammar g = parser::build_grammar();
    // The rule's own node carries the modifier of a parenthesised whole.
    const peg::Expr& constraint = g[rule::index(Rule::Constraint)].expr;
    // Constraint is written as one parenthesised sequence of three items followed by ?, so the
    // rule's top node is that Seq carrying Optional.
    EXPECT_EQ(constraint.kind, peg::ExprKind::Seq);
    EXPECT_EQ(constraint.modifier, peg::Modifier::Optional);
    EXPECT_EQ(constraint.items.size(), 3u);
    const peg::Expr& newline = g[rule::index(Rule::NEWLINE)].expr;
    ASSERT_EQ(newline.kind, peg::ExprKind::Alt);
    // The notation words LF, CR LF and TAB become literal texts of newline, carriage return plus
    // newline, and tab.
    EXPECT_EQ(newline.items[0].text, "\n");
    EXPECT_EQ(newline.items[1].text, "\r\n");
    EXPECT_EQ(g[rule::index(Rule::WHITESPACE)].expr.items[1].text, "\t");
    const peg::Expr& type_name = g[rule::index(Rule::TypeName)].expr;
    // TypeName begins with a negative lookahead over a sequence, the tree form of a !( ... ~ ... )
    // group.
    EXPECT_EQ(type_name.items[0].modifier, peg::Modifier::NegativeLookahead);
    EXPECT_EQ(type_name.items[0].kind, peg::ExprKind::Seq);
    EXPECT_EQ(g[rule::index(Rule::ObjectIdentifierType)].expr.text, "OBJECT IDENTIFIER");
    EXPECT_EQ(g[rule::index(Rule::CTypeCast)].expr.text, "(unsigned Long)");

    const std::vector<std::string_view> names = {"A", "B"};
    // Throws for an unknown name, a missing closing parenthesis and leftover text after the
    // expression.
    EXPECT_THROW(grammar::read_expression("A ~ C", names), std::invalid_argument);
    EXPECT_THROW(grammar::read_expression("(A ~ B", names), std::invalid_argument);
    EXPECT_THROW(grammar::read_expression("A B", names), std::invalid_argument);
}

TEST(Grammar, BuildsIndependentTables) {
    peg::Grammar a = parser::build_grammar();
    peg::Grammar b = parser::build_grammar();
    a[0].expr.items.clear();
    // Rule 0, NEWLINE, has two alternatives; clearing them in one copy leaves the other copy and
    // any later one unchanged.
    EXPECT_EQ(b[0].expr.items.size(), 2u);
    EXPECT_EQ(parser::build_grammar()[0].expr.items.size(), 2u);
}

TEST(RuleEnum, IndexNameAndBack) {
    // Checks fixed positions, that Rule fits in one byte, that from_index inverts index for all
    // 242 rules, and that Never prints by name.
    EXPECT_EQ(rule::index(Rule::NEWLINE), 0u);
    EXPECT_EQ(rule::index(Rule::Decimal), 1u);
    EXPECT_EQ(rule::index(Rule::AsnFile), 24u);
    EXPECT_EQ(rule::index(Rule::OP_ASSIGN), 241u);
    EXPECT_EQ(rule::index(Rule::Never), 242u);
    EXPECT_EQ(sizeof(Rule), 1u);
    for (std::size_t i = 0; i < rule::count; ++i) EXPECT_EQ(rule::index(rule::from_index(i)), i);
    EXPECT_EQ(rule::name(Rule::OP_DEVIDE), "OP_DEVIDE");
    EXPECT_EQ(rule::name(Rule::Never), "Never");
    std::ostringstream os;
    os << Rule::ZentorQuibCExpression << ' ' << Rule::Never;
    EXPECT_EQ(os.str(), "ZentorQuibCExpression Never");
}

// ---------------------------------------------------------------------------
// What the grammar accepts.

const peg::Token* find(const peg::Token& t, Rule r) {
    // Depth-first search returning the first token of rule r, parent before children; tokens
    // without a rule are searched through but never matched.
    if (t.rule && *t.rule == rule::index(r)) return &t;
    for (const peg::Token& c : t.children)
        if (const peg::Token* f = find(c, r)) return f;
    return nullptr;
}

struct Accept {
    // A start rule and an input, plus either a rule whose first token in the tree must have
    // exactly token_text, or no rule when the parse must fail.
    Rule start;
    const char* text;
    std::optional<Rule> expect;  // a token of this rule must be in the tree (none: parse fails)
    const char* token_text;      // its text
};

TEST(Grammar, AcceptedTexts) {
    // OBJECT IDENTIFIER takes exactly one space, while OCTET STRING takes a comment between its
    // words. A match may stop short of the end: BOOLEANX gives BooleanType "BOOLEAN", and "0x"
    // reads as decimal 0. High without & stops before the parenthesis, and nullable rules such as
    // Tags and Constraint leave empty tokens.
    const Accept cases[] = {
        {Rule::ObjectIdentifierType, "OBJECT IDENTIFIER", Rule::ObjectIdentifierType, "OBJECT IDENTIFIER"},
        {Rule::ObjectIdentifierType, "OBJECT  IDENTIFIER", std::nullopt, ""},
        {Rule::ObjectIdentifierType, "OBJECT\nIDENTIFIER", std::nullopt, ""},
        {Rule::Type, "OBJECT  IDENTIFIER", std::nullopt, ""},
        {Rule::BitStringType, "BIT  STRING", std::nullopt, ""},
        {Rule::OctetStringType, "OCTET -- c\n STRING", Rule::OctetStringType, "OCTET -- c\n STRING"},
        {Rule::Type, "CHARACTER STRING", std::nullopt, ""},
        {Rule::Type, "CHARACTOR   STRING", Rule::UnrestrictedCharacterStringType, "CHARACTOR   STRING"},
        {Rule::ValueName, "integer", Rule::ValueName, "integer"},
        {Rule::Type, "integer", std::nullopt, ""},
        {Rule::Type, "BOOLEANX", Rule::BooleanType, "BOOLEAN"},
        {Rule::TypeName, "NULL x", std::nullopt, ""},
        {Rule::TypeName, "NULL\tx", std::nullopt, ""},
        {Rule::TypeName, "NULLX", Rule::TypeName, "NULLX"},
        {Rule::TypeName, "NULL(", Rule::TypeName, "NULL"},
        {Rule::TypeName, "END ", Rule::TypeName, "END"},
        {Rule::Number, "0x1F", Rule::Hexal, "0x1F"},
        {Rule::Number, "0x", Rule::Decimal, "0"},
        {Rule::Number, "-0X1f", Rule::Hexal, "-0X1f"},
        {Rule::TypeName, "My--Type", Rule::TypeName, "My"},
        {Rule::TypeName, "My-Type-2", Rule::TypeName, "My-Type-2"},
        {Rule::Value, "5", Rule::RealValue, "5"},
        {Rule::Value, "-0x10", Rule::RealValue, "-0x10"},
        {Rule::Value, "{}", Rule::SequenceOfValue, "{}"},
        {Rule::Value, "{ a b }", Rule::ObjectIdentifierValue, "{ a b }"},
        {Rule::CExpression, "High(&x)", Rule::CFunction, "High(&x)"},
        {Rule::CExpression, "Hign(&x)", Rule::CFunction, "Hign(&x)"},
        {Rule::CExpression, "High(x)", Rule::CExpression, "High"},
        {Rule::ZentorController, "just a remark", Rule::ZentorController, ""},
        {Rule::AsnFile, "-- only a comment\n  /* and another */\n", std::nullopt, ""},
        {Rule::Type, "SEQUENCE {}", Rule::Components, ""},
        {Rule::Type, "CHOICE {}", Rule::Components, ""},
        {Rule::Type, "INTEGER", Rule::Constraint, ""},
        {Rule::Type, "INTEGER", Rule::Tags, ""},
        {Rule::BitStringValue, "'0101' -- c\n B", Rule::BString, "'0101' -- c\n B"},
        // The two constraint forms of X.680 that the grammar takes.
        {Rule::Type, "SEQUENCE { a INTEGER } (WITH COMPONENTS { a (1..5), b (0..3) })", Rule::TypeConstraints,
         "a (1..5), b (0..3) "},  // a repetition keeps the blank after it
        {Rule::Type, "IA5String (FROM (\"A\"..\"Z\"))", Rule::LowerEndpoint, "\"A\""},
        {Rule::Type, "IA5String (FROM (\"A\"..\"Z\"))", Rule::UpperEndpoint, "\"Z\""},
        {Rule::Type, "IA5String (\"abc\")", Rule::SingleValue, "\"abc\""},
        {Rule::Type, "INTEGER (0..IMPORT(maxLen))", Rule::ZentorQuibSizeSpecs, "IMPORT(maxLen)"},
        {Rule::NamedType, "a INTEGER WHEN (b == 1) EXPORT (c) EXEC { d = 2; }", Rule::ZentorQuibExec,
         "EXEC { d = 2; }"},
        {Rule::NamedType, "a INTEGER", Rule::ZentorQuibConstraint, ""},
        {Rule::Type, "<T|LEN-2|SCALE-CMPNT, V|ENDIAN-LITTLE> [1] INTEGER", Rule::EcnTagScaleAttr, "SCALE-CMPNT"},
        {Rule::Type, "<T|ENDIAN-LITTLE> INTEGER", Rule::EcnTagEndianLittleAttr, "ENDIAN-LITTLE"},
        {Rule::Type, "<T|SCALE-3> INTEGER", Rule::EcnTagOtherAttr, "SCALE-3"},
        // An object setting may end a type written in place with its constraint;
        // a plain word keeps its exact text, without the blanks after it.
        {Rule::Setting, "STRING (CONTAINING Inner)", Rule::Setting, "STRING (CONTAINING Inner)"},
        {Rule::Setting, "STRING (CONTAINING Inner)", Rule::ContentsConstraintContaining, "CONTAINING Inner"},
        {Rule::Setting, "INTEGER (0..255)", Rule::ValueRange, "0..255"},
        {Rule::Setting, "OF (SIZE (1..4))", Rule::Setting, "OF (SIZE (1..4))"},
        {Rule::Setting, "STRING  ", Rule::Setting, "STRING"},
        {Rule::Setting, "INTEGER (", Rule::Setting, "INTEGER"},
        {Rule::Setting, "id (1)", Rule::Setting, "id"},
        {Rule::ObjectDefn, "{ ID 1 EXTENSION OCTET STRING (CONTAINING Inner) }", Rule::ContentsConstraint,
         "CONTAINING Inner"},
        {Rule::ObjectDefn, "{ ID 1 EXTENSION OCTET STRING (CONTAINING Inner }", std::nullopt, ""},
    };
    for (const Accept& c : cases) {
        SCOPED_TRACE(std::string(rule::name(c.start)) + " <- " + c.text);
        auto r = parser::parse(c.start, c.text);
        if (!c.expect) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        // A successful parse must yield one top token; the search covers its whole tree, and the
        // expected text includes any blanks or comments inside the match.
        ASSERT_EQ(r->parsed.size(), 1u);
        const peg::Token* t = find(r->parsed[0], *c.expect);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->as_str(), c.token_text);
    }
}

void find_all(const peg::Token& t, Rule r, std::vector<const peg::Token*>& out) {
    // Collects every token of rule r in depth-first order, including tokens nested inside another
    // match of the same rule.
    if (t.rule && *t.rule == rule::index(r)) out.push_back(&t);
    for (const peg::Token& c : t.children) find_all(c, r, out);
}

// A named constraint of WITH COMPONENTS: a value constraint, a presence word
// (PRESENT, ABSENT, OPTIONAL), or both in that order. Each row lists the
// named constraints as "name[constraint]" with the texts of their ValueName
// and Constraint tokens; the presence word makes no token. No rows: refused.
TEST(Grammar, PresenceConstraints) {
    struct Row {
        const char* text;  // the type of an assignment in a module
        std::vector<std::string> named;
    };
    const Row rows[] = {
        {"S (WITH COMPONENTS {..., a ABSENT})", {"a[]"}},
        {"S (WITH COMPONENTS {..., a PRESENT, b (1..4)})", {"a[]", "b[(1..4)]"}},
        {"S (WITH COMPONENTS {a (0..3) OPTIONAL, b ABSENT})", {"a[(0..3)]", "b[]"}},
        {"S (WITH COMPONENTS {..., a (SIZE (1..2)) PRESENT })", {"a[(SIZE (1..2))]"}},
        {"S (WITH COMPONENTS {..., a ABSENT -- gone\n, b ABSENT/* too */})", {"a[]", "b[]"}},
        {"S (WITH COMPONENTS {..., a(0..3)OPTIONAL})", {"a[(0..3)]"}},
        // the forms without a presence word keep their exact tokens
        {"S (WITH COMPONENTS {a (1..5), b (0..3) })", {"a[(1..5)]", "b[(0..3)]"}},
        // presence words only as whole words, case and order as written
        {"S (WITH COMPONENTS {..., a ABSENTx})", {}},
        {"S (WITH COMPONENTS {..., a ABSENT-x})", {}},
        {"S (WITH COMPONENTS {..., a ABSENT1})", {}},
        {"S (WITH COMPONENTS {..., a absent})", {}},
        {"S (WITH COMPONENTS {..., a ABSENT PRESENT})", {}},
        {"S (WITH COMPONENTS {..., a ABSENT (0..3)})", {}},
        {"S (WITH COMPONENTS {..., ABSENT})", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Each type is wrapped in a module with one assignment, so the text is parsed from AsnFile
        // as a whole file would be.
        const std::string module = std::string("M DEFINITIONS ::= BEGIN\nT ::= ") + row.text + "\nEND\n";
        auto r = parser::parse(Rule::AsnFile, module);
        // A row with no names expects the whole module to fail, not just the constraint.
        ASSERT_EQ(bool(r), !row.named.empty());
        if (!r) continue;
        std::vector<const peg::Token*> named;
        find_all(r->parsed[0], Rule::NamedConstraint, named);
        std::vector<std::string> got;
        for (const peg::Token* t : named) {
            // Each NamedConstraint token has a ValueName child and a Constraint child; Constraint
            // may match nothing, which gives forms like a[].
            ASSERT_EQ(t->children.size(), 2u);
            got.push_back(std::string(t->children[0].as_str()) + "[" + std::string(t->children[1].as_str()) + "]");
        }
        EXPECT_EQ(got, row.named);
    }
    // Without a presence word the named constraint ends where its constraint
    // does, as before the presence words.
    auto r = parser::parse(Rule::Type, "S (WITH COMPONENTS {a (1..5) , b (0..3) })");
    ASSERT_TRUE(r);
    std::vector<const peg::Token*> named;
    find_all(r->parsed[0], Rule::NamedConstraint, named);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->as_str(), "a (1..5)");
    EXPECT_EQ(named[1]->as_str(), "b (0..3)");
    // Elsewhere the presence words are type names like any other word.
    r = parser::parse(Rule::Type, "SEQUENCE { a ABSENTx, b PRESENT OPTIONAL, c ABSENT }");
    ASSERT_TRUE(r);
    std::vector<const peg::Token*> types;
    find_all(r->parsed[0], Rule::TypeName, types);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0]->as_str(), "ABSENTx");
    // "b PRESENT OPTIONAL" is read as component b of type PRESENT, with OPTIONAL marking the
    // component.
    EXPECT_EQ(types[1]->as_str(), "PRESENT");
    EXPECT_EQ(types[2]->as_str(), "ABSENT");
}

TEST(Grammar, ModuleWithEveryTopLevelForm) {
    // One module preceded by an EMBED C block, holding imports and one assignment of each kind;
    // the file token must have exactly those two children.
    const char* text = R"(EMBED C { int x; }
M { iso(1) member(2) } DEFINITIONS AUTOMATIC TAGS ::= BEGIN
IMPORTS A, b FROM N;
T ::= SEQUENCE { a INTEGER (0..7) OPTIONAL, ..., [[ b BOOLEAN ]] }
v INTEGER ::= 5
C-CLASS ::= CLASS { &id INTEGER UNIQUE, &Type } WITH SYNTAX { ID &id TYPE &Type }
o C-CLASS ::= { ID 1 TYPE T }
S C-CLASS ::= { o, ... }
P { X } ::= SEQUENCE OF X
EMBED C { y = 1; }
END
)";
    auto r = parser::parse(Rule::AsnFile, text);
    ASSERT_TRUE(r) << tessar_log::debug_pretty(r.error());
    const peg::Token& file = r->parsed[0];
    ASSERT_EQ(file.children.size(), 2u);
    EXPECT_EQ(*file.children[0].rule, rule::index(Rule::ZentorQuibEmbedC));
    EXPECT_EQ(*file.children[1].rule, rule::index(Rule::ModuleDefinition));
    const peg::Token* assignments = find(file, Rule::Assignments);
    ASSERT_NE(assignments, nullptr);
    std::vector<Rule> kinds;
    // from_index aborts on an index out of range, and the dereference needs a rule on every child,
    // so each child of Assignments must be a rule token.
    for (const peg::Token& t : assignments->children) kinds.push_back(rule::from_index(*t.rule));
    EXPECT_EQ(kinds, (std::vector<Rule>{Rule::TypeAssignment, Rule::ValueAssignment, Rule::ObjectClassAssignment,
                                        Rule::ObjectAssignment, Rule::ObjectSetAssignment,
                                        Rule::ParameterizedAssignment, Rule::ZentorQuibEmbedC}));
}

}  // namespace
}  // namespace tessar
