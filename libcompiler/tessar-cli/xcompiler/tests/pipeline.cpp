/*
 * Test helpers that run ASN.1 module text through parsing, resolution, type and value spawning,
 * and then through the compile model's passes for each naming style. They also drive the
 * configured C and C++ compilers over generated files and read files whole. build is build_each
 * with a single style. A failure comes back as text in Model::error, and meta is null whenever the
 * passes fail. The compiler helpers build an argument vector from build-time macros and report
 * only whether run_program returned zero.
 */
#include "pipeline.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tessar/renderer.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/support.h"
#include "xcompiler/style.h"
#include "xcompiler/try_compile.h"

namespace pipeline {

// Binary mode keeps the bytes unchanged. If the file cannot be opened, inserting its buffer puts
// nothing into s, so the result is the empty string and no exception is thrown.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool build_c_program(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& sources,
                     const std::filesystem::path& exe) {
    // The generated headers in dir come first on the include path, ahead of liborvane's. -Werror
    // makes any warning in generated code a failed build.
    std::vector<std::string> argv{TESSAR_C_COMPILER, "-std=c11", "-Wall", "-Wextra", "-Werror",
                                  "-I" + dir.string(), std::string("-I") + ORVANE_INCLUDE_DIR};
    for (const auto& s : sources) argv.push_back(s.string());
    // The library is given by path. The rpath of its folder lets the executable find it at run
    // time without installing it.
    for (std::string a : {std::string("-o"), exe.string(), std::string(TESSAR_ORVANE_LIB),
                          "-Wl,-rpath," + std::filesystem::path(TESSAR_ORVANE_LIB).parent_path().string()}) {
        argv.push_back(a);
    }
    // The sanitizer macro yields one or more strings that may be empty. Empty ones are dropped so
    // that no empty argument reaches the compiler.
    for (std::string flag : {TESSAR_SANITIZE_LINK}) {
        if (!flag.empty()) argv.push_back(flag);
    }
    return tessar_cli::cc::run_program(argv) == 0;
}

bool compiles(const std::filesystem::path& dir, const std::filesystem::path& source,
              const std::vector<std::string>& extra, bool cxx) {
    std::vector<std::string> argv{cxx ? TESSAR_CXX_COMPILER : TESSAR_C_COMPILER, cxx ? "-std=c++20" : "-std=c11",
                                  "-Wall", "-Wextra", "-Werror"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (std::string a : {"-I" + dir.string(), std::string("-I") + ORVANE_INCLUDE_DIR, std::string("-c"),
                          source.string(), std::string("-o"), (dir / "out.o").string()}) {
        argv.push_back(a);
    }
    return tessar_cli::cc::run_program(argv) == 0;
}

// user.c declares the test suite array with CODEC_TESTCASE_NUM + 1 entries and initialises it with
// CODEC_TESTSUITE_TEMPLATE. This checks that those macros expand to a valid C initializer.
// user.cpp checks that both headers are also valid C++20.
void expect_full_mode_compiles(const std::filesystem::path& dir) {
    EXPECT_TRUE(compiles(dir, dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir, dir / "codec_values.c"));
    std::ofstream(dir / "user.c") << "#include \"codec_testcases.h\"\n"
                                     "CodecTestCase suite[CODEC_TESTCASE_NUM + 1] = CODEC_TESTSUITE_TEMPLATE;\n";
    EXPECT_TRUE(compiles(dir, dir / "user.c"));
    std::ofstream(dir / "user.cpp") << "#include \"codec_testcases.h\"\n#include \"codec_interfaces.h\"\n";
    EXPECT_TRUE(compiles(dir, dir / "user.cpp", {}, true));
}

// Only the exact value "true" counts; "1" or "yes" does not.
bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Parsing, resolving and spawning run once. The spawned types and values are then reused for every
// style.
std::vector<Model> build_each(std::string_view text, tessar::context::EncodeMethod method,
                              std::vector<std::unique_ptr<tessar::meta::NamingStyle>> styles) {
    // Every failure before the per-style passes gives each style the same text. This keeps the
    // result exactly styles.size() long on every path.
    auto failed = [&](std::string why) {
        std::vector<Model> out(styles.size());
        for (Model& m : out) m.error = why;
        return out;
    };
    auto parsed = tessar::syntax::parse_one(tessar::Rule::AsnFile, text);
    // parse_one's result carries no error text here, so a fixed message is used.
    if (!parsed) return failed("parse failed");
    auto set = tessar::syntax::ModuleSet::from_file(*parsed);
    if (!set) return failed(debug_text(set.error()));
    if (auto r = set->resolve(); !r) return failed(debug_text(r.error()));
    std::vector<tessar::node::SpawnedType> types;
    if (auto r = set->spawn_types(types); !r) return failed(debug_text(r.error()));
    std::vector<tessar::syntax::SpawnedValueRecord> values;
    if (auto r = set->spawn_values(values); !r) return failed(debug_text(r.error()));

    std::vector<Model> out;
    for (auto& style : styles) {
        Model& m = out.emplace_back();
        m.meta = tessar::meta::CodecMeta::create();
        // A null style is replaced here, which is how a caller asks for CcStyle. The style is
        // moved into the model, so the caller's vector is left holding nulls.
        if (!style) style = std::make_unique<tessar_cli::cc::CcStyle>();
        m.meta->set_style(std::move(style));
        // build_values runs only when the type passes succeeded. The first failing step's debug
        // text becomes the model's error.
        auto passes = [&]() -> std::string {
            if (auto r = m.meta->run_type_passes(types, method); !r) return debug_text(r.error());
            if (auto r = m.meta->build_values(values); !r) return debug_text(r.error());
            return {};
        };
        m.error = passes();
        // The model is dropped on failure, so callers must check error before dereferencing meta.
        if (!m.error.empty()) m.meta.reset();
    }
    return out;
}

Model build(std::string_view text, tessar::context::EncodeMethod method,
            std::unique_ptr<tessar::meta::NamingStyle> style) {
    std::vector<std::unique_ptr<tessar::meta::NamingStyle>> styles;
    styles.push_back(std::move(style));
    // Index 0 always exists because build_each returns one model per style, even when it fails.
    return std::move(build_each(text, method, std::move(styles))[0]);
}

tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values,
                                   tessar::context::EncodeMethod method, const std::string& ns) {
    // If the renderer cannot be created, a default JSON value comes back with no error text.
    auto r = tessar::Renderer::create(tessar::method_code(method), ns, descs, values);
    if (!r) return tessar::json::Value();
    return r.value().to_json();
}

}  // namespace pipeline
