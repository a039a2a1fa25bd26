/*
 * Helpers for the cc_jaq back-end tests. spawn parses ASN.1 text, resolves it and spawns types and
 * values into a Spawned module, recording the first failure as text rather than stopping. build
 * turns that module into a generator for inspection, and compile drives a full APER run into a
 * directory. The remaining helpers normalise captured logs and generated headers, compile C
 * sources with strict warnings, read files, and locate fixtures and corpus modules. Tests call
 * spawn, or the build or compile that wrap it, before reading results.
 */
#include "jaq_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "compiler.h"
#include "test_env.h"
#include "tessar/comment.h"
#include "xcompiler/try_compile.h"

namespace jaq_support {

using tessar_cli::cc_jaq::LimitsFile;
using tessar_cli::cc_jaq::LimitsStop;

fs::path fixture_dir() {
    return fs::path(TESSAR_SOURCE_DIR) / "libcompiler" / "tessar-cli" / "xcompiler" / "tests" / "fixtures" / "ccjaq";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A limits text that stops the run is reported as a test failure. An empty limits file is then
// used so the test can go on.
std::unique_ptr<tessar_cli::cc_jaq::Config> config(const std::string& limits, const std::string& style, bool fatt) {
    auto read = tessar_cli::cc_jaq::read_limits(limits, style);
    if (auto* stop = std::get_if<LimitsStop>(&read)) {
        ADD_FAILURE() << "the limits text stops the run: " << stop->message;
        return tessar_cli::cc_jaq::Config::from_limits(LimitsFile{}, fatt);
    }
    return tessar_cli::cc_jaq::Config::from_limits(std::move(std::get<LimitsFile>(read)), fatt);
}

// Returns null when build failed and no generator exists.
const tessar::meta::CodecDesc* Built::find(const std::string& name) const {
    return generator ? generator->meta().find_desc(name) : nullptr;
}

std::unique_ptr<Spawned> spawn(std::string_view asn1) {
    auto out = std::make_unique<Spawned>();
    // The text is stored in the returned object before parsing, so the parse and the comment
    // collection read the copy that lives as long as the module.
    out->text = std::string(asn1);
    auto parsed = tessar::parser::parse(tessar::Rule::AsnFile, out->text);
    if (!parsed) {
        out->error = "parse failed";
        return out;
    }
    auto file = parsed.value().next();
    if (!file) {
        out->error = "no AsnFile token";
        return out;
    }
    auto set = tessar_cli::ModuleSet::from_file(*file);
    if (!set) {
        out->error = tessar::debug_text(set.error());
        return out;
    }
    out->set = std::make_unique<tessar_cli::ModuleSet>(std::move(set).value());
    // Later steps still run after an error, but only the first error is kept.
    if (auto r = out->set->resolve(); !r) out->error = tessar::debug_text(r.error());
    if (auto r = out->set->spawn_types(out->types); out->error.empty() && !r) {
        out->error = tessar::debug_text(r.error());
    }
    if (auto r = out->set->spawn_values(out->values); out->error.empty() && !r) {
        out->error = tessar::debug_text(r.error());
    }
    // Comments are collected even when an earlier step failed.
    out->comments = tessar::comment::collect(out->text);
    return out;
}

Built build(const tessar_cli::cc_jaq::Config& config, std::string_view asn1, const std::string& name,
            EncodeMethod method) {
    const auto module = spawn(asn1);
    if (!module->error.empty()) return {nullptr, module->error};
    // Builds write into the system temporary directory, and a failure returns a null generator
    // with the error text.
    const tessar::context::ExportContext ctx(name, fs::temp_directory_path(), method);
    Built out;
    out.generator = config.create_generator(ctx);
    if (auto r = out.generator->add_types(module->types, ctx); !r) return {nullptr, tessar::debug_text(r.error())};
    if (auto r = out.generator->add_values(module->values, ctx); !r) return {nullptr, tessar::debug_text(r.error())};
    return out;
}

tessar::Result<void> compile(std::unique_ptr<tessar_cli::cc_jaq::Config> config, const Spawned& module,
                             const std::string& name, const fs::path& dir) {
    // An error from spawn is turned into an Impossible error before any generator is made.
    if (!module.error.empty()) return tessar::Err{tessar::Error::Impossible(module.error)};
    tessar_cli::Config run;
    run.method = EncodeMethod::Aper;
    run.comments = true;
    run.backend = std::move(config);
    const tessar::context::ExportContext ctx(name, dir, run.method);
    auto generator = run.backend->create_generator(ctx);
    return tessar_cli::drive_generator(run, ctx, *generator, module.types, module.values, &module.comments);
}

tessar::Result<void> compile(std::unique_ptr<tessar_cli::cc_jaq::Config> config, std::string_view asn1,
                             const std::string& name, const fs::path& dir) {
    // The temporary module from spawn lives until the end of this statement, which covers the
    // whole compile call.
    return compile(std::move(config), *spawn(asn1), name, dir);
}

// First strips colour escapes, then a trailing " (file:number)" suffix on each line: "done
// (gen.cpp:42)" becomes "done".
std::vector<std::string> plain_lines(const std::string& captured) {
    static const std::regex colour("\x1b\\[[0-9;]*m");
    static const std::regex place(" \\([^ ()]+:[0-9]+\\)$");
    std::vector<std::string> out;
    std::istringstream in(std::regex_replace(captured, colour, ""));
    for (std::string line; std::getline(in, line);) out.push_back(std::regex_replace(line, place, ""));
    return out;
}

std::string without_dates(std::string text) {
    static const std::regex year("Copyright \\(c\\) [0-9]{4}-[0-9]{4}\\.");
    static const std::regex day("Create: [0-9]{4}-[0-9]{2}-[0-9]{2}");
    text = std::regex_replace(text, year, "Copyright (c) 2000-2000.");
    return std::regex_replace(text, day, "Create: 2000-01-01");
}

bool c_compiles(const fs::path& dir, const fs::path& source, const std::vector<std::string>& extra) {
    // Compiles as C11 with warnings treated as errors. It only compiles to an object in `dir`,
    // without linking, and returns true on exit status 0.
    std::vector<std::string> argv{TESSAR_C_COMPILER, "-std=c11", "-Wall", "-Wextra", "-Werror"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (const std::string& a : {"-I" + dir.string(), "-I" + (fixture_dir() / "platform").string(),
                                 std::string("-I") + ORVANE_INCLUDE_DIR, std::string("-c"), source.string(),
                                 std::string("-o"), (dir / "out.o").string()}) {
        argv.push_back(a);
    }
    return tessar_cli::cc::run_program(argv) == 0;
}

fs::path corpus_module(const char* name) {
    const fs::path path = tessar_test::corpus_file(name);
    if (fs::exists(path)) return path;
    if (tessar_test::in_ci()) {
        ADD_FAILURE() << "corpus module missing under CI: " << path;
    } else {
        // GTEST_SKIP returns from the function it sits in, so it runs inside a lambda. The helper
        // then returns an empty path, which callers must check, in both the CI and the local case.
        [&] { GTEST_SKIP() << "corpus module missing: " << path; }();
    }
    return {};
}

}  // namespace jaq_support
