/*
 * Tests the parse entry and the child walkers: prefix matching and the result's shape, how atomic
 * and non-atomic start rules treat leading blanks, row and column counting, the error place stored
 * in a failed parse's track, the log output of an exhausted sequence, a nesting bound, and a sweep
 * over the real modules of the corpus.
 */
#include "tessar/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "test_env.h"

namespace tessar {
namespace {

// Splits captured output at line feeds; getline yields no empty piece after a trailing newline, so
// one terminated line gives one element.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Parse, PrefixMatchAndResultShape) {
    // ValueName matches only abc; the rest of the text stays unparsed, and the span covers bytes 0
    // to 3.
    auto r = parser::parse(Rule::ValueName, "abc def");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->parsed.size(), 1u);
    EXPECT_EQ(r->input, "abc def");
    EXPECT_EQ(r->span, (peg::Span{0, 3}));
    EXPECT_EQ(r->parsed[0].as_str(), "abc");
    EXPECT_EQ(r->parsed[0].name, "ValueName");
    EXPECT_EQ(*r->parsed[0].rule, rule::index(Rule::ValueName));
}

TEST(Parse, AtomicStartRuleSkipsNothing) {
    // An atomic start rule does not skip the leading blank, so nothing matches.
    auto r = parser::parse(Rule::ValueName, " abc");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), peg::PegError::Kind::ParseFailed);
}

TEST(Parse, NonAtomicStartRuleSkipsBlanksAndComments) {
    // A non-atomic rule skips the blanks and the -- comment up to its line end, so the token text
    // starts at INTEGER.
    auto r = parser::parse(Rule::Type, "  -- note\n INTEGER");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->parsed[0].as_str(), "INTEGER");
}

TEST(Parse, AsnFileMustReachTheEnd) {
    const std::string module = "M DEFINITIONS ::= BEGIN T ::= INTEGER END";
    // Trailing comments and blanks are skipped before the end is required; the extra word x leaves
    // the end unreached.
    EXPECT_TRUE(parser::parse(Rule::AsnFile, module + "\n-- trailing\n /* c */ "));
    EXPECT_FALSE(parser::parse(Rule::AsnFile, module + " x"));
}

TEST(Parse, NeverIsAnInvalidRuleWithoutTrack) {
    auto r = parser::parse(Rule::Never, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), peg::PegError::Kind::InvalidRule);
    EXPECT_EQ(r.error().id(), 242u);
    EXPECT_EQ(r.error().track(), nullptr);
}

TEST(Parse, RowAndColumn) {
    struct Case {
        const char* text;
        std::size_t pos;
        std::uint32_t row;
        std::size_t col;
    };
    // Each case traces row_col; for example, in "abc\n\tx" offset 5 passes the line feed (row 2)
    // and then one TAB (column 1).
    const Case cases[] = {
        {"", 0, 1, 0},
        {"abc\n\tx", 5, 2, 1},      // after a line feed and a TAB
        {"ab\rcd", 3, 1, 3},        // CR counts
        {"a b\tc", 5, 1, 5},        // so do blanks and TABs
        {"\xC3\xA9\xC3\xA9x", 4, 1, 2},  // a multi-byte character counts once
        {"a\nb\n\nc", 6, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parser::row_col(c.text, c.pos), std::make_pair(c.row, c.col));
    }
}

// The track of a failed parse carries the position of the furthest tracked
// progress: here the start of the value that no rule takes.
TEST(Parse, FailedParseCarriesRowAndColumn) {
    const std::string text = "M DEFINITIONS ::= BEGIN\nT ::= INTEGER\nU ::= ???\nEND\n";
    auto r = parser::parse(Rule::AsnFile, text);
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().kind(), peg::PegError::Kind::ParseFailed);
    const peg::Track* track = r.error().track();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->furthest_pos(), text.find("???"));
    EXPECT_EQ(track->row, 3u);
    EXPECT_EQ(track->col, 6u);
    // The place also reaches the error's debug text in the quoted row/col form.
    EXPECT_NE(tessar_log::debug_pretty(r.error()).find("\"row[3], col[6]\""), std::string::npos);
}

