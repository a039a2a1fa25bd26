/*
 * Tests the PEG engine through its entry points: run_rule on whole grammars, match_repeat and
 * match_expr on single expressions, match_rule on one rule definition, and append_token on
 * hand-built tokens. The expression tests build a ParseContext of text, start position and a skip
 * flag, and pass a fresh Track that the engine records into. A failed run_rule carries a
 * ParseFailed error with the Track, whose furthest position and debug dump the tests check. Other
 * tests cover skipping of blanks and comments, the shape of the token tree, ring limits of the
 * track, nesting depth limits and random bytes.
 */
#include "tessar/tessar-parser-peg/peg.h"

#include <gtest/gtest.h>

#include <string>

#include "tessar-log/debug.h"

namespace {

using namespace tessar::peg;
using Kind = PegError::Kind;

// A grammar of one rule, optionally followed by helpers.
Grammar one_rule(Expr e, RuleFlags flags = {}) {
    // The rule gets index 0, which every run_rule(g, 0, ...) call below relies on.
    Grammar g;
    g.push_back(rule("R", 0, std::move(e), flags));
    return g;
}

// Two literals, so that the engine has a gap between elements where it may skip blanks and
// comments.
Expr xy() { return seq({lit("x"), lit("y")}); }

// Trace of "x -- c\r\ny": x at 0, the "--" comment runs to the line break, y sits at 8, so the
// span ends at 9. The three-byte space in the last case puts y at 4 and the end at 5.
TEST(PegEngine, SkipsBetweenElements) {
    struct Case {
        std::string text;
        bool atomic;
        bool ok;
        Span span;
    };
    const Case cases[] = {
        {"x \t/* c */ -- line\n y", false, true, {0, 21}},
        {"  x y", false, true, {2, 5}},               // leading skip is outside the span
        {"x y", true, false, {}},                     // atomic: no skipping
        {"xy", true, true, {0, 2}},
        {"x -- word -- y\n", false, true, {0, 14}},   // "--" closes on its line
        {"x -- word -- y", false, true, {0, 14}},     // last line without a line break
        {"x -- c\r\ny", false, true, {0, 9}},
        {"x -- c y", false, false, {}},               // y is inside the comment
        {"x\xe2\x80\x83y", false, true, {0, 5}},      // U+2003 EM SPACE
    };
    for (const Case& c : cases) {
        Grammar g = one_rule(xy(), {.atomic = c.atomic});
        auto r = run_rule(g, 0, c.text);
        // A failed run_rule always surfaces as ParseFailed, whatever the inner error was.
        ASSERT_EQ(static_cast<bool>(r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r->span, c.span) << c.text;
            EXPECT_EQ(r->name, "R");
            EXPECT_EQ(r->rule, 0u);
        } else {
            EXPECT_EQ(r.error().kind(), Kind::ParseFailed);
        }
    }
}

// Each case runs match_repeat at `pos` with skipping on and checks the error kind and index, and
// that a failed attempt leaves ctx.position where it started.
TEST(PegEngine, ErrorsOfSingleAttempts) {
    Grammar g;
    g.push_back(rule("R", 0, lit("a")));
    auto track = Track::create();
    struct Case {
        Expr expr;
        std::string text;
        std::size_t pos;
        Kind kind;
        std::size_t idx;
    };
    // Position 1 falls inside a two-byte UTF-8 sequence, which gives BufferOverflow rather than
    // NotMatched. The InvalidRule index is the referenced id 300, since the grammar holds only one
    // rule. For "ac" the index is 1, where "b" failed, but the position still returns to 0.
    const Case cases[] = {
        // A failed choice reports its own start, not an inner position.
        {alt({lit("a"), seq({lit("b"), lit("c")})}), "bd", 0, Kind::NotMatched, 0},
        {not_ahead(lit("a")), "a", 0, Kind::NotPredict, 0},
        {ref(300), "a", 0, Kind::InvalidRule, 300},
        {term(TerminalKind::DIGIT), "\xd9\xa3", 0, Kind::NotMatched, 0},  // U+0663
        {term(TerminalKind::ALPHA), "\xc3\xa9", 0, Kind::NotMatched, 0},  // U+00E9
        {term(TerminalKind::ALPHA), "\xc3\xa9", 1, Kind::BufferOverflow, 1},
        {term(TerminalKind::DIGIT), "", 0, Kind::NotMatched, 0},
        {term(TerminalKind::QUOTED2), "x \"open", 2, Kind::NotMatched, 2},
        {term(TerminalKind::EOI), "ab", 1, Kind::NotEndOfInput, 1},
        {lit("b"), "\xc3\xa9", 1, Kind::BufferOverflow, 1},
        {lit("abc"), "ab", 0, Kind::NotMatched, 0},
        {lit("B"), "b", 0, Kind::NotMatched, 0},
        {seq({lit("a"), lit("b")}), "ac", 0, Kind::NotMatched, 1},  // a sequence passes its element's error
        {plus(lit("a")), "b", 0, Kind::NotMatched, 0},
        {and_ahead(lit("a")), "b", 0, Kind::NotMatched, 0},
    };
    for (const Case& c : cases) {
        ParseContext ctx{c.text, c.pos, true};
        auto r = match_repeat(c.expr, ctx, g, *track);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().kind(), c.kind) << c.text << " " << tessar_log::debug_text(r.error());
        EXPECT_EQ(r.error().idx(), c.idx) << c.text;
        EXPECT_EQ(ctx.position, c.pos);
    }
    // A broken node fails with NodeBroken carrying its name.
    ParseContext ctx{"x", 0, true};
    auto r = match_expr(broken("Gone"), ctx, g, *track);
    ASSERT_FALSE(r);
    EXPECT_EQ(tessar_log::debug_text(r.error()), "NodeBroken { name: \"Gone\" }");
}

