// The order in which a compilation calls its generator, and how an error
// from one operation ends it.
#include <gtest/gtest.h>

#include <filesystem>

#include "compiler.h"
#include "tessar-log/log.h"
#include "tessar/comment.h"
#include "xcompiler/cc.h"

namespace {

using tessar::Error;

// Records every call in order and fails with Impossible at the step named by fail_at; an empty
// fail_at never matches. apply_controls keeps the root it is given.
struct Recorder final : tessar_cli::Generator {
    std::vector<std::string> calls;
    std::string fail_at;
    std::optional<std::string> root;
    tessar_cli::CodecMeta model;

    tessar::Result<void> step(const char* name) {
        calls.push_back(name);
        if (fail_at == name) return tessar::Err{Error::Impossible(std::string("failed in ") + name)};
        return {};
    }

    // Only mutable access is recorded, so a test sees when the driver changes the model; calls to
    // meta are not recorded.
    tessar_cli::CodecMeta& meta_mut() override {
        calls.push_back("meta_mut");
        return model;
    }
    const tessar_cli::CodecMeta& meta() const override { return model; }
    tessar::Result<void> add_types(const std::vector<tessar_cli::SpawnedType>&,
                                   const tessar_cli::ExportContext&) override {
        return step("add_types");
    }
    tessar::Result<void> add_values(const std::vector<tessar_cli::SpawnedValue>&,
                                    const tessar_cli::ExportContext&) override {
        return step("add_values");
    }
    void apply_controls(const tessar::ControllerResult& controls) override {
        calls.push_back("apply_controls");
        root = controls.root;
    }
    tessar::Result<void> pre_export() override { return step("pre_export"); }
    tessar::Result<void> export_(const tessar_cli::ExportContext&) override { return step("export"); }
};

// Empty types and values, and an Aper context in the temporary directory; only the order of calls
// and the errors are checked.
struct DriveGenerator : testing::Test {
    tessar_cli::Config config;
    tessar_cli::ExportContext ctx{"demo", std::filesystem::temp_directory_path(),
                                  tessar::context::EncodeMethod::Aper};
    std::vector<tessar_cli::SpawnedType> types;
    std::vector<tessar_cli::SpawnedValue> values;

