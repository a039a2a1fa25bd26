// Nanoseconds per message for the 3GPP-shaped message of the hand tables:
// a protocol-IE container with six IEs (open types, an extensible SEQUENCE
// with additions, an extensible CHOICE, a bounded list), both PER variants,
// through the routines directly and through the engine's envelope.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "asn_per_dec.h"
#include "asn_per_enc.h"
#include "hand_tables.h"

namespace {

// This fixed value is encoded and decoded by every benchmark, so each timing covers the same bits.
HtMsg sample()
{
    HtMsg m{};
    m.small = 1234;
    m.inner.a = 1;
    m.inner.optionFlags[0] = 0x7;
    m.inner.b.count = 3;
    m.inner.b.item[0] = 0xDE;
    m.inner.c.choice = 2;
    m.inner.c.u.y.count = 5;
    memcpy(m.inner.c.u.y.item, "hello", 5);
    m.inner.d = 40000;
    m.inner.e = 1;
    m.optionFlags[0] = 0x3;
    m.items.count = 3;
    m.items.item[1] = 128;
    m.choice.choice = 3;
    m.choice.u.z = 1;
    m.colour = 2;
    m.flags = 0xABC;
    return m;
}

struct Fixture {
    AsnCtx *ctx;
    CodecProtocol protos[2]{};
    CodecMsgEntry msgs[1]{};
    Fixture()
    {
        // Only the allocation and release hooks are supplied, and the other six stay null. They
        // are installed before CodecCreate runs.
        static const AsnSystemHooks hooks = { malloc, free, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        AsnSystemImplement(&hooks);
        msgs[0].procCode = 4;
        msgs[0].desc = &g_HtADescriptors[HT_MSG];
        protos[0].protocolId = 1;
        protos[0].aligned = 1;
        protos[0].msgCount = 1;
        protos[0].msgs = msgs;
        // Every pair of bytes maps to index 0, so every lookup lands on the single message entry,
        // whose descriptor is the aligned HT_MSG one.
        protos[0].msgIndexOf = [](uint8_t, uint8_t) -> uint16_t { return 0; };
        CodecCreateParam p{};
        p.protocolCount = 1;
        p.protocols = protos;
        ctx = CodecCreate(&p);
    }
    ~Fixture() { CodecDestroy(ctx); }
};

void Encode(benchmark::State &state)
{
    Fixture f;
    // An argument of 1 selects the aligned descriptor table and 0 the unaligned one. ctx->aligned
    // is set to match on every pass.
    uint8_t aligned = (uint8_t)state.range(0);
    AsnDescriptor *d = aligned ? &g_HtADescriptors[HT_MSG] : &g_HtUDescriptors[HT_MSG];
    HtMsg m = sample();
    std::vector<uint8_t> buf(256);
    AsnBitStream s{ (uint32_t)buf.size(), buf.data(), 0 };
    for (auto _ : state) {
        // Resetting the bit position makes each pass rewrite the same 256-byte buffer from its
        // start.
        s.bitPos = 0;
        f.ctx->stream = &s;
        f.ctx->aligned = aligned;
        f.ctx->ret = 0;
        d->enc(d, &m, f.ctx);
        if (f.ctx->ret) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buf.data());
    }
    // The final bit count is rounded up to whole octets, so 83 bits reports 11.
    state.counters["octets"] = (s.bitPos + 7) / 8;
}

void Decode(benchmark::State &state)
{
    Fixture f;
    uint8_t aligned = (uint8_t)state.range(0);
    AsnDescriptor *d = aligned ? &g_HtADescriptors[HT_MSG] : &g_HtUDescriptors[HT_MSG];
    HtMsg m = sample(), out{};
    std::vector<uint8_t> buf(256);
    AsnBitStream s{ (uint32_t)buf.size(), buf.data(), 0 };
    f.ctx->stream = &s;
    f.ctx->aligned = aligned;
    // A single encode outside the timed loop produces the input. The stream size is then cut to
    // the encoded octets, so the decoder sees only those bytes.
    d->enc(d, &m, f.ctx);
    s.size = (s.bitPos + 7) / 8;
    for (auto _ : state) {
        s.bitPos = 0;
        f.ctx->ret = 0;
        // Clearing the diagnostic level and IE count makes every pass start from the same state as
        // the first.
        f.ctx->diag.level = 0;
        f.ctx->diag.ieCount = 0;
        d->dec(d, &out, f.ctx);
        if (f.ctx->ret) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
}

void EngineEnvelopeRoundTrip(benchmark::State &state)
{
    Fixture f;
    HtMsg m = sample();
    std::vector<uint8_t> buf(256);
    for (auto _ : state) {
        AsnBitStream s{ (uint32_t)buf.size(), buf.data(), 0 };
        // Protocol 1 and message index 0 match the fixture's only protocol and entry. The stream
        // is rebuilt each iteration from the start of the buffer.
        if (CodecPerEncode(f.ctx, 1, 0, &m, sizeof m, &s)) state.SkipWithError("encode failed");
        uint16_t idx = 0;
        void *value = nullptr;
        uint32_t size = 0;
        if (CodecPerDecode(f.ctx, 1, &idx, &value, &size, &s)) state.SkipWithError("decode failed");
        // Each decoded value is released inside the loop, so decoded values do not pile up over
        // the iterations.
        CodecPerFreeDecode(f.ctx, 1, value);
    }
}

}  // namespace

BENCHMARK(Encode)->Arg(1)->Arg(0)->ArgName("aligned");
BENCHMARK(Decode)->Arg(1)->Arg(0)->ArgName("aligned");
BENCHMARK(EngineEnvelopeRoundTrip);
