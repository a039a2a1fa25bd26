/*
 * Tests the process-wide logger by capturing standard output around single calls: which levels
 * pass each threshold, the exact layout of a shown line, the rank table, and the file name the
 * macro records. The threshold is shared process state and is never reset between tests. The first
 * test therefore relies on running before any call to set_level. Every later test sets the
 * threshold itself before it checks output.
 */
#include "tessar-log/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessar_log::Level;

const std::string kDebug = "\x1b[0;34m[DEBUG]\x1b[0m";
const std::string kWarn = "\x1b[1;33m[WARN]\x1b[0m";
const std::string kInfo = "\x1b[1;32m[INFO]\x1b[0m";
const std::string kError = "\x1b[1;31m[ERROR]\x1b[0m";
const std::string kFatal = "\x1b[1;31m[FATAL]\x1b[0m";

// Runs one log call with stdout captured and returns exactly what was written, so an empty string
// means the message was dropped. The defaults explain the " (a.cpp:7)" suffix in the expected
// lines: only the last path component of "src/a.cpp" is printed.
std::string captured(Level level, std::string_view message, std::string_view file = "src/a.cpp",
                     std::uint32_t line = 7) {
    testing::internal::CaptureStdout();
    tessar_log::log(file, line, level, message);
    return testing::internal::GetCapturedStdout();
}

// Must run before any other test of this binary sets the threshold.
TEST(Log, BeforeSetLevelOnlyFatalIsShown) {
    EXPECT_EQ(captured(Level::Error, "e"), "");
    EXPECT_EQ(captured(Level::Fatal, "f"), kFatal + " f (a.cpp:7)\n");
}

TEST(Log, ThresholdByRank) {
    struct Case {
        Level threshold;
        bool shown[5];  // Debug, Warn, Info, Error, Fatal
    };
    // The rows follow the ranks checked in TagsAndRanks, not the enum values. With threshold Warn
    // (rank 2), Warn, Error and Fatal (ranks 2, 1, 0) are shown, while Info (rank 3) and Debug
    // (rank 4) are dropped, even though Info's enum value is higher than Warn's.
    const Case cases[] = {
        {Level::Info, {false, true, true, true, true}},
        {Level::Warn, {false, true, false, true, true}},
        {Level::Error, {false, false, false, true, true}},
        {Level::Fatal, {false, false, false, false, true}},
        {Level::Debug, {true, true, true, true, true}},
    };
    const std::string tags[] = {kDebug, kWarn, kInfo, kError, kFatal};
    for (const Case& c : cases) {
        tessar_log::set_level(c.threshold);
        for (int l = 0; l < 5; ++l) {
            // The loop index doubles as the enum value, so both `shown` and `tags` must stay in
            // Debug, Warn, Info, Error, Fatal order.
            std::string out = captured(static_cast<Level>(l), "msg");
            std::string want = c.shown[l] ? tags[l] + " msg (a.cpp:7)\n" : "";
            EXPECT_EQ(out, want) << "threshold " << static_cast<int>(c.threshold) << " level " << l;
        }
    }
}

TEST(Log, LineForm) {
    tessar_log::set_level(Level::Info);
    struct Case {
        std::string_view file;
        std::uint32_t line;
        std::string_view message;
        std::string want;
    };
    // The cases cover an absolute path and a bare name, the largest uint32 line, and an empty
    // message (which leaves two spaces after the tag). They also cover a message with a newline or
    // escape bytes, which is printed unchanged.
    const Case cases[] = {
        {"/abs/dir/compiler.cpp", 123, "M", kInfo + " M (compiler.cpp:123)\n"},
        {"plain.cpp", 1, "x", kInfo + " x (plain.cpp:1)\n"},
        {"rel/dir/f.cpp", 4294967295u, "", kInfo + "  (f.cpp:4294967295)\n"},
        {"f.cpp", 9, "one\ntwo", kInfo + " one\ntwo (f.cpp:9)\n"},
        {"f.cpp", 9, "\x1b[1mraw\x1b[0m", kInfo + " \x1b[1mraw\x1b[0m (f.cpp:9)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captured(Level::Info, c.message, c.file, c.line), c.want);
    }
}

TEST(Log, TagsAndRanks) {
    const std::pair<Level, std::uint32_t> ranks[] = {
        {Level::Debug, 4}, {Level::Warn, 2}, {Level::Info, 3}, {Level::Error, 1}, {Level::Fatal, 0}};
    for (auto [level, rank] : ranks) {
        EXPECT_EQ(tessar_log::rank(level), rank);
    }
    std::string s;
    tessar_log::level_tag(s, Level::Warn);
    EXPECT_EQ(s, kWarn);
    // These are byte lengths of the strings as written, with each \x1b escape counting as a single
    // byte.
    EXPECT_EQ(kDebug.size(), 18u);
    EXPECT_EQ(kWarn.size(), 17u);
}

TEST(Log, MacroUsesCallingFile) {
    tessar_log::set_level(Level::Info);
    testing::internal::CaptureStdout();
    TESSAR_LOG(Warn, "here");
    std::string out = testing::internal::GetCapturedStdout();
    // Only the prefix is compared because the line number depends on where the macro call sits;
    // rfind from position 0 returns 0 only when the output starts with the prefix.
    EXPECT_EQ(out.rfind(kWarn + " here (log_test.cpp:", 0), 0u) << out;
}

}  // namespace