    // A null `comments` is merge mode: no comments and no controls.
    tessar::Result<void> drive(Recorder& g, const std::vector<tessar::Comment>* comments) {
        return tessar_cli::drive_generator(config, ctx, g, types, values, comments);
    }
};

using Calls = std::vector<std::string>;

TEST_F(DriveGenerator, PerFileOrder) {
    Recorder g;
    // The ROOT control word "M.Top" reaches apply_controls as the root "Top", without the module
    // part.
    const auto comments = tessar::comment::collect("A ::= INTEGER\n--ROOT: M.Top\nEND\n");
    ASSERT_TRUE(drive(g, &comments));
    EXPECT_EQ(g.calls, (Calls{"add_types", "add_values", "apply_controls", "pre_export", "export"}));
    EXPECT_EQ(g.root, "Top");
}

TEST_F(DriveGenerator, CommentsAreAttachedThroughTheMutableModelBeforeControls) {
    // With comments on, the model is changed through meta_mut between add_values and
    // apply_controls, even when the list of comments is empty.
    config.comments = true;
    Recorder g;
    const std::vector<tessar::Comment> none;
    ASSERT_TRUE(drive(g, &none));
    EXPECT_EQ(g.calls, (Calls{"add_types", "add_values", "meta_mut", "apply_controls", "pre_export", "export"}));
}

TEST_F(DriveGenerator, MergeModeHasNoCommentsAndNoControls) {
    config.comments = true;
    Recorder g;
    // A null `comments` skips both meta_mut and apply_controls, even with comments on.
    ASSERT_TRUE(drive(g, nullptr));
    EXPECT_EQ(g.calls, (Calls{"add_types", "add_values", "pre_export", "export"}));
}

TEST_F(DriveGenerator, FirstErrorEndsTheCompilation) {
    struct Case {
        const char* fail_at;
        Calls calls;
    };
    // Each failure is returned unchanged; the calls up to and including the failing one are
    // recorded, and nothing after it.
    const Case cases[] = {
        {"add_types", {"add_types"}},
        {"add_values", {"add_types", "add_values"}},
        {"pre_export", {"add_types", "add_values", "apply_controls", "pre_export"}},
        {"export", {"add_types", "add_values", "apply_controls", "pre_export", "export"}},
    };
    const std::vector<tessar::Comment> none;
    for (const auto& c : cases) {
        Recorder g;
        g.fail_at = c.fail_at;
        auto r = drive(g, &none);
        ASSERT_FALSE(r);
        EXPECT_EQ(tessar_log::debug_text(r.error()), std::string("Impossible(\"failed in ") + c.fail_at + "\")");
        EXPECT_EQ(g.calls, c.calls) << c.fail_at;
    }
}

TEST_F(DriveGenerator, ExportErrorIsLoggedOnceMore) {
    tessar_log::set_level(tessar_log::Level::Info);
    Recorder g;
    // At the Info level an error from pre_export prints nothing here, while an error from export
    // is logged once with the error tag.
    g.fail_at = "pre_export";
    testing::internal::CaptureStdout();
    (void)drive(g, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // left to the raising place and to main

    Recorder e;
    e.fail_at = "export";
    testing::internal::CaptureStdout();
    (void)drive(e, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ERROR]\x1b[0m Impossible(\"failed in export\")"), std::string::npos) << out;
}

TEST_F(DriveGenerator, SecondRootControlWordFailsBeforePreExport) {
    Recorder g;
    // Two ROOT control words fail with RepeatRootController before apply_controls is recorded;
    // pre_export and export never run.
    const auto comments = tessar::comment::collect("-- ROOT: M.A\n-- ROOT: M.A\n");
    auto r = drive(g, &comments);
    ASSERT_FALSE(r);
    EXPECT_EQ(tessar_log::debug_text(r.error()), "RepeatRootController");
    EXPECT_EQ(g.calls, (Calls{"add_types", "add_values"}));
}

TEST_F(DriveGenerator, CcPreExportWithoutCountLikePresentSucceeds) {
    // The options after "cc" belong to the cc back end; here none are given, so
    // --count-like-present is off.
    auto parsed = tessar_cli::parse_command_line({"-i", "a", "-m", "aper", "cc"});
    auto cfg = tessar_cli::Config::from_matches(parsed.matches);
    auto g = cfg.backend->create_generator(ctx);
    EXPECT_TRUE(g->pre_export());
    // meta and meta_mut return the same object.
    EXPECT_EQ(&g->meta(), &g->meta_mut());  // one owned model
}

TEST_F(DriveGenerator, CcGeneratorKeepsItsOwnCopyOfTheConfiguration) {
    auto parsed = tessar_cli::parse_command_line(
        {"-i", "a", "-m", "aper", "cc", "-m", "full", "--count-like-present", "-T", "../libcodec", "-p", "P"});
    std::unique_ptr<tessar_cli::Generator> g;
    {
        auto cfg = tessar_cli::Config::from_matches(parsed.matches);
        g = cfg.backend->create_generator(ctx);
    }  // the back end is gone; the generator must not refer to it
    // The reference dynamic_cast throws std::bad_cast unless the generator is a CcGenerator.
    const auto& s = dynamic_cast<const tessar_cli::cc::CcGenerator&>(*g).settings();
    EXPECT_EQ(s.mode, tessar_cli::cc::Mode::Full);
    EXPECT_TRUE(s.count_like_present);
    EXPECT_EQ(s.try_compile_dir, "../libcodec");
    EXPECT_EQ(s.prefix, "P");
    // pre_export still succeeds after the configuration and back end are destroyed, which shows
    // the generator uses its own copy of the settings.
    EXPECT_TRUE(g->pre_export());
}

}  // namespace
