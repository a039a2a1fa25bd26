/*
 * Tests controller::parse on hand-made comment lists. comments() wraps plain texts as Comment
 * values, and run() captures what parse logs to standard output next to its result. Each test can
 * therefore check both the settings read and the exact log lines, and most expect an empty log.
 */
#include "tessar/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessar-log/log.h"

namespace tessar {
namespace {

std::vector<Comment> comments(std::initializer_list<const char*> texts) {
    std::vector<Comment> out;
    // parse reads only the text of a Comment, so the other three fields take fixed values here.
    for (const char* t : texts) out.push_back({t, 0, 0, true});
    return out;
}

// Runs controller::parse and captures the log lines it writes.
struct Logged {
    Result<ControllerResult> result;
    std::string log;
};

Logged run(const std::vector<Comment>& cs) {
    // Both the Warn and Error lines the tests count get through at Info level.
    tessar_log::set_level(tessar_log::Level::Info);
    testing::internal::CaptureStdout();
    Result<ControllerResult> r = controller::parse(cs);
    return {std::move(r), testing::internal::GetCapturedStdout()};
}

TEST(Controller, ReadsTheThreeWords) {
    // Covers hex values with a sign, spaced punctuation and a trailing "--" remark. Repeated
    // LIMITs for one type are all kept in order, with 0x10 read as 16 and -0x10 as -16.
    Logged r = run(comments({"ROOT: M.T", "PERALIGN: EXTALIGN", "LIMIT(T): maxLen(0x10)",
                          "LIMIT ( T2 ) : max_len ( -0x10 ) -- note", "LIMIT(T): maxLen(7)"}));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.log, "");
    EXPECT_EQ(r.result->root, "T");
    EXPECT_EQ(r.result->per_align, PerAlign::ExtAlign);
    EXPECT_EQ(r.result->limits, (std::vector<LimitControl>{{"T", "maxLen", 16},
                                                          {"T2", "max_len", -16},
                                                          {"T", "maxLen", 7}}));
    EXPECT_EQ(tessar_log::debug_text(r.result->limits[1]),
              "LimitControl { type_name: \"T2\", var_name: \"max_len\", value: -16 }");
}

TEST(Controller, OtherTextsAreSkippedSilently) {
    // Each text misses the grammar in a different way: wrong case, extra words, a missing colon or
    // type name, or an unknown attribute. None of them yields a log line or a setting.
    Logged r = run(comments({"", "just a remark", "ROOT: M.T extra", "root: M.T", "PERALIGN: ALIGNED",
                          "LIMIT(T): n(1) x", "ROOT: M", "PERALIGN NOALIGN"}));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.log, "");
    EXPECT_FALSE(r.result->root);
    EXPECT_FALSE(r.result->per_align);
    EXPECT_TRUE(r.result->limits.empty());
}

TEST(Controller, ARemarkAfterTheWordIsAComment) {
    Logged r = run(comments({"ROOT: M.T -- the root type", "PERALIGN: /* mode */ NOALIGN"}));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->root, "T");
    EXPECT_EQ(r.result->per_align, PerAlign::NoAlign);
}

TEST(Controller, LaterPerAlignOverrides) {
    Logged r = run(comments({"PERALIGN: NOALIGN", "PERALIGN: ALIGN"}));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->per_align, PerAlign::Align);
}

TEST(Controller, SecondRootFailsEvenForTheSameType) {
    // The LIMIT between the two ROOTs does not reset the check. The two log lines are read_root's
    // message and log_error_at's raise.
    Logged r = run(comments({"ROOT: A.X", "LIMIT(T): n(1)", "ROOT: A.X"}));
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error().kind(), Error::Kind::RepeatRootController);
    const std::string first = "Repeat ROOT controller: Some(\"X\") <=> \"X\" (controller.cpp:";
    EXPECT_NE(r.log.find(first), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("] RepeatRootController (error.cpp:"), std::string::npos) << r.log;
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), '\n'), 2);
}

TEST(Controller, UnreadableLimitCostsOnlyItsEntry) {
    // The first value fails on its leading plus sign (InvalidDigit). The second is 2^127, one past
    // the largest i128, and fails with PosOverflow. Only m(3) survives, with one WARN line for
    // each of the others.
    Logged r = run(comments({"LIMIT(T): n(+0x10)", "LIMIT(T): n(170141183460469231731687303715884105728)",
                          "LIMIT(T): m(3)"}));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->limits, (std::vector<LimitControl>{{"T", "m", 3}}));
    EXPECT_NE(r.log.find("Failed to parse limit value: ParseIntError { kind: InvalidDigit }. Ignore this config"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("Failed to parse limit value: ParseIntError { kind: PosOverflow }. Ignore this config"),
              std::string::npos)
        << r.log;
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), '\n'), 2);
    EXPECT_NE(r.log.find("[WARN]"), std::string::npos);
}

// A control word on a last line without a line break is read like any other.
TEST(Controller, WordOnTheLastLineIsNotLost) {
    // The control word sits in a trailing "--" comment with no final line break, and
    // comment::collect must still yield it.
    const char* source = "M DEFINITIONS ::= BEGIN\nT ::= INTEGER\nEND\n-- ROOT: M.T";
    Logged r = run(comment::collect(source));
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->root, "T");
}

}  // namespace
}  // namespace tessar
