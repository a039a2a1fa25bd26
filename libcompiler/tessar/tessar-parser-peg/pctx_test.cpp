#include "tessar/tessar-parser-peg/pctx.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessar::peg::CommentSkip;
using tessar::peg::ParseContext;

TEST(ParseContextSkip, WhiteSpaceCharacters) {
    const char* spaces[] = {"\t", "\n", "\v", "\f", "\r", " ", "\xc2\x85", "\xc2\xa0",
                            "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x8a", "\xe2\x80\xa8",
                            "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};
    for (const char* sp : spaces) {
        std::string text = std::string(sp) + sp + "x";
        ParseContext c{text, 0, true};
        c.skip_whitespace();
        EXPECT_EQ(c.position, text.size() - 1) << "bytes of " << text;
    }
    const char* others[] = {"x", "\xe2\x80\x8b" /* U+200B */, "\xc2\xa1", "\xe3\x80\x81", "\xe2\x80"};
    for (const char* o : others) {
        std::string text = o;
        ParseContext c{text, 0, true};
        c.skip_whitespace();
        EXPECT_EQ(c.position, 0u) << text;
    }
    // Not on a character boundary: nothing happens.
    std::string text = "\xc3\xa9  ";
    ParseContext c{text, 1, true};
    c.skip_whitespace();
    EXPECT_EQ(c.position, 1u);
}

TEST(ParseContextSkip, Comments) {
    struct Case {
        std::string text;
        std::size_t from;
        CommentSkip outcome;
        std::size_t to;
    };
    const Case cases[] = {
        {"-- c\nx", 0, CommentSkip::Skipped, 5},        // takes the line break
        {"-- c\r\nx", 0, CommentSkip::Skipped, 6},      // and a CR before it
        {"-- c -- x\n", 0, CommentSkip::Skipped, 7},    // closed on its line
        {"-- c -- x", 0, CommentSkip::Skipped, 7},      // last line, no line break
        {"-- c", 0, CommentSkip::Skipped, 4},           // to the end of the text
        {"-- c\n-- d --", 0, CommentSkip::Skipped, 5},  // a "--" on a later line does not close
        {"----x", 0, CommentSkip::Skipped, 4},          // empty comment
        {"---x\ny", 0, CommentSkip::Skipped, 5},        // comment starting with "-"
        {"--\n", 0, CommentSkip::Skipped, 3},
        {"/* a */x", 0, CommentSkip::Skipped, 7},
        {"/* a /* b */ c */", 0, CommentSkip::Skipped, 12},  // no nesting
        {"/**/", 0, CommentSkip::Skipped, 4},
        {"/*/", 0, CommentSkip::Broken, 0},
        {"x /* open", 2, CommentSkip::Broken, 2},
        {"-", 0, CommentSkip::NoComment, 0},
        {"/", 0, CommentSkip::NoComment, 0},
        {"- -", 0, CommentSkip::NoComment, 0},
        {"x", 0, CommentSkip::NoComment, 0},
        {"", 0, CommentSkip::NoComment, 0},
    };
    for (const Case& k : cases) {
        ParseContext c{k.text, k.from, true};
        EXPECT_EQ(c.skip_comment(), k.outcome) << k.text;
        EXPECT_EQ(c.position, k.to) << k.text;
    }
}

TEST(ParseContextSkip, SkipAllStopsAtBrokenComment) {
    std::string text = " -- a\n /* b */ \t/* open";
    ParseContext c{text, 0, true};
    EXPECT_FALSE(c.skip_all());
    EXPECT_EQ(c.position, text.find("/* open"));

    std::string fine = " -- a\n /* b */ \tx";
    ParseContext d{fine, 0, true};
    EXPECT_TRUE(d.skip_all());
    EXPECT_EQ(d.position, fine.size() - 1);
}

TEST(ParseContextQuoted, Scan) {
    struct Case {
        std::string text;
        std::size_t from;
        char quote;
        bool ok;
        std::size_t to;
    };
    const Case cases[] = {
        {"\"ab\"x", 0, '"', true, 4},
        {"\"a\nb\"", 0, '"', true, 5},               // line breaks inside
        {"\"\xc3\xa9\"", 0, '"', true, 4},           // multi-byte content
        {"'0101'B", 0, '\'', true, 6},
        {"\"open", 0, '"', false, 0},                // no closing quote
        {"x\"a\"", 0, '"', false, 0},                // no opening quote
        {"'a\"", 0, '"', false, 0},
        {"\xc3\xa9\"", 1, '"', false, 1},            // not a character boundary
        {"\"", 1, '"', false, 1},                    // at the end
    };
    for (const Case& k : cases) {
        ParseContext c{k.text, k.from, true};
        EXPECT_EQ(c.scan_quoted(k.quote), k.ok) << k.text;
        EXPECT_EQ(c.position, k.to) << k.text;
    }
}

}  // namespace