// Bare expressions, not rules, so the result token has no rule id, and ctx.position must end at
// the span's end.
TEST(PegEngine, SuccessfulAttemptsAndSpans) {
    Grammar g;
    g.push_back(rule("R", 0, lit("a")));
    auto track = Track::create();
    struct Case {
        Expr expr;
        std::string text;
        bool skip;
        Span span;
    };
    // With skipping on, "aa  b" under star gives {0,4}: the two blanks after the last "a" are
    // taken before "b" fails to match. With skipping off they stay outside, giving {0,2}.
    const Case cases[] = {
        {not_ahead(lit("a")), "b", true, {0, 0}},        // consumes nothing
        {and_ahead(lit("a")), "a", true, {0, 0}},
        {star(lit("a")), "aa  b", true, {0, 4}},         // span takes the blanks after the last item
        {star(lit("a")), "aa  b", false, {0, 2}},        // not inside atomic rules
        {star(lit("a")), "  b", true, {2, 2}},           // empty match starts after the blanks
        {opt(lit("a")), " b", true, {1, 1}},
        {plus(lit("a")), "a a a", true, {0, 5}},
        {term(TerminalKind::QUOTED2), "\"a\nb\"c", true, {0, 5}},
        {term(TerminalKind::QUOTED1), "'01'B", true, {0, 4}},
        {term(TerminalKind::HEXDIGIT), "F", true, {0, 1}},
        {term(TerminalKind::EOI), "  ", true, {2, 2}},
        {seq({}), "x", true, {0, 0}},
        {lit(""), "x", true, {0, 0}},
    };
    for (const Case& c : cases) {
        ParseContext ctx{c.text, 0, c.skip};
        auto r = match_repeat(c.expr, ctx, g, *track);
        ASSERT_TRUE(r) << c.text << " " << tessar_log::debug_text(r.error());
        EXPECT_EQ(r->span, c.span) << c.text;
        EXPECT_EQ(ctx.position, c.span.end) << c.text;
        EXPECT_FALSE(r->rule);
    }
}

// Rule indices of a small expression grammar.
enum : std::size_t { Expr_, Sum, Term, Number, Op, Paren, Ws, Ident, Word };

