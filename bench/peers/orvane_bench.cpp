// liborvane on the messages of tests/interop/messages/, through the C
// structures tessar-cli generates for the corpus modules: encode of the filled
// value, and decode of the encoded bytes followed by the release of the value.
//
// With message names as arguments (bench/peers/run) it prints one line
// "NAME ENCODE_NS DECODE_NS" per message it knows (medians of five runs);
// without, it runs every message under Google Benchmark's usual report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asn_codec_api.h"
#include "interop_session.h"

namespace {

// One message of one suite, with the context that suite was created with. value holds the filled C
// structure (m->size bytes) and bytes holds its encoding, made once in main and trimmed to its
// length. Both registered benchmarks get a raw pointer to the Case, so the Case must stay in
// `cases` until RunSpecifiedBenchmarks returns.
struct Case {
    const InteropSuite *suite;
    const InteropMessage *msg;
    AsnCtx *ctx;
    std::vector<uint8_t> value;
    std::vector<uint8_t> bytes;
};

void encode(benchmark::State &state, Case *c)
{
    // This buffer has the same 4096-byte capacity as the one main encoded into, so every timed
    // encode has at least the room that first encode succeeded with.
    std::vector<uint8_t> out(4096);
    uint32_t len = 0;
    for (auto _ : state) {
        uint32_t rc = InteropEncode(c->ctx, c->suite, c->msg, c->value.data(), out.data(), (uint32_t)out.size(), &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(out.data());
    }
    // len comes from the last iteration and is reported as the "bytes" counter of the run.
    state.counters["bytes"] = len;
}

void decode(benchmark::State &state, Case *c)
{
    for (auto _ : state) {
        void *value = nullptr;
        uint16_t index = 0;
        uint32_t rc = InteropDecode(c->ctx, c->suite, c->msg, c->bytes.data(), (uint32_t)c->bytes.size(), &value,
                                    &index);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(value);
        // The value is released inside the loop, so every iteration pays for one decode and one
        // release, and memory does not grow with the iteration count.
        InteropFree(c->ctx, c->suite, value);
    }
}

// Collects the median real time of each benchmark, in nanoseconds.
class Medians : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> ns;
    bool ReportContext(const Context &) override { return true; }
    // With Repetitions(5) and ReportAggregatesOnly, runs arrive as aggregates. Only the "median"
    // one is kept, keyed by its function name, such as "NAME/encode". No Unit is set, so the
    // adjusted time stays in nanoseconds.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // These are the arguments left after Initialize has removed Google Benchmark's own flags. An
    // empty list selects every message.
    std::vector<std::string> names(argv + 1, argv + argc);

    std::vector<std::unique_ptr<Case>> cases;
    // Each suite's context stays alive until main returns and is then released through
    // CodecDestroy; every Case created for the suite shares the same pointer.
    std::vector<std::unique_ptr<AsnCtx, void (*)(AsnCtx *)>> contexts;
    for (const InteropSuite *s : InteropSuites()) {
        AsnCtx *ctx = InteropCreate(s);
        if (!ctx) {
            std::fprintf(stderr, "CodecCreate failed for %s\n", s->corpus);
            return 1;
        }
        contexts.emplace_back(ctx, CodecDestroy);
        for (size_t i = 0; i < s->count; ++i) {
            const InteropMessage *m = &s->messages[i];
            if (!names.empty() && std::find(names.begin(), names.end(), m->name) == names.end()) continue;
            // vector value-initialises its storage, so fill starts from m->size zero bytes.
            auto owned = std::make_unique<Case>(Case{ s, m, ctx, std::vector<uint8_t>(m->size), std::vector<uint8_t>(4096) });
            Case *c = owned.get();
            m->fill(c->value.data());
            uint32_t len = 0;
            // One encode outside the timed loops both checks the message and produces the bytes
            // that decode is timed on. A failure here stops main before anything is registered.
            if (InteropEncode(ctx, s, m, c->value.data(), c->bytes.data(), (uint32_t)c->bytes.size(), &len) != 0) {
                std::fprintf(stderr, "%s: encode failed\n", m->name);
                return 1;
            }
            // Trimming to len hands the timed decode exactly the encoded length rather than the
            // whole 4096-byte buffer.
            c->bytes.resize(len);
            void *v = nullptr;
            uint16_t index = 0;
            if (InteropDecode(ctx, s, m, c->bytes.data(), len, &v, &index) != 0) {
                std::fprintf(stderr, "%s: decode failed\n", m->name);
                return 1;
            }
            InteropFree(ctx, s, v);
            // The Case is kept only once both checks have passed. Moving the unique_ptr does not
            // move its target, so c remains valid for the registrations below.
            cases.push_back(std::move(owned));
            // The names "NAME/encode" and "NAME/decode" are the keys that the printing loop looks
            // up in Medians.
            auto *e = benchmark::RegisterBenchmark((std::string(m->name) + "/encode").c_str(), encode, c);
            auto *d = benchmark::RegisterBenchmark((std::string(m->name) + "/decode").c_str(), decode, c);
            // Only the named mode repeats each benchmark and reports aggregates, so that Medians
            // receives a median.
            if (!names.empty()) {
                e->Repetitions(5)->ReportAggregatesOnly(true);
                d->Repetitions(5)->ReportAggregatesOnly(true);
            }
        }
    }

    if (names.empty()) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        Medians medians;
        benchmark::RunSpecifiedBenchmarks(&medians);
        // Lines come out in registration order. A benchmark missing from the report (for example,
        // one excluded by a --benchmark_filter flag) prints as 0, because map operator[] inserts a
        // zero.
        for (const auto &c : cases) {
            std::string n = c->msg->name;
            std::printf("%s %.0f %.0f\n", n.c_str(), medians.ns[n + "/encode"], medians.ns[n + "/decode"]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
