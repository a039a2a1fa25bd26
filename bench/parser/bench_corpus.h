// Shared by the parser benchmarks: one parse over a module of the shared
// corpus, timed per iteration and reported in bytes per second.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "test_env.h"

namespace tessar_bench {

// Reads a module of the shared corpus into `text`; false when it is absent.
inline bool read_corpus(const char* name, std::string& text) {
    std::ifstream in(tessar_test::corpus_file(name), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Runs `parse(text)` on the corpus module `name` each iteration. The
// benchmark is skipped when the file is absent and stops at the first failed
// parse (a result that tests false).
template <class Parse>
void parse_corpus(benchmark::State& state, const char* name, Parse parse) {
    std::string text;
    if (!read_corpus(name, text)) {
        state.SkipWithError(("corpus file missing: " + tessar_test::corpus_file(name).string()).c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        auto result = parse(text);
        if (!result) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace tessar_bench