// Rule ids equal the push order, so g[Paren] and the refs resolve by index. Silent rules (Term,
// Ws, Word) leave no token of their own. Atomic rules (Number, Ident, Word) skip nothing inside,
// so Ident matches only a letter followed at once by letters or digits.
Grammar calc() {
    Grammar g;
    g.push_back(rule("Expr", Expr_, seq({ref(Sum), term(TerminalKind::EOI)})));
    g.push_back(rule("Sum", Sum, seq({ref(Term), star(seq({ref(Op), ref(Term)}))})));
    g.push_back(rule("Term", Term, alt({ref(Number), ref(Paren), ref(Ident)}), {.silent = true}));
    g.push_back(rule("Number", Number, plus(term(TerminalKind::DIGIT)), {.atomic = true}));
    g.push_back(rule("Op", Op, alt({lit("+"), lit("-")})));
    g.push_back(rule("Paren", Paren, seq({lit("("), ref(Sum), lit(")")})));
    g.push_back(rule("Ws", Ws, lit(" "), {.silent = true}));
    g.push_back(rule("Ident", Ident, seq({term(TerminalKind::LOWER), ref(Word)}), {.atomic = true}));
    g.push_back(rule("Word", Word, star(term(TerminalKind::ALNUM)), {.atomic = true, .silent = true}));
    return g;
}

// Renders a token as name (or "?" when anonymous), its text in brackets, then its children
// recursively in parentheses, separated by spaces.
std::string shape(const Token& t) {
    std::string s(t.name ? *t.name : "?");
    s.append("[").append(t.as_str()).append("]");
    if (!t.children.empty()) {
        s.append("(");
        for (std::size_t i = 0; i < t.children.size(); ++i) {
            if (i != 0) s.append(" ");
            s.append(shape(t.children[i]));
        }
        s.append(")");
    }
    return s;
}

// In the expected tree Term and Word do not appear because they are silent. The leading blank lies
// outside Expr's span, while the trailing blank lies inside it, because EOI matches after the
// skip.
TEST(PegEngine, TokenTreeHoldsNamedRulesOnly) {
    Grammar g = calc();
    std::string text = " 1 + (a2 -34) -- c\n - b ";
    auto r = run_rule(g, Expr_, text);
    ASSERT_TRUE(r) << tessar_log::debug_pretty(r.error());
    EXPECT_EQ(shape(*r),
              "Expr[1 + (a2 -34) -- c\n - b ](Sum[1 + (a2 -34) -- c\n - b ](Number[1] Op[+] "
              "Paren[(a2 -34)](Sum[a2 -34](Ident[a2] Op[-] Number[34])) Op[-] Ident[b]))");

    // A parse of the same text gives an equal tree.
    auto again = run_rule(g, Expr_, text);
    ASSERT_TRUE(again);
    EXPECT_EQ(*r, *again);

    // A silent start rule yields an anonymous token holding its named tokens.
    auto silent = run_rule(g, Term, "(1)");
    // Term is silent, so the result has no rule id and only wraps Paren's token.
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->rule);
    EXPECT_EQ(shape(*silent), "?[(1)](Paren[(1)](Sum[1](Number[1])))");

    // The match need not reach the end of the text.
    auto prefix = run_rule(g, Number, "12 rest");
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->as_str(), "12");
    // An atomic start rule skips nothing.
    EXPECT_FALSE(run_rule(g, Number, " 12"));
}

// In "1 +\n (2 + x" the inner Sum matches "2 + x" from 6 to 11. Paren then needs ")" at the end
// and fails, so the furthest position is 11, the text length.
TEST(PegEngine, FailedRunCarriesItsTrack) {
    Grammar g = calc();
    std::string text = "1 +\n (2 + x";
    auto r = run_rule(g, Expr_, text);
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().kind(), Kind::ParseFailed);
    Track* t = r.error().track();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->furthest_pos(), text.size());  // Sum inside the paren matched up to the end
    std::string dump = tessar_log::debug_pretty(r.error());
    EXPECT_EQ(dump.rfind("ParseFailed {\n    track: Parsing Track {\n        Histories: [\n", 0), 0u)
        << dump;
    EXPECT_NE(dump.find("[FAIL] Paren,"), std::string::npos);
    EXPECT_NE(dump.find("[SUCC] Sum                                     : 6..11,"), std::string::npos);

    // Start index 9 is one past the grammar, so the run fails before any parsing and no track is
    // attached.
    auto bad = run_rule(g, g.size(), "1");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), Kind::InvalidRule);
    EXPECT_EQ(bad.error().id(), g.size());
    EXPECT_EQ(bad.error().track(), nullptr);
    EXPECT_EQ(tessar_log::debug_text(bad.error()), "InvalidRule { id: 9 }");
}

