/*
 * Tests the translation of embedded C-like expressions into postfix item lists. Most cases call
 * to_postfix through run(), which also captures whatever the logger prints to stdout, and compare
 * the items joined into one string by join(). The cases cover operator precedence and grouping,
 * item kinds, refused texts with their warning or error lines, constants that cannot be read, and
 * long chains and deep nesting that must not exhaust the stack. They also cover random token mixes
 * and the joining of statements by append_statement.
 */
#include "tessar/expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessar-log/log.h"

namespace tessar {
namespace {

// Joins the display forms with ", " so a whole list compares as one string; "a + b * c" gives "a,
// b, c, *, +", and an empty list gives the empty string.
std::string join(const std::vector<ExprItem>& items) {
    std::string out;
    for (const ExprItem& i : items) {
        if (!out.empty()) out += ", ";
        out += to_string(i);
    }
    return out;
}

struct Logged {
    Result<std::vector<ExprItem>> result;
    std::string log;
};

// The level is set to Info on every call so that a higher level set by another test, such as Fatal
// in RandomTexts, cannot hide the lines checked here; capture brackets only the translation, so
// the log holds just what to_postfix printed.
Logged run(std::string_view text) {
    tessar_log::set_level(tessar_log::Level::Info);
    testing::internal::CaptureStdout();
    auto r = expression::to_postfix(text);
    return {std::move(r), testing::internal::GetCapturedStdout()};
}

TEST(Expression, PostfixOrder) {
    // Each pair is an input and its expected postfix list. The rows show that = and | group to the
    // right, - and || to the left, and == binds tighter than &. They also show that the cast and
    // the .v suffix disappear, 0x10 becomes 16 and -5 stays one number. Hign is read like High,
    // and text after -- is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"a + b * c", "a, b, c, *, +"},
        {"a - b - c", "a, b, -, c, -"},
        {"a = b = c", "a, b, c, =, ="},
        {"a | b | c", "a, b, c, |, |"},
        {"a || b || c", "a, b, ||, c, ||"},
        {"a || b | c", "a, b, c, |, ||"},
        {"a | b || c", "a, b, |, c, ||"},
        {"a || b | c || d", "a, b, c, |, d, ||, ||"},
        {"a & b == c", "a, b, c, ==, &"},
        {"x << 1 + 2", "x, 1, 2, +, <<"},
        {"a < b << 1", "a, b, 1, <<, <"},
        {"(a + b) * c", "a, b, +, c, *"},
        {"(unsigned Long)len.v - 0x10", "len, 16, -"},
        {"-5 * 2", "-5, 2, *"},
        {"High(&x)", "x, HI"},
        {"Hign(&x)", "x, HI"},
        {"Low(&x) % 8", "x, LO, 8, %"},
        {"BitSpare(&(a+1))", "a, 1, +, BS"},
        {"a >= 1 && b != 2 || c <= 3", "a, 1, >=, b, 2, !=, &&, c, 3, <=, ||"},
        {"a / b > c >> 2", "a, b, /, c, 2, >>, >"},
        {"a = b + 1", "a, b, 1, +, ="},
        {"(a == 1)", "a, 1, =="},
        {"  x  -- note\n", "x"},
        // The negation of a primary follows its operand.
        {"!a", "a, !"},
        {"!a && b", "a, !, b, &&"},
        {"!(a || b)", "a, b, ||, !"},
        {"c + !High(&x)", "c, x, HI, !, +"},
    };
    for (auto& [text, expect] : cases) {
        SCOPED_TRACE(text);
        Logged r = run(text);
        ASSERT_TRUE(r.result) << r.log;
        EXPECT_EQ(join(*r.result), expect);
        // A successful translation prints nothing at Info level.
        EXPECT_EQ(r.log, "");
    }
}

// The three item kinds compare as distinct values: "len" is an identifier, 16 a number, and "HI",
// "*" and "-" are operators.
TEST(Expression, ItemKinds) {
    Logged r = run("len - 0x10 * High(&x)");
    ASSERT_TRUE(r.result);
    EXPECT_EQ(*r.result, (std::vector<ExprItem>{ExprItem::make_identifier("len"), ExprItem::make_number(16),
                                                ExprItem::make_identifier("x"), ExprItem::make_operator("HI"),
                                                ExprItem::make_operator("*"), ExprItem::make_operator("-")}));
    // A negative number keeps its sign in the display form, and the debug form wraps the list in
    // brackets.
    EXPECT_EQ(to_string(ExprItem::make_number(-16)), "-16");
    EXPECT_EQ(tessar_log::debug_text(*r.result), "[len, 16, x, HI, *, -]");
}

TEST(Expression, UnsupportedTexts) {
    // Leftover text after the expression is refused, not ignored.
    for (const char* text : {"", "a b", "a + ", "?", "!!a", "a ; b"}) {
        SCOPED_TRACE(text);
        Logged r = run(text);
        ASSERT_FALSE(r.result);
        // The error holds the whole input text, and the warning line starts with that same text.
        EXPECT_EQ(r.result.error(), Error::UnsupportExpression(text));
        EXPECT_EQ(r.log.rfind("\x1b[1;33m[WARN]\x1b[0m Unsupport expression: " + std::string(text) + ". Result: ", 0),
                  0u)
            << r.log;
        EXPECT_NE(r.log.find("(expression.cpp:106)\n"), std::string::npos);
    }
    Logged r = run("a b");
    // For "a b" the log names where unread text begins: index 2 is the b after the blank.
    EXPECT_NE(r.log.find("NotEndOfInput {\n    idx: 2,\n}"), std::string::npos) << r.log;
}

TEST(Expression, SameValIsAPrecParserError) {
    // SameVal is refused by the precedence parser as an unexpected rule and logged at error level,
    // unlike the unsupported texts above.
    Logged r = run("SameVal(a, &b)");
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error(), Error::PrecParserError("UnexpectRule"));
    EXPECT_EQ(r.log.rfind("\x1b[1;31m[ERROR]\x1b[0m Unexpected rule in expression: Token {", 0), 0u) << r.log;
    EXPECT_NE(r.log.find("(expression.cpp:168)\n"), std::string::npos);
}

