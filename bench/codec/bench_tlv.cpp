// Nanoseconds per record of the TLV fixture (tests/interop/tlv_fixture.asn)
// through its generated tables: Record (every member present, two items)
// and Ambiguous (an absent optional member, a list shorter than its bound,
// a length-counted list and a tail). An encode includes reading back what it
// wrote, which is what tells a value the decoder would take for another one.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "asn_codec_api.h"
#include "codec_index.h"
#include "codec_interfaces.h"

namespace {

Record record()
{
    // Zeroing the whole struct leaves every member not set below, and all padding, at zero before
    // encoding.
    Record r;
    std::memset(&r, 0, sizeof r);
    r.version = 1;
    r.count = 2;
    r.bitFlagPresent = 1;
    r.flag = 1;
    r.code = 0xABC;
    r.name.len = 2;
    std::memcpy(r.name.item, "hi", 2);
    r.digits.len = 4;
    std::memcpy(r.digits.item, "1234", 4);
    r.body.choice = BODY_SMALL;
    r.body.u.small = 9;
    r.items.cnt = 2;
    r.items.item[0] = 0x0102;
    r.items.item[1] = 0x0304;
    return r;
}

Ambiguous ambiguous()
{
    Ambiguous a;
    std::memset(&a, 0, sizeof a);
    a.version = 1;
    a.count = 3;
    a.items.cnt = 1;
    a.items.item[0] = 7;
    a.scaled.cnt = 4;
    // This fills in 0x0000, 0x0101, 0x0202 and 0x0303.
    for (int i = 0; i < 4; i++) a.scaled.item[i] = (uint16_t)(0x0101 * i);
    a.bitTailPresent = 1;
    a.tail.len = 5;
    std::memcpy(a.tail.item, "tails", 5);
    return a;
}

struct Fixture {
    AsnCtx *ctx;
    // Two zeroed expression variables are attached to the context after CodecCreate, since they
    // live in fields of the context it returns.
    AsnExprVar vars[2]{};
    // The single protocol is left zero-initialized, with no message entries.
    CodecProtocol proto{};
    Fixture()
    {
        static const AsnSystemHooks hooks = { malloc, free, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        AsnSystemImplement(&hooks);
        CodecCreateParam p{};
        p.protocolCount = 1;
        p.protocols = &proto;
        ctx = CodecCreate(&p);
        ctx->vars = vars;
        ctx->varCount = 2;
    }
    ~Fixture() { CodecDestroy(ctx); }
};

template <typename T>
void Encode(benchmark::State &state, int index, T value)
{
    Fixture f;
    // The index constant selects this record's descriptor from the fixture's generated table.
    const AsnDescriptor *d = &g_tlv_fixtureDescriptors[index];
    std::vector<uint8_t> buf(256);
    AsnBitStream s{ (uint32_t)buf.size(), buf.data(), 0 };
    for (auto _ : state) {
        s.bitPos = 0;
        f.ctx->stream = &s;
        f.ctx->ret = 0;
        // The value is passed by value into the template, so each benchmark encodes its own copy.
        d->enc(d, &value, f.ctx);
        if (f.ctx->ret) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buf.data());
    }
    // The bits written by the last pass are rounded up to octets.
    state.counters["octets"] = (s.bitPos + 7) / 8;
}

template <typename T>
void Decode(benchmark::State &state, int index, T value)
{
    Fixture f;
    const AsnDescriptor *d = &g_tlv_fixtureDescriptors[index];
    std::vector<uint8_t> buf(256);
    AsnBitStream s{ (uint32_t)buf.size(), buf.data(), 0 };
    f.ctx->stream = &s;
    // One untimed encode produces the bytes to decode. A failure here skips the benchmark before
    // timing starts.
    d->enc(d, &value, f.ctx);
    if (f.ctx->ret) state.SkipWithError("encode failed");
    // The stream size is cut to the encoded octets, so the decoder reads only what the encoder
    // wrote.
    s.size = (s.bitPos + 7) / 8;
    // The output is left uninitialized and is filled by the decoder on each pass.
    T out;
    for (auto _ : state) {
        s.bitPos = 0;
        f.ctx->ret = 0;
        d->dec(d, &out, f.ctx);
        if (f.ctx->ret) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Encode, record, CODEC_IDX_TLV_FIXTURE_RECORD, record());
BENCHMARK_CAPTURE(Decode, record, CODEC_IDX_TLV_FIXTURE_RECORD, record());
BENCHMARK_CAPTURE(Encode, ambiguous, CODEC_IDX_TLV_FIXTURE_AMBIGUOUS, ambiguous());
BENCHMARK_CAPTURE(Decode, ambiguous, CODEC_IDX_TLV_FIXTURE_AMBIGUOUS, ambiguous());
