// Where the corpus folder comes from, how peers are found, and that a missing
// one fails a test in CI.
#include "test_env.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
public:
    EnvVar(const char *name, const char *value) : name_(name)
    {
        // Copy the old value now, because the pointer from getenv may not stay valid after setenv
        // or unsetenv change the environment.
        if (const char *old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores whatever was there before, unsetting the variable if it was unset. Nested guards on
    // the same name must be destroyed in reverse order, as scope ensures, for the outer value to
    // come back.
    ~EnvVar()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char *name_;
    std::optional<std::string> old_;
};

TEST(TestEnv, CorpusFolderComesFromTheEnvironmentAtRunTime)
{
    const fs::path checkout = TESSAR_SOURCE_DIR;
    struct Row {
        const char *value;
        fs::path want;
    };
    // Unset and empty both expect the sibling shared/corpus folder, absolute values are kept as
    // given, and relative ones are expected to resolve against the checkout, so
    // "../elsewhere/corpus" becomes the checkout's parent plus elsewhere/corpus.
    const Row rows[] = {
        { nullptr, checkout.parent_path() / "shared" / "corpus" },
        { "", checkout.parent_path() / "shared" / "corpus" },
        { "/srv/asn1/corpus", "/srv/asn1/corpus" },
        { "../elsewhere/corpus", checkout.parent_path() / "elsewhere" / "corpus" },
        { "corpus", checkout / "corpus" },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.value ? r.value : "(unset)");
        // Declared inside the loop so each row's value is undone before the next row sets its own.
        EnvVar env("TESSAR_CORPUS_DIR", r.value);
        EXPECT_EQ(tessar_test::corpus_dir(), r.want.lexically_normal());
        EXPECT_EQ(tessar_test::corpus_file("m.asn"), r.want.lexically_normal() / "m.asn");
    }
}

TEST(TestEnv, ProgramsAreFoundOnThePath)
{
    EXPECT_TRUE(tessar_test::have_program("sh"));
    EXPECT_FALSE(tessar_test::have_program("tessar-no-such-program"));
    // sh must still be found when an earlier PATH entry does not exist.
    EnvVar path("PATH", "/nonexistent:/bin:/usr/bin");
    EXPECT_TRUE(tessar_test::have_program("sh"));
    // This guard dies first and puts back the three-entry PATH, and then the outer guard restores
    // the real one.
    EnvVar empty("PATH", "/nonexistent");
    EXPECT_FALSE(tessar_test::have_program("sh"));
}

// The need macros stop with a fatal failure, so they are wrapped in void functions that
// EXPECT_FATAL_FAILURE can run and catch.
void need_missing_corpus_file() { TESSAR_NEED_CORPUS_FILE("tessar-no-such-module.asn"); }
void need_missing_program() { TESSAR_NEED_PROGRAM("tessar-no-such-program", "none"); }

TEST(TestEnv, MissingPeersFailInCi)
{
    EnvVar ci("CI", "true");
    EXPECT_FATAL_FAILURE(need_missing_corpus_file(), "missing in CI (CI=true): corpus module");
    EXPECT_FATAL_FAILURE(need_missing_program(), "missing in CI (CI=true): tessar-no-such-program");
}

// Only CI=true makes a missing peer a failure; elsewhere the test skips.
TEST(TestEnv, OnlyCiTrueMeansCi)
{
    // Only the exact lowercase string "true" counts, so "TRUE" and "1" do not.
    const std::pair<const char *, bool> rows[] = {
        { nullptr, false }, { "", false }, { "false", false }, { "1", false }, { "TRUE", false }, { "true", true },
    };
    for (const auto &[value, want] : rows) {
        SCOPED_TRACE(value ? value : "(unset)");
        EnvVar ci("CI", value);
        EXPECT_EQ(tessar_test::in_ci(), want);
    }
}

}  // namespace
