#include "tessar/tessar-parser-peg/iter.h"

#include <gtest/gtest.h>

#include "tessar-log/debug.h"
#include "tessar/tessar-parser-peg/prec.h"

namespace {

using tessar::peg::Span;
using tessar::peg::Token;
using tessar::peg::Tokens;

Token tok(std::string_view input, std::size_t rule, std::string_view name, std::size_t s,
          std::size_t e, std::vector<Token> children = {}) {
    Token t;
    t.rule = rule;
    t.name = name;
    t.input = input;
    t.span = Span{s, e};
    t.children = std::move(children);
    return t;
}

TEST(TokenTree, IntoInnerAndFromToken) {
    std::string_view in = "a b c";
    Token parent = tok(in, 9, "P", 0, 5, {tok(in, 1, "A", 0, 1), tok(in, 2, "B", 2, 3), tok(in, 3, "C", 4, 5)});
    Tokens kids = std::move(parent).into_inner();
    EXPECT_EQ(kids.span, (Span{0, 5}));
    std::string order;
    while (auto t = kids.next()) order += std::string(t->as_str());
    EXPECT_EQ(order, "abc");
    EXPECT_FALSE(kids.next());

    Tokens one = Tokens::from_token(tok(in, 1, "A", 0, 1));
    EXPECT_EQ(one.span, (Span{0, 1}));
    EXPECT_EQ(one.next()->name, "A");
    EXPECT_FALSE(one.next());
}

TEST(TokenTree, DebugText) {
    std::string in = "\xc3\xa9" + std::string(40, 'x') + "\nz";
    Token t = tok(in, 4, "Word", 0, in.size(), {tok(in, 5, "Z", in.size() - 1, in.size())});
    Token anon;
    anon.input = in;
    anon.span = Span{0, 2};
    std::string want_text = "\xc3\xa9" + std::string(31, 'x');  // 32 characters
    EXPECT_EQ(tessar_log::debug_text(t),
              "Token { rule: \"Word\", text: \"" + want_text + "\", span: \"0..44\", children: "
              "[Token { rule: \"Z\", text: \"z\", span: \"43..44\", children: [] }] }");
    EXPECT_EQ(tessar_log::debug_text(anon),
              "Token { rule: \"ananymous\", text: \"\xc3\xa9\", span: \"0..2\", children: [] }");
    Token nl = tok(in, 1, "N", 42, 44);
    EXPECT_NE(tessar_log::debug_text(nl).find("text: \"\\nz\""), std::string::npos);

    Tokens seq = Tokens::from_token(tok("ab", 1, "A", 0, 1));
    EXPECT_EQ(tessar_log::debug_pretty(seq),
              "Tokens {\n"
              "    input: \"ab\",\n"
              "    span: Span {\n"
              "        start: 0,\n"
              "        end: 1,\n"
              "    },\n"
              "    parsed: [\n"
              "        Token {\n"
              "            rule: \"A\",\n"
              "            text: \"a\",\n"
              "            span: \"0..1\",\n"
              "            children: [],\n"
              "        },\n"
              "    ],\n"
              "}");
    Tokens empty("ab", Span{0, 2}, {});
    EXPECT_EQ(tessar_log::debug_text(empty),
              "Tokens { input: \"ab\", span: Span { start: 0, end: 2 }, parsed: [] }");
}

TEST(TokenTree, BrokenSpanStopsTheProcess) {
    Token t = tok("\xc3\xa9", 1, "A", 1, 2);
    EXPECT_DEATH((void)t.as_str(), "not a slice");
    Token u = tok("ab", 1, "A", 2, 1);
    EXPECT_DEATH((void)u.as_str(), "not a slice");
}

TEST(OperatorLookahead, PeekAndNext) {
    using namespace tessar::prec;
    std::string_view in = "1 + 2 * 3";
    std::vector<Token> parsed = {tok(in, 10, "N", 0, 1), tok(in, 20, "Plus", 2, 3),
                                 tok(in, 10, "N", 4, 5), tok(in, 21, "Star", 6, 7)};
    std::reverse(parsed.begin(), parsed.end());
    PeekableTokens seq(Tokens(in, Span{0, 9}, std::move(parsed)));
    OperatorTable table{{20, {20, 1, 0}}, {21, {21, 2, 0}}};

    EXPECT_FALSE(peek_operator(table, seq));  // a number is no operator
    EXPECT_EQ(seq.next()->as_str(), "1");
    EXPECT_EQ(peek_operator(table, seq), (OperatorEntry{20, 1, 0}));
    EXPECT_FALSE(next_operator(table, seq, 2));  // precedence too low: stays
    EXPECT_EQ(peek_operator(table, seq), (OperatorEntry{20, 1, 0}));
    auto op = next_operator(table, seq, 1);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->token.as_str(), "+");
    EXPECT_EQ(seq.next()->as_str(), "2");
    EXPECT_FALSE(peek_operator(OperatorTable{}, seq));  // empty table
    EXPECT_EQ(next_operator(table, seq, 0)->op, 21u);
    EXPECT_FALSE(peek_operator(table, seq));  // the end
    EXPECT_FALSE(seq.next());
}

}  // namespace