TEST(Expression, BitNumIsAnUnexpectedRule) {
    // BitNum fails with UnexpectedRule and logs the token it found.
    Logged r = run("BitNum(&x)");
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error(), Error::UnexpectedRule());
    EXPECT_EQ(r.log.rfind("\x1b[1;31m[ERROR]\x1b[0m Found token: Token {", 0), 0u) << r.log;
    EXPECT_NE(r.log.find("(expression.cpp:62)\n"), std::string::npos);
    EXPECT_NE(r.log.find("expression.cpp:63] UnexpectedRule"), std::string::npos) << r.log;
}

TEST(Expression, UnreadableConstantIsParseInt) {
    // "+0x10" cannot be read as a constant. 170141183460469231731687303715884105728 is 2^127, one
    // past the largest i128. Both fail as ParseInt without logging anything.
    for (const char* text : {"+0x10", "a + 170141183460469231731687303715884105728"}) {
        Logged r = run(text);
        ASSERT_FALSE(r.result);
        EXPECT_EQ(r.result.error().kind(), Error::Kind::ParseInt);
        EXPECT_EQ(r.log, "");
    }
}

// Long operator chains do not deepen the call stack.
TEST(Expression, LongChains) {
    for (const char* op : {" = ", " - "}) {
        std::string text = "a0";
        // 9999 operators join 10000 names, so the postfix list holds 10000 + 9999 = 19999 items,
        // whether the chain groups to the right (=) or to the left (-).
        for (int i = 1; i < 10000; ++i) text += op + std::string("a") + std::to_string(i);
        Logged r = run(text);
        ASSERT_TRUE(r.result);
        EXPECT_EQ(r.result->size(), 19999u);
    }
}

TEST(Expression, AppendStatement) {
    std::vector<ExprItem> list;
    // Each statement is moved out of its own list: afterwards a is empty, and list holds both
    // statements, each followed by ";".
    auto a = expression::to_postfix("a = 1");
    auto b = expression::to_postfix("b = 2");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    expression::append_statement(list, *a);
    expression::append_statement(list, *b);
    EXPECT_TRUE(a->empty());
    EXPECT_EQ(join(list), "a, 1, =, ;, b, 2, =, ;");
}

}  // namespace
}  // namespace tessar

namespace tessar {
namespace {

// Deep nesting ends in a refused text, not in a stack overflow.
TEST(Expression, DeepNesting) {
    // Fifty levels translate to the bare name; five thousand must fail as UnsupportExpression
    // instead of crashing.
    for (int depth : {50, 5000}) {
        std::string text = std::string(depth, '(') + "a" + std::string(depth, ')');
        auto r = expression::to_postfix(text);
        if (depth == 50) {
            ASSERT_TRUE(r);
            EXPECT_EQ(join(*r), "a");
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind(), Error::Kind::UnsupportExpression);
        }
    }
}

// Random token soup: every text either translates or fails with an error.
TEST(Expression, RandomTexts) {
    const char* pieces[] = {"a", "b1", "0x1f", "-3", "(", ")", "!", "+", "-", "*", "/", "%", "==", "!=", "<<", ">>",
                            "<", ">", "<=", ">=", "&&", "||", "&", "|", "=", "High(&", "Low(&", "BitSpare(&",
                            "BitNum(&", "SameVal(", ",", ".v", "(unsigned Long)", " ", "--", "/*", "*/", ";"};
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed makes the 1000 texts the same on every
    // run; each call yields a 15-bit value.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    // Raising the level to Fatal keeps the warnings of the many refused texts out of the output.
    tessar_log::set_level(tessar_log::Level::Fatal);
    int translated = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        // Each text joins 1 to 12 pieces, picked with repeats allowed.
        for (unsigned n = next() % 12 + 1; n > 0; --n) text += pieces[next() % std::size(pieces)];
        auto r = expression::to_postfix(text);
        translated += r.ok();
    }
    // The test needs every call to return, either with items or with an error, and at least one
    // text to translate.
    EXPECT_GT(translated, 0);
}

}  // namespace
}  // namespace tessar
