// Real modules through the compile model's passes with CcStyle, for tests of
// the C templates, and the small file helper those tests share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/meta/mod.h"

namespace pipeline {

// The compile model of the module text after the type passes and the value
// pass, or the text of the first failure. Names come from `style`, CcStyle
// when none is given.
struct Model {
    std::unique_ptr<tessar::meta::CodecMeta> meta;
    std::string error;
};
Model build(std::string_view asn1_text, tessar::context::EncodeMethod method,
            std::unique_ptr<tessar::meta::NamingStyle> style = nullptr);
// One model per style (null for CcStyle) from one parse of the text.
std::vector<Model> build_each(std::string_view asn1_text, tessar::context::EncodeMethod method,
                              std::vector<std::unique_ptr<tessar::meta::NamingStyle>> styles);

// The renderer's template context for hand-made records.
tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values,
                                   tessar::context::EncodeMethod method,
                                   const std::string& ns);

// The whole content of a file (empty when it cannot be read).
std::string slurp(const std::filesystem::path& p);

// Compiles `sources` as C11 with every warning an error, against the
// directory `dir` and liborvane's headers, and links them with liborvane
// into `exe`; whether both succeeded.
bool build_c_program(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& sources,
                     const std::filesystem::path& exe);

// Compiles `source` alone (no link) as C11, or as C++20 with `cxx`, with
// every warning an error, against the directory `dir` and liborvane's
// headers; whether it succeeded.
bool compiles(const std::filesystem::path& dir, const std::filesystem::path& source,
              const std::vector<std::string>& extra = {}, bool cxx = false);

// Expects the files of a full-mode export with values and test cases in
// `dir` to compile, each once: the tables, the values, a C file that fills
// the test suite and a C++ file that includes the headers.
void expect_full_mode_compiles(const std::filesystem::path& dir);

// Whether the tests run in CI, where a missing tool or corpus module fails
// a test that elsewhere is skipped.
bool in_ci();

// A test with a fresh directory of its own, removed after a passing test
// (kept after a failure, or always with TESSAR_KEEP set).
struct ScratchTest : testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessar-" + std::to_string(::getpid()) + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure() && !std::getenv("TESSAR_KEEP")) std::filesystem::remove_all(dir);
    }
};

}  // namespace pipeline

// Skips the test with `message`, or fails it in CI.
#define SKIP_OR_FAIL_IN_CI(message)                          \
    do {                                                     \
        if (pipeline::in_ci()) FAIL() << (message);          \
        GTEST_SKIP() << (message);                           \
    } while (0)
