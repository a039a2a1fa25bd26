// The type passes of the compile model (build, C widths, naming, rules) and
// the renderer's context, on the spawned types of the RRC module; parsing and
// spawning happen once, outside the timed loops.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tessar/meta/mod.h"
#include "tessar/renderer.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/support.h"
#include "test_env.h"

namespace {

using tessar::context::EncodeMethod;

// Holds the spawned RRC types or, when loading fails, a non-empty reason, which each benchmark
// passes to SkipWithError.
struct Spawned {
    std::vector<tessar::node::SpawnedType> types;
    std::string missing;
};

const Spawned& rrc() {
    // The function-local static runs the read, parse, resolve and spawn once, on the first call,
    // and both benchmarks share the result. Its initialisation is thread-safe by the language
    // rules.
    static const Spawned s = [] {
        Spawned out;
        const std::string path = tessar_test::corpus_file("rrc_8_6_0.asn").string();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            out.missing = "corpus file missing: " + path;
            return out;
        }
        std::ostringstream read;
        read << in.rdbuf();
        const std::string text = read.str();  // the tokens point into it
        auto parsed = tessar::syntax::parse_one(tessar::Rule::AsnFile, text);
        if (!parsed) {
            out.missing = "parse failed";
            return out;
        }
        auto set = tessar::syntax::ModuleSet::from_file(*parsed);
        // Short-circuiting means resolve runs only when a set was built, and spawn_types only
        // after resolve succeeded.
        if (!set || !set->resolve() || !set->spawn_types(out.types)) out.missing = "spawning failed";
        return out;
    }();
    return s;
}

// Runs the passes over the shared types and writes every result into meta. The returned result is
// reduced to success or failure.
bool type_passes(tessar::meta::CodecMeta& meta, EncodeMethod method) {
    return static_cast<bool>(meta.run_type_passes(rrc().types, method));
}

void BM_TypePasses(benchmark::State& state) {
    if (!rrc().missing.empty()) {
        state.SkipWithError(rrc().missing.c_str());
        // The state loop is still entered. After SkipWithError it runs no iterations.
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        // A fresh CodecMeta per iteration makes each iteration run the passes from an empty model.
        tessar::meta::CodecMeta meta;
        if (!type_passes(meta, EncodeMethod::Aper)) {
            state.SkipWithError("type passes failed");
            break;
        }
        benchmark::DoNotOptimize(meta.descs().data());
    }
    state.counters["types"] = static_cast<double>(rrc().types.size());
}

void BM_RendererContext(benchmark::State& state) {
    if (!rrc().missing.empty()) {
        state.SkipWithError(rrc().missing.c_str());
        for (auto _ : state) {
        }
        return;
    }
    // The type passes run once here, untimed, so the loop below times only renderer creation and
    // to_json.
    tessar::meta::CodecMeta meta;
    if (!type_passes(meta, EncodeMethod::Aper)) {
        state.SkipWithError("type passes failed");
        for (auto _ : state) {
        }
        return;
    }
    // The ns value is passed to Renderer::create on every iteration.
    const std::string ns = "rrc";
    for (auto _ : state) {
        auto r = tessar::Renderer::create(tessar::kMethodAper, ns, meta);
        if (!r) {
            state.SkipWithError("renderer failed");
            break;
        }
        benchmark::DoNotOptimize(r->to_json());
    }
    state.counters["descriptors"] = static_cast<double>(meta.descs().size());
}

}  // namespace

BENCHMARK(BM_TypePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererContext)->Unit(benchmark::kMillisecond);
