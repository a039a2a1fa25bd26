/*
 * Tests the exact method words and their error log, the differing numbering of the two enums, and
 * ExportContext writes inside a fresh temporary directory made for each test and removed
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tessar/context.h"
#include "tessar/meta/test_support.h"

namespace tessar::context {
namespace {

using meta::testing_support::log_lines;

// Reads the whole file in binary so the comparison sees exact bytes.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EncodeMethod, WordsAreExact) {
    EXPECT_EQ(method_from_name("aper"), EncodeMethod::Aper);
    EXPECT_EQ(method_from_name("uper"), EncodeMethod::Uper);
    EXPECT_EQ(method_from_name("eper"), EncodeMethod::Eper);
    EXPECT_EQ(method_from_name("ber"), EncodeMethod::Ber);
    // The refused words cover a different case, a trailing space and the empty word; each must
    // leave exactly one log line.
    for (const char* bad : {"BER", "Aper", "aper ", ""}) {
        std::optional<EncodeMethod> m;
        auto lines = log_lines([&] { m = method_from_name(bad); });
        EXPECT_FALSE(m.has_value());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("[ERROR] Unsupported transfer syntax: \"") + bad + "\" (context.cpp:69)");
    }
    // EncodeMethod and TransferSyntax are numbered differently, Ber being 3 and IsoItuTAsn1Ber 4.
    EXPECT_EQ(static_cast<int>(EncodeMethod::Ber), 3);
    EXPECT_EQ(static_cast<int>(TransferSyntax::IsoItuTAsn1Ber), 4);
    EXPECT_STREQ(transfer_syntax_name(TransferSyntax::ZentorEper), "ZentorEper");
}

class ExportContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep separate tests and concurrent runs from sharing a
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("tessar-ctx-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ExportContextTest, SecondWriteReplacesTheFirst) {
    ExportContext ctx("x", dir_, EncodeMethod::Aper);
    // The second, shorter content must leave no tail of the first, which shows the file is
    // truncated rather than overwritten in place.
    ASSERT_TRUE(ctx.write("out.txt", "a much longer first content").ok());
    ASSERT_TRUE(ctx.write("out.txt", "short").ok());
    EXPECT_EQ(read_file(dir_ / "out.txt"), "short");
    EXPECT_EQ(ctx.path_text("out.txt"), (dir_ / "out.txt").string());
    EXPECT_EQ(ctx.dir_text(), dir_.string());
}

TEST_F(ExportContextTest, RemovedDirectoryGivesFileNotOpened) {
    // The "gone" subdirectory is never created, so opening the file fails and the error carries
    // the full joined path.
    ExportContext ctx("x", dir_ / "gone", EncodeMethod::Ber);
    std::vector<std::string> lines;
    auto r = ctx.write("f.c", "data");
    ASSERT_FALSE(r.ok());
    const Error& e = r.error();
    EXPECT_EQ(e, Error::FileNotOpened((dir_ / "gone" / "f.c").string(), "write context to file failed"));
}

TEST_F(ExportContextTest, NonUtf8PathIsRefused) {
    // A 0xFF byte starts no UTF-8 sequence, so the path is refused before any file is opened and
    // one log line is written.
    ExportContext ctx("x", dir_ / std::string("bad\xff"), EncodeMethod::Uper);
    EXPECT_EQ(ctx.dir_text(), "");
    EXPECT_EQ(ctx.path_text("f"), "");
    std::optional<Result<void, Error>> r;
    auto lines = log_lines([&] { r.emplace(ctx.write("f", "x")); });
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->error(), Error::InvalidPathString());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("context.cpp:112] InvalidPathString"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace tessar::context
