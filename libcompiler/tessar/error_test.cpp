/*
 * Checks Error's numbering, debug text, logging and Result wrapping. The log tests capture
 * standard output and cut each line down to its body with body() before comparing. Newline counts
 * check how many lines each raise writes.
 */
#include "tessar/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"

namespace {

using tessar::Error;

TEST(ErrorType, KindsAreNumberedInOrder) {
    // A kind's value is its position in TESSAR_ERROR_KINDS counted from 0, so InvalidTag, the last
    // of 60, is 59.
    EXPECT_EQ(static_cast<int>(Error::Kind::ParseCommentNotFound), 0);
    EXPECT_EQ(static_cast<int>(Error::Kind::ParseInt), 2);
    EXPECT_EQ(static_cast<int>(Error::Kind::SyntaxAsn1FileParse), 12);
    EXPECT_EQ(static_cast<int>(Error::Kind::UnexpectedGrammarNode), 44);
    EXPECT_EQ(static_cast<int>(Error::Kind::InvalidTag), 59);
    EXPECT_EQ(Error::kind_name(Error::Kind::InvalidTag), "InvalidTag");
}

TEST(ErrorType, DebugText) {
    // Covers every payload layout, with quotes and line breaks escaped while UTF-8 bytes pass
    // through unchanged.
    const std::pair<Error, std::string> cases[] = {
        {Error::EncodeMethodNotSet(), "EncodeMethodNotSet"},
        {Error::RepeatRootController(), "RepeatRootController"},
        {Error::SyntaxTypeNotFound("T"), "SyntaxTypeNotFound(\"T\")"},
        {Error::FileNotOpened("a.asn", "No such file"), "FileNotOpened(\"a.asn\", \"No such file\")"},
        {Error::NotImplemented("later"), "NotImplemented(\"later\")"},
        {Error::ParseInt(tessar::IntErrorKind::InvalidDigit),
         "ParseInt(ParseIntError { kind: InvalidDigit })"},
        {Error::UnexpectedGrammarNode("src/parser.cpp", 62),
         "UnexpectedGrammarNode(\"src/parser.cpp\", 62)"},
        {Error::Impossible("say \"hi\"\nnext"), "Impossible(\"say \\\"hi\\\"\\nnext\")"},
        {Error::SyntaxValueNotFound("gr\xc3\xbc\xc3\x9f"), "SyntaxValueNotFound(\"gr\xc3\xbc\xc3\x9f\")"},
    };
    for (const auto& [e, want] : cases) {
        EXPECT_EQ(tessar::debug_text(e), want);
    }
    std::ostringstream os;
    os << Error::InvalidLimitName("L");
    EXPECT_EQ(os.str(), "InvalidLimitName(\"L\")");
    EXPECT_EQ(tessar_log::debug_pretty(Error::SyntaxMemberNotFound("A", "b")),
              "SyntaxMemberNotFound(\n    \"A\",\n    \"b\",\n)");
}

// The body of a logged line: between the tag and the trailing "(file:line)".
std::string body(const std::string& line) {
    // The tag includes terminal colour escapes, so it is matched byte for byte at the start of the
    // line.
    const std::string tag = "\x1b[1;31m[ERROR]\x1b[0m ";
    EXPECT_EQ(line.rfind(tag, 0), 0u) << line;
    // Searching from the end finds the location suffix TESSAR_LOG appends, so a " (" inside the
    // error text does not cut the body short.
    auto open = line.rfind(" (");
    return line.substr(tag.size(), open - tag.size());
}

TEST(ErrorType, RaiseLogsOnceAndReturnsTheSameValue) {
    tessar_log::set_level(tessar_log::Level::Info);
    testing::internal::CaptureStdout();
    Error e = tessar::error::log_error_at(Error::SyntaxTypeNotFound("T"), "dir/raiser.cpp", 41);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(e, Error::SyntaxTypeNotFound("T"));
    // One line is logged, and the returned error equals the one passed in.
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(body(out), "[dir/raiser.cpp:41] SyntaxTypeNotFound(\"T\")");
    EXPECT_NE(out.find("(error.cpp:"), std::string::npos);

    testing::internal::CaptureStdout();
    Error again = tessar::error::log_error(std::move(e));
    out = testing::internal::GetCapturedStdout();
    // log_error leaves out the bracketed location and logs only the debug text.
    EXPECT_EQ(body(out), "SyntaxTypeNotFound(\"T\")");
    EXPECT_EQ(again.text(), "T");

    // A text with a line break stays on one physical line.
    testing::internal::CaptureStdout();
    (void)TESSAR_RAISE(Error::Impossible("a\nb"));
    out = testing::internal::GetCapturedStdout();
    // The line break in the text is escaped by the debug text, so the raise stays one line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_NE(out.find("error_test.cpp:"), std::string::npos);
    EXPECT_NE(out.find("Impossible(\"a\\nb\")"), std::string::npos);
}

// A raise names its source by the path inside the checkout, whatever folder
// the build ran in (no absolute path, no "../" from the build folder).
TEST(ErrorType, RaiseNamesTheSourceByItsPathInTheCheckout) {
    tessar_log::set_level(tessar_log::Level::Info);
    testing::internal::CaptureStdout();
    // The raise sits on the next line. The check needs __FILE__ to expand to the path inside the
    // checkout.
    const int line = __LINE__ + 1;
    (void)TESSAR_RAISE(Error::EncodeMethodNotSet());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(body(out), "[libcompiler/tessar/error_test.cpp:" + std::to_string(line) + "] EncodeMethodNotSet");
}

TEST(ErrorType, ResultHoldsValueOrError) {
    tessar::Result<int> ok = 3;
    tessar::Result<int> bad = tessar::Err(Error::CNullPtr());
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), Error::Kind::CNullPtr);
    // A default-constructed Result<void> holds success, which the `return {};` of the controller
    // readers depends on.
    tessar::Result<void> done;
    EXPECT_TRUE(done);
}

}  // namespace
