// Parses whole 3GPP modules from `AsnFile`: the cost of one input file's
// parse, grammar build included.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_corpus.h"
#include "tessar/parser.h"

namespace {

void parse_file(benchmark::State& state, const char* name) {
    tessar_bench::parse_corpus(state, name, [](const std::string& text) {
        return tessar::parser::parse(tessar::Rule::AsnFile, text);
    });
}

void BM_ParseS1ap(benchmark::State& state) { parse_file(state, "s1ap_14_4_0.asn"); }
void BM_ParseRrc(benchmark::State& state) { parse_file(state, "rrc_8_6_0.asn"); }
void BM_BuildGrammar(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tessar::parser::build_grammar());
}

}  // namespace

BENCHMARK(BM_ParseS1ap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGrammar)->Unit(benchmark::kMicrosecond);
