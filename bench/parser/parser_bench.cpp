// Parses whole 3GPP modules from `AsnFile`: the cost of one input file's
// parse, grammar build included.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tessar/parser.h"

namespace {

std::string read_corpus(const char* name, bool& found) {
    std::ifstream in(std::string(TESSAR_CORPUS_DIR) + "/" + name, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void parse_file(benchmark::State& state, const char* name) {
    bool found = false;
    const std::string text = read_corpus(name, found);
    if (!found) {
        state.SkipWithError((std::string("corpus file missing: ") + TESSAR_CORPUS_DIR + "/" + name).c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        auto result = tessar::parser::parse(tessar::Rule::AsnFile, text);
        if (!result) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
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
