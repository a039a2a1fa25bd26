// Module sets from the corpus: building from a parsed file, and resolving
// and spawning every type and value.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tessar/syntax/module.h"
#include "test_env.h"

namespace {

using namespace tessar;
using namespace tessar::syntax;

// Returns an empty string when the file cannot be opened, and callers treat empty text as a
// missing file.
std::string read(const char* name) {
    std::ifstream in(tessar_test::corpus_file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BuildModuleSet(benchmark::State& state, const char* file) {
    std::string text = read(file);
    // Parsing happens before the loop, so BuildModuleSet times only from_file.
    auto parsed = parse_one(Rule::AsnFile, text);
    if (text.empty() || !parsed) {
        state.SkipWithError("corpus file missing or not parsed");
        return;
    }
    for (auto _ : state) {
        auto set = ModuleSet::from_file(*parsed);
        benchmark::DoNotOptimize(set);
    }
    // Throughput is counted in source bytes. For example, 50 iterations over a 2,000,000-byte file
    // count 100,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void SpawnModuleSet(benchmark::State& state, const char* file) {
    std::string text = read(file);
    auto parsed = parse_one(Rule::AsnFile, text);
    if (text.empty() || !parsed) {
        state.SkipWithError("corpus file missing or not parsed");
        return;
    }
    for (auto _ : state) {
        // Each iteration gets a fresh set built with timing paused, so only resolution and
        // spawning are timed.
        state.PauseTiming();
        auto set = ModuleSet::from_file(*parsed);
        state.ResumeTiming();
        if (!set || !set->resolve()) {
            state.SkipWithError("resolution failed");
            return;
        }
        // These vectors are destroyed at the end of each iteration while timing runs, so their
        // release is counted too.
        std::vector<node::SpawnedType> types;
        std::vector<SpawnedValueRecord> values;
        if (!set->spawn_types(types) || !set->spawn_values(values)) {
            state.SkipWithError("spawning failed");
            return;
        }
        benchmark::DoNotOptimize(types.data());
    }
}

// Each capture passes the corpus file name as the benchmark's extra argument, and the capture name
// becomes the benchmark's suffix.
BENCHMARK_CAPTURE(BuildModuleSet, rrc, "rrc_8_6_0.asn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildModuleSet, s1ap, "s1ap_14_4_0.asn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpawnModuleSet, rrc, "rrc_8_6_0.asn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpawnModuleSet, lpp, "lpp_14_3_0.asn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpawnModuleSet, s1ap, "s1ap_14_4_0.asn")->Unit(benchmark::kMillisecond);

}  // namespace
