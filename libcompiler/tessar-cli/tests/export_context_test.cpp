// Where a compilation's files go: the export directory rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "compiler.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory that is made the current one, so relative paths and
// "exports" land there. TearDown changes back to the old directory before removing the fresh one.
struct ExportContextRules : testing::Test {
    fs::path old_cwd = fs::current_path();
    fs::path dir;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tessar-ctx-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
};

TEST_F(ExportContextRules, DirectoryFromPath) {
    fs::create_directories("a");
    std::ofstream("a/b.asn") << "x";
    std::ofstream("m.v1.asn") << "x";
    // The link's target is resolved from the link's own directory. The expected name is still
    // "link", so names come from the path as typed.
    fs::create_symlink("a/b.asn", "link.asn");
    const fs::path absolute = dir / "abs" / "target";

    struct Case {
        std::string path;
        std::string name;
        fs::path dir;
    };
    // An existing regular file gives exports/<stem>; any other path is placed under exports as
    // typed, while the name is still the stem of its last part. An absolute path replaces
    // "exports" because joining an absolute path with std::filesystem operator/ keeps only the
    // absolute path.
    const Case cases[] = {
        {"a/b.asn", "b", "exports/b"},                 // an existing file: its stem
        {"m.v1.asn", "m.v1", "exports/m.v1"},          // only the final extension goes
        {"link.asn", "link", "exports/link"},          // links are followed
        {"out", "out", "exports/out"},                 // no file: the path as typed
        {"x/y.z", "y", "exports/x/y.z"},
        {"a/b/c", "c", "exports/a/b/c"},
        {"a", "a", "exports/a"},                       // a directory is no regular file
        {absolute.string(), "target", absolute},       // an absolute path replaces exports
    };
    tessar_cli::Config config;
    config.method = tessar::context::EncodeMethod::Ber;
    for (const auto& c : cases) {
        const auto ctx = tessar_cli::create_export_context(config, c.path);
        EXPECT_EQ(ctx.name, c.name) << c.path;
        EXPECT_EQ(ctx.dir, c.dir) << c.path;
        EXPECT_EQ(ctx.method, tessar::context::EncodeMethod::Ber);
        // The export directory is created by create_export_context itself.
        EXPECT_TRUE(fs::is_directory(c.dir)) << c.path;
    }
}

TEST_F(ExportContextRules, PathWithoutFileNameStops) {
    tessar_cli::Config config;
    // Each of these paths ends in no named file: empty, the root, "." or "..". The empty death
    // pattern accepts any message.
    for (const char* path : {"", "/", ".", "..", "a/.."}) {
        EXPECT_DEATH((void)tessar_cli::create_export_context(config, path), "") << path;
    }
}

// The stem names headers inside #include "..." lines.
TEST_F(ExportContextRules, StemThatCannotBeIncludedStops) {
    tessar_cli::Config config;
    // A quote, a backslash and a line break each fail the #include check, and "exports" must still
    // be absent afterwards, so the check runs before any directory is made.
    for (const char* path : {"a\"b.asn", "a\\b.asn", "a\nb.asn"}) {
        std::ofstream(path) << "x";
        EXPECT_DEATH((void)tessar_cli::create_export_context(config, path), "cannot stand in an #include line")
            << path;
        EXPECT_FALSE(fs::exists(fs::path("exports"))) << path;
    }
}

TEST_F(ExportContextRules, ReadErrorsAreFileNotOpened) {
    auto missing = tessar_cli::read_asn1_file("does-not-exist.asn");
    ASSERT_FALSE(missing);
    // rfind(..., 0) == 0 tests for a prefix; the system's reason after the path is not compared.
    EXPECT_EQ(tessar_log::debug_text(missing.error()).rfind("FileNotOpened(\"does-not-exist.asn\", \"", 0), 0u);

    // These bytes are not valid UTF-8; the expected text shows each one read as the Latin-1
    // character of the same value.
    std::ofstream("latin1.asn") << "-- r\xe9sum\xe9 du caf\xe9 na\xefve, d\xe9j\xe0 vu, \xe9l\xe8ve, \xe0 bient\xf4t\n";
    auto latin = tessar_cli::read_asn1_file("latin1.asn");
    ASSERT_TRUE(latin);
    EXPECT_EQ(*latin, "-- résumé du café naïve, déjà vu, élève, à bientôt\n");
}

}  // namespace