// The star in Sum tries Op at ")" and fails, which comes before Sum's own success at 1..2. Number
// is atomic and so never recorded. The snapshot list shows the attempt stacks Paren(0) with
// Sum(1), then Paren(0) alone.
TEST(PegEngine, MatchRuleRecordsIntoTheTrack) {
    Grammar g = calc();
    auto track = Track::create();
    ParseContext ctx{"(1)", 0, true};
    auto r = match_rule(g[Paren], ctx, g, *track);
    ASSERT_TRUE(r);
    EXPECT_EQ(ctx.position, 3u);
    std::string s = tessar_log::debug_text(*track);
    // Atomic and silent rules are not tracked; inner rules finish first.
    EXPECT_NE(s.find("Histories: [[FAIL] Op, [SUCC] Sum"), std::string::npos) << s;
    EXPECT_NE(s.find(": 1..2, [SUCC] Paren"), std::string::npos) << s;
    EXPECT_EQ(s.find("Number"), std::string::npos);
    EXPECT_NE(s.find("What I have tried: [[Paren(0), Sum(1)], [Paren(0)]]"), std::string::npos) << s;
}

// 200 successes of A plus two failures overflow the 128-slot history ring, which shows 127
// entries. 200 − 125 = 75, so the oldest shown match is 75..76. The snapshot ring shows only the
// last four stacks, A at 196 to 199.
TEST(PegEngine, TrackRingsOverManyAttempts) {
    Grammar g;
    g.push_back(rule("Top", 0, seq({star(ref(1)), lit("!")})));
    g.push_back(rule("A", 1, lit("a")));
    std::string text(200, 'a');
    auto r = run_rule(g, 0, text);  // 200 matched A, one failed A, failed Top
    ASSERT_FALSE(r);
    std::string s = tessar_log::debug_text(*r.error().track());
    std::size_t succ = 0;
    for (auto at = s.find("[SUCC] A"); at != std::string::npos; at = s.find("[SUCC] A", at + 1)) ++succ;
    EXPECT_EQ(succ, 125u);  // 127 newest: 125 matches, then [FAIL] A and [FAIL] Top
    EXPECT_NE(s.find(": 75..76, "), std::string::npos);
    EXPECT_EQ(s.find(": 74..75, "), std::string::npos);
    EXPECT_NE(s.find(": 199..200, [FAIL] A, [FAIL] Top]"), std::string::npos);
    EXPECT_NE(s.find("What I have tried: [[Top(0), A(196)], [Top(0), A(197)], [Top(0), A(198)], "
                     "[Top(0), A(199)]]"),
              std::string::npos)
        << s;
    EXPECT_EQ(r.error().track()->furthest_pos(), 200u);
}

// Id 77 and the name come from the RuleDef passed in, which is not part of the grammar at all.
TEST(PegEngine, TokenTakesIdAndNameFromItsRuleDef) {
    Grammar g = calc();
    RuleDef loose = rule("Loose", 77, seq({ref(Number), ref(Op)}));
    auto track = Track::create();
    ParseContext ctx{"12 +", 0, true};
    auto r = match_rule(loose, ctx, g, *track);
    ASSERT_TRUE(r);
    EXPECT_EQ(shape(*r), "Loose[12 +](Number[12] Op[+])");
    EXPECT_EQ(r->rule, 77u);
}