// The position shown is the first character the grammar cannot take, past the
// blanks and comments after the last thing it took; `^` marks it in each row.
TEST(Parse, ErrorPositionNamesTheFirstCharacterNotTaken) {
    // Each ^ marks the expected place and is removed before parsing; the last case shows an open
    // comment stopping the skip at its start.
    const char* const cases[] = {
        "M DEFINITIONS ::= BEGIN\nU ::= ^???\nEND\n",
        "M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..\n^END\n",
        "M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER -- note\n  ^+ }\nEND\n",
        "M DEFINITIONS ::= BEGIN\nS EXT ::= { { ID 1 EXTENSION OCTET STRING (CONTAINING Inner ^} }\nEND\n",
        "M DEFINITIONS ::= BEGIN\nS EXT ::= { { ID 1 TYPE INTEGER (0..^) } }\nEND\n",
        "M DEFINITIONS ::= BEGIN\nT ::= INTEGER\n^/* open comment\nEND\n",
    };
    for (const char* marked : cases) {
        SCOPED_TRACE(marked);
        std::string text = marked;
        const std::size_t at = text.find('^');
        text.erase(at, 1);
        auto r = parser::parse(Rule::AsnFile, text);
        ASSERT_FALSE(r);
        const peg::Track* track = r.error().track();
        ASSERT_NE(track, nullptr);
        // The column is the byte distance from the character after the preceding line feed; these
        // rows are ASCII, so bytes equal characters.
        const std::size_t line_start = text.rfind('\n', at - 1) + 1;
        const std::uint32_t row = 1 + static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + at, '\n'));
        EXPECT_EQ(track->row, row);
        EXPECT_EQ(track->col, at - line_start);
    }
}

TEST(Parse, SameTextTwiceGivesEqualTrees) {
    const std::string text = "M DEFINITIONS ::= BEGIN T ::= SEQUENCE { a INTEGER (0..7), b BOOLEAN } END";
    auto a = parser::parse(Rule::AsnFile, text);
    auto b = parser::parse(Rule::AsnFile, text);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Parsing is repeatable: the same input gives token sequences that compare equal.
    EXPECT_EQ(*a, *b);
}

TEST(NextNode, TakesChildrenInOrder) {
    auto r = parser::parse(Rule::TypeAssignment, "T ::= INTEGER");
    ASSERT_TRUE(r);
    auto top = parser::next_node(*r);
    ASSERT_TRUE(top);
    // parse returns only the start token; into_inner gives its children, here the name and then
    // the type.
    peg::Tokens children = std::move(*top).into_inner();
    auto name = parser::next_node(children);
    auto type = parser::next_node(children);
    ASSERT_TRUE(name);
    ASSERT_TRUE(type);
    EXPECT_EQ(name->as_str(), "T");
    EXPECT_EQ(type->as_str(), "INTEGER");
}

TEST(NextNode, ExhaustedSequenceFailsWithTwoErrorLines) {
    // The level is set to Info so that the error lines are written and can be captured.
    tessar_log::set_level(tessar_log::Level::Info);
    auto r = parser::parse(Rule::ValueName, "abc");
    ASSERT_TRUE(r);
    // A ValueName token has no children, so the first next_node call already finds the sequence
    // empty.
    peg::Tokens children = std::move(r->parsed[0]).into_inner();

    testing::internal::CaptureStdout();
    auto missing = parser::next_node(children);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), Error::Kind::UnexpectedGrammarNode);
    EXPECT_EQ(missing.error().line(), 62u);
    EXPECT_NE(missing.error().text().find("parser.cpp"), std::string::npos);

    const std::string tokens_text = tessar_log::debug_pretty(children);
    const std::string error_text = debug_text(missing.error());
    const std::string expected = tessar_log::format_line("parser.cpp", 61, tessar_log::Level::Error, tokens_text);
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    const std::vector<std::string> lines = lines_of(out.substr(expected.size()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[" + missing.error().text() + ":62] " + error_text), std::string::npos);
    EXPECT_NE(tokens_text.find("parsed: []"), std::string::npos);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(parser::try_next_node(children));
    // try_next_node writes the identical output before returning nullopt.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), out);
}

// Nesting beyond the engine's bound ends in a failed parse, not a crash.
TEST(Parse, DeeplyNestedTypesFailCleanly) {
    // Depth 20 parses, while depth 20000 exceeds the engine's bound and must come back as
    // ParseFailed.
    for (int depth : {20, 20000}) {
        std::string text = "M DEFINITIONS ::= BEGIN T ::= ";
        for (int i = 0; i < depth; ++i) text += "SEQUENCE { a ";
        text += "INTEGER";
        for (int i = 0; i < depth; ++i) text += " }";
        text += " END";
        auto r = parser::parse(Rule::AsnFile, text);
        EXPECT_EQ(r.ok(), depth == 20);
        if (!r) { EXPECT_EQ(r.error().kind(), peg::PegError::Kind::ParseFailed); }
    }
}

// Every real module of the corpus parses from the top rule.
TEST(Parse, CorpusFilesParse) {
    namespace fs = std::filesystem;
    TESSAR_NEED_CORPUS_DIR();
    const fs::path dir = tessar_test::corpus_dir();
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".asn") continue;
        ++files;
        // The file is read in binary mode, so its bytes reach the parser unchanged, line endings
        // included.
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        auto r = parser::parse(Rule::AsnFile, text);
        EXPECT_TRUE(r) << e.path() << ": " << (r ? "" : tessar_log::debug_pretty(r.error()));
    }
    // Keeps a directory with no .asn files from passing without testing anything.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tessar
