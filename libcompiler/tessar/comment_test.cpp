#include "tessar/comment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessar {
namespace {

struct LineCase {
    const char* line;
    std::optional<std::string> text;  // none: no comment
    std::size_t text_start;
    bool whole_line;
};

TEST(CommentParseLine, Cases) {
    const LineCase cases[] = {
        {"--ROOT: M.T", "ROOT: M.T", 2, true},
        {"x INTEGER -- ROOT: M.T", "ROOT: M.T", 12, false},
        // Offsets are bytes: "é" is two, and the text begins right after "--".
        {"\xC3\xA9t\xC3\xA9 -- note", "note", 8, false},
        {"a ::= INTEGER -", std::nullopt, 0, false},
        {"/* block */", std::nullopt, 0, false},
        {"-- /* ROOT: M.T */", "ROOT: M.T", 2, true},
        {"-- ", "", 2, true},
        {"--", std::nullopt, 0, false},
        {"", std::nullopt, 0, false},
        // Fewer than three characters, counted as characters, not bytes.
        {"\xC3\xA9-", std::nullopt, 0, false},
        {"a--", "", 3, false},
        // Only the outer TAB, CR, LF, blank, "*" and "/" go; inner ones stay.
        {"--\t* a * b /\r", "a * b", 2, true},
        // A second "--" does not end the comment; quotes are not special.
        {"x \"--\" y -- z --", "\" y -- z --", 5, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = comment::parse_line(c.line);
        if (!c.text) {
            ASSERT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, *c.text);
        EXPECT_EQ(r->line_start, 0u);
        EXPECT_EQ(r->text_start, c.text_start);
        EXPECT_EQ(r->whole_line, c.whole_line);
    }
}

TEST(CommentParseLine, MissingCommentIsParseCommentNotFound) {
    auto r = comment::parse_line("x ::= INTEGER");
    ASSERT_FALSE(r);
    EXPECT_EQ(debug_text(r.error()), "ParseCommentNotFound");
}

TEST(CommentCollect, OffsetsAreIntoTheSource) {
    const std::string src = "M DEFINITIONS ::= BEGIN -- head\r\n"
                            "\n"
                            "-- whole line\n"
                            "T ::= INTEGER\n"
                            "END -- tail\n";
    auto all = comment::collect(src);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (Comment{"head", 0, 26, false}));
    EXPECT_EQ(all[1], (Comment{"whole line", 34, 36, true}));
    EXPECT_EQ(all[2], (Comment{"tail", 62, 68, false}));
    for (const Comment& c : all) EXPECT_EQ(src.compare(c.text_start - 2, 2, "--"), 0);
}

// The text after the last line feed is examined like every other line.
TEST(CommentCollect, LastLineWithoutLineBreakIsCollected) {
    auto all = comment::collect("T ::= INTEGER\n-- ROOT: M.T");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (Comment{"ROOT: M.T", 14, 16, true}));

    auto only = comment::collect("--LIMIT(T): n(3)");
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].text, "LIMIT(T): n(3)");

    EXPECT_TRUE(comment::collect("").empty());
    EXPECT_TRUE(comment::collect("\n\n").empty());
}

TEST(CodecComments, DebugText) {
    EXPECT_EQ(tessar_log::debug_text(CodecComments{}), "CodecComments { position: None, text: None }");
    EXPECT_EQ(tessar_log::debug_text(CodecComments{3, "a \"b\""}),
              "CodecComments { position: Some(3), text: Some(\"a \\\"b\\\"\") }");
}

}  // namespace
}  // namespace tessar