// Fault mend: an unterminated "/*" fails the parse at the comment's start
// instead of swallowing the rest of the text.
TEST(PegEngine, UnterminatedBlockCommentFailsAtItsStart) {
    struct Case {
        Expr expr;
        std::string text;
    };
    const Case cases[] = {
        {seq({lit("x"), term(TerminalKind::EOI)}), "x\n  /* open"},
        {seq({lit("x"), opt(lit("y"))}), "x /* open"},
        {seq({lit("x"), star(lit("y"))}), "x y y /* open y"},
        {seq({lit("x"), lit("y")}), "x /* closed */ /* open y"},
    };
    for (const Case& c : cases) {
        Grammar g = one_rule(c.expr);
        auto r = run_rule(g, 0, c.text);
        ASSERT_FALSE(r) << c.text;
        ASSERT_EQ(r.error().kind(), Kind::ParseFailed);
        EXPECT_EQ(r.error().track()->furthest_pos(), c.text.find("/* open")) << c.text;
    }
    // Inside an atomic rule nothing is skipped, so "/*" is plain text there.
    Grammar g = one_rule(seq({lit("x"), lit("/*")}), {.atomic = true});
    EXPECT_TRUE(run_rule(g, 0, "x/* open"));
    // A closed comment before the end is fine.
    Grammar h = one_rule(seq({lit("x"), term(TerminalKind::EOI)}));
    EXPECT_TRUE(run_rule(h, 0, "x /* closed */ "));

    auto track = Track::create();
    ParseContext ctx{"x /* open", 1, true};
    auto m = match_repeat(lit("y"), ctx, h, *track);
    ASSERT_FALSE(m);
    EXPECT_EQ(tessar_log::debug_text(m.error()), "BrokenComments { idx: 2 }");
}

// Fault mend: deep nesting ends in a parse failure with its track.
TEST(PegEngine, DeepNestingFailsInsteadOfOverflowingTheStack) {
    // A depth of 100 still parses, while 2000 and 200000 fail. The track is stopped at a position
    // past 100 but short of the full depth, and that position is the furthest one.
    Grammar g = calc();
    std::string ok = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_TRUE(run_rule(g, Expr_, ok));

    for (std::size_t depth : {2000u, 200000u}) {
        std::string deep = std::string(depth, '(') + "1" + std::string(depth, ')');
        auto r = run_rule(g, Expr_, deep);
        ASSERT_FALSE(r);
        ASSERT_EQ(r.error().kind(), Kind::ParseFailed);
        Track* t = r.error().track();
        ASSERT_TRUE(t->stop_position());
        EXPECT_EQ(t->furthest_pos(), *t->stop_position());
        EXPECT_GT(t->furthest_pos(), 100u);
        EXPECT_LT(t->furthest_pos(), depth);
    }
    // Nesting through repetition only does not count as depth.
    std::string flat(100000, '1');
    for (std::size_t i = 1; i < flat.size(); i += 2) flat[i] = '+';
    flat.back() = '1';
    EXPECT_TRUE(run_rule(g, Expr_, flat));
}

// `inner` has no rule, so append_token replaces it with its children. The list becomes rule ids 0,
// 1, 2, and a named token is appended whole.
TEST(PegEngine, AppendTokenSplicesAnonymousTokens) {
    std::string_view in = "abc";
    auto named = [&](std::size_t r, std::size_t s) {
        Token t;
        t.rule = r;
        t.name = "N";
        t.input = in;
        t.span = Span{s, s + 1};
        return t;
    };
    Token inner;
    inner.input = in;
    inner.children = {named(1, 1)};
    Token outer;
    outer.input = in;
    outer.children = {named(0, 0), inner, named(2, 2)};
    std::vector<Token> list;
    append_token(list, outer);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(*list[0].rule, 0u);
    EXPECT_EQ(*list[1].rule, 1u);
    EXPECT_EQ(*list[2].rule, 2u);
    append_token(list, named(7, 0));
    EXPECT_EQ(list.size(), 4u);
}

// A xorshift generator with a fixed seed makes 2000 inputs of 0 to 39 bytes. The pool mixes
// grammar punctuation, comment openers, quotes and non-ASCII bytes.
TEST(PegEngine, HostileBytesStayInBounds) {
    Grammar g = calc();
    std::string junk;
    std::uint32_t x = 2463534242u;
    for (int n = 0; n < 2000; ++n) {
        junk.clear();
        std::size_t len = x % 40;
        for (std::size_t i = 0; i < len; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const char pool[] = "( )+-1a/*\n\"'\xc3\xa9\xe2\x80";
            // sizeof pool − 1 leaves out the terminating zero byte.
            junk.push_back(pool[x % (sizeof pool - 1)]);
        }
        // Every rule is tried as the start rule, and any match must end inside the input.
        for (std::size_t start = 0; start < g.size(); ++start) {
            auto r = run_rule(g, start, junk);
            if (r) {
                EXPECT_LE(r->span.end, junk.size());
            }
        }
    }
}

}  // namespace
