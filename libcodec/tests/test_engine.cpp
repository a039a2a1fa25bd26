// The codec engine: direct and envelope paths, the table's 0x800 hint, light
// and any calls, the protocol hook, value ownership, argument checks.
#include <gtest/gtest.h>
#include "hand_tables.h"
#include "test_routines.h"

using namespace orvane_test;

namespace {

uint32_t g_hookResult = 0;
int g_hookCalls = 0;
uint32_t drop_hook(uint8_t, uint16_t, void *, uint32_t, uint32_t)
{
    ++g_hookCalls;
    return g_hookResult;
}
uint16_t index_of(uint8_t procCode, uint8_t msgType) { return procCode == 4 && msgType == 0 ? 0 : 0xFFFF; }

// The engine hands whole-message decoders uncleared memory, so the blob's
// octet count is set here rather than read from the new value.
void engine_blob_dec(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    static_cast<Blob *>(v)->n = 0;
    blob_dec(d, v, ctx);
}

// A decoder that reports one unknown IE of criticality ignore.
void noisy_dec(const AsnDescriptor *d, void *v, AsnCtx *ctx)
{
    engine_blob_dec(d, v, ctx);
    AsnCheckUnknownPdu(ctx, 77, 1);
}

struct Engine : ::testing::Test {
    AsnDescriptor blob = blob_desc();
    CodecMsgEntry msgs[1] = {};
    CodecProtocol protos[3] = {};
    AsnCtx *ctx = nullptr;
    void SetUp() override
    {
        install_hooks();
        blob.dec = engine_blob_dec;
        msgs[0].procCode = 4;
        msgs[0].msgType = 0;
        msgs[0].criticality = 1;
        msgs[0].desc = &blob;
        protos[0].protocolId = 2;   // envelope: aligned, below 10
        protos[0].aligned = 1;
        protos[0].msgCount = 1;
        protos[0].msgs = msgs;
        protos[0].msgIndexOf = index_of;
        protos[1] = protos[0];
        protos[1].protocolId = 12;  // aligned, direct
        protos[2] = protos[0];
        protos[2].protocolId = 13;  // unaligned, direct
        protos[2].aligned = 0;
        CodecCreateParam p{};
        p.protocolCount = 3;
        p.protocols = protos;
        ctx = CodecCreate(&p);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override { CodecDestroy(ctx); }
};

}  // namespace

TEST_F(Engine, EnvelopeCarriesTheHint)
{
    Stream s(400);
    Blob v{ 128, 0x11, {} };
    ASSERT_EQ(CodecPerEncode(ctx, 2, 0, &v, sizeof v, &s.s), 0u);
    // index 0 (ext 0, 2 bits), pad, procCode, criticality 01, pad, length 0x8080.
    EXPECT_EQ(hex(s.bytes.data(), 5), "0004408080");
    EXPECT_EQ(s.s.size, 5u + 128);
    EXPECT_EQ(blob.attrs & 0x800, 0);  // the shared table is not written
    // A table that carries the hint reserves two octets at once; a short
    // value moves down into one.
    blob.attrs |= 0x800;
    Stream u(400);
    ASSERT_EQ(CodecPerEncode(ctx, 2, 0, &v, sizeof v, &u.s), 0u);
    EXPECT_EQ(hex(u.bytes.data(), u.s.size), hex(s.bytes.data(), s.s.size));
    Stream t(400);
    v.n = 3;
    ASSERT_EQ(CodecPerEncode(ctx, 2, 0, &v, sizeof v, &t.s), 0u);
    EXPECT_EQ(hex(t.bytes.data(), t.s.size), "00044003111111");
    EXPECT_TRUE(blob.attrs & 0x800);

    // Decode it back: the unknown IE of criticality ignore gives result 1 and the value.
    blob.dec = noisy_dec;
    uint16_t idx = 99;
    void *out = nullptr;
    uint32_t size = 0;
    Stream in(std::vector<uint8_t>(t.bytes.begin(), t.bytes.begin() + t.s.size));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &in.s), ASN_ERR_FAIL);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(size, sizeof(Blob));
    EXPECT_EQ(static_cast<Blob *>(out)->data[2], 0x11);
    EXPECT_EQ(ctx->diag.level, 2);
    CodecPerFreeDecode(ctx, 2, out);
}

TEST_F(Engine, EnvelopeFailures)
{
    uint16_t idx = 0;
    void *out = nullptr;
    uint32_t size = 0;
    Stream unknownProc(unhex("00054003111111"));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &unknownProc.s), ASN_ERR_DECODE);
    EXPECT_EQ(out, nullptr);
    Stream truncated(unhex("000440"));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &truncated.s), ASN_ERR_DECODE);
    // Fault mend: the value may not run past its open type (2 octets given, 3 read).
    Stream overrun(unhex("00044002111111"));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &overrun.s), ASN_ERR_BUF_END);
    ASSERT_NE(out, nullptr);  // the value still belongs to the caller
    CodecPerFreeDecode(ctx, 2, out);
}

// What an input cut short gives depends on where the cut falls (usage.md,
// "Result codes"): through the envelope the open type's length notices it
// (6, the cause in ret), on the direct path the routine that meets the end
// reports (the level stays as the findings left it), and a cut that leaves
// out only flag bits, which read as 0 past the end, decodes with 0.
TEST_F(Engine, CutInputResults)
{
    AsnDescriptor seqExt{};  // an extensible SEQUENCE that knows no additions
    seqExt.csize = 1;
    seqExt.attrs = ASN1C_ATTR_EXT;
    seqExt.enc = AsnPerEncodeSequenceBaldExt;
    seqExt.dec = AsnPerDecodeSequenceBaldExt;
    // extension bit 1, one addition (count 0, presence bit 1), its length 2
    // and its two octets
    const char *withAddition = "808002AABB";
    struct Cut {
        const char *what;
        const AsnDescriptor *desc;
        uint16_t protocol;
        const char *hex;
        size_t keep;  // octets left
        uint32_t result, ret;
        uint8_t level, flags;
    } cuts[] = {
        { "envelope, whole", &blob, 2, "00044003111111", 7, 0, 0, 0, 0 },
        { "envelope, in the value", &blob, 2, "00044003111111", 5, ASN_ERR_DECODE, ASN_ERR_BUF_END, 10, 0 },
        { "envelope, in its header", &blob, 2, "00044003111111", 2, ASN_ERR_DECODE, 0, 0, 0 },
        { "direct, in a value", &g_HtADescriptors[HT_SMALL], 12, "04D2", 1, ASN_ERR_BUF_END, ASN_ERR_BUF_END, 0, 0 },
        { "direct, unknown addition whole", &seqExt, 12, withAddition, 5, 0, 0, 0, 1 },
        { "direct, in an unknown addition", &seqExt, 12, withAddition, 4, ASN_ERR_NOT_IMPL, ASN_ERR_NOT_IMPL, 0, 1 },
        { "direct, before its length", &seqExt, 12, withAddition, 2, ASN_ERR_NOT_IMPL, ASN_ERR_NOT_IMPL, 0, 1 },
        // the presence bit cut off reads 0: no addition, nothing flagged
        { "direct, before its presence bit", &seqExt, 12, withAddition, 1, 0, 0, 0, 0 },
        // the BOOLEAN's bit cut off reads FALSE
        { "direct, a BOOLEAN", &g_HtUDescriptors[HT_BOOL], 13, "80", 0, 0, 0, 0, 0 },
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.what);
        msgs[0].desc = const_cast<AsnDescriptor *>(c.desc);
        std::vector<uint8_t> bytes = unhex(c.hex);
        Stream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.keep));
        uint16_t idx = 0;
        void *out = nullptr;
        uint32_t size = 0;
        ctx->flags = 0;
        EXPECT_EQ(CodecPerDecode(ctx, c.protocol, &idx, &out, &size, &in.s), c.result);
        EXPECT_EQ(ctx->ret, c.ret);
        EXPECT_EQ(ctx->diag.level, c.level);
        EXPECT_EQ(ctx->flags & 1u, c.flags);
        if (c.desc->dec == AsnPerDecodeBool) EXPECT_EQ(*static_cast<uint8_t *>(out), 0);
        CodecPerFreeDecode(ctx, c.protocol, out);
    }
    // A value of 16K octets or more goes into the envelope in fragments: cut
    // inside them, the length cannot be read (19).
    msgs[0].desc = &blob;
    Stream s(20100);
    Blob big{ 20000, 0x33, {} };
    ASSERT_EQ(CodecPerEncode(ctx, 2, 0, &big, sizeof big, &s.s), 0u);
    Stream in(std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + 100));
    uint16_t idx = 0;
    void *out = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &in.s), ASN_ERR_DECODE);
    EXPECT_EQ(ctx->ret, ASN_ERR_LENGTH);
    EXPECT_EQ(ctx->diag.level, 10);
    CodecPerFreeDecode(ctx, 2, out);
    // A call refused on its arguments leaves the diagnosis of the call before.
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, nullptr, &size, &in.s), ASN_ERR_PARAM);
    EXPECT_EQ(ctx->diag.level, 10);
}

TEST_F(Engine, DirectPathsPadTheLastOctet)
{
    Stream s(16, 0xFF);
    Blob v{ 2, 0x5A, {} };
    // The blob writes whole octets; a one-bit prefix shows the padding.
    blob.enc = [](const AsnDescriptor *d, void *val, AsnCtx *c) {
        c->ret = asn_test_put_bit(c);
        if (!c->ret) blob_enc(d, val, c);
    };
    ASSERT_EQ(CodecPerEncode(ctx, 13, 0, &v, sizeof v, &s.s), 0u);
    EXPECT_EQ(s.s.size, 3u);
    EXPECT_EQ(hex(s.bytes.data(), 3), "AD2D00");
    EXPECT_EQ(s.s.bitPos, 24u);
}

TEST_F(Engine, DirectDecodeOwnershipAndIndexCheck)
{
    uint16_t idx = 0;
    void *out = nullptr;
    uint32_t size = 0;
    Stream shortIn(unhex("0102"));
    EXPECT_EQ(CodecPerDecode(ctx, 13, &idx, &out, &size, &shortIn.s), ASN_ERR_BUF_END);
    ASSERT_NE(out, nullptr);                   // handed out after a failure too
    CodecPerFreeDecode(ctx, 13, out);
    idx = 1;                                   // fault mend: index checked
    out = nullptr;
    EXPECT_EQ(CodecPerDecode(ctx, 13, &idx, &out, &size, &shortIn.s), ASN_ERR_INDEX);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Engine, HookDropsTheMessage)
{
    ctx->protocols[13].hook = drop_hook;
    g_hookResult = ASN_ERR_DROPPED;
    g_hookCalls = 0;
    Stream s(16);
    Blob v{ 2, 1, {} };
    EXPECT_EQ(CodecPerEncode(ctx, 13, 0, &v, sizeof v, &s.s), ASN_ERR_DROPPED);
    EXPECT_EQ(s.s.bitPos, 0u);
    ctx->protocols[2].hook = drop_hook;
    uint16_t idx = 0;
    void *out = nullptr;
    uint32_t size = 0;
    Stream in(unhex("00044003111111"));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &in.s), ASN_ERR_DROPPED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_hookCalls, 2);
    g_hookResult = 0;
    Stream again(unhex("00044003111111"));
    EXPECT_EQ(CodecPerDecode(ctx, 2, &idx, &out, &size, &again.s), 0u);
    CodecPerFreeDecode(ctx, 2, out);
}

TEST_F(Engine, ArgumentChecks)
{
    Stream s(16);
    Blob v{};
    EXPECT_EQ(CodecPerEncode(nullptr, 2, 0, &v, sizeof v, &s.s), ASN_ERR_PARAM);
    EXPECT_EQ(CodecPerEncode(ctx, 26, 0, &v, sizeof v, &s.s), ASN_ERR_PARAM);
    EXPECT_EQ(CodecPerEncode(ctx, 5, 0, &v, sizeof v, &s.s), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(CodecPerEncode(ctx, 2, 1, &v, sizeof v, &s.s), ASN_ERR_INDEX);
    EXPECT_EQ(CodecPerEncode(ctx, 2, 0, &v, 2, &s.s), ASN_ERR_INDEX);
    EXPECT_EQ(CodecGetMsgInfo(ctx, 2, 0), &ctx->protocols[2].msgs[0]);
    EXPECT_EQ(CodecGetMsgInfo(ctx, 2, 1), nullptr);
    CodecPoolClass tooSmall[] = { { 32, 4 } };  // fault mend: class 0 holds 64
    CodecCreateParam p{};
    p.protocolCount = 1;
    p.protocols = protos;
    p.poolClassCount = 1;
    p.poolClasses = tooSmall;
    EXPECT_EQ(CodecCreate(&p), nullptr);
    EXPECT_EQ(CodecCreate(nullptr), nullptr);
}

TEST(EngineLight, LightAndAnyCalls)
{
    install_hooks();
    AsnDescriptor blob = blob_desc();
    Blob v{ 2, 0x42, {} };
    Stream s(8);
    ASSERT_EQ(CodecPerEncodeLight(&blob, &v, sizeof v, &s.s), 0u);
    EXPECT_EQ(s.s.size, 2u);
    EXPECT_EQ(CodecPerEncodeLight(&blob, &v, 2, &s.s), ASN_ERR_PARAM);
    Blob back{ 2, 0, {} };
    uint32_t size = sizeof back;
    s.s.size = 2;
    ASSERT_EQ(CodecPerDecodeLight(&blob, &back, &size, &s.s), 0u);
    EXPECT_EQ(back.data[1], 0x42);
    size = 2;
    EXPECT_EQ(CodecPerDecodeLight(&blob, &back, &size, &s.s), ASN_ERR_PARAM);

    CodecProtocol proto{};
    CodecCreateParam p{};
    p.protocolCount = 1;
    p.protocols = &proto;
    AsnCtx *ctx = CodecCreate(&p);
    ASSERT_NE(ctx, nullptr);
    Stream a(8);
    a.s.bitPos = 8;  // written from the current position
    ASSERT_EQ(CodecUperEncodeAny(ctx, &blob, &v, &a.s), 0u);
    EXPECT_EQ(a.s.bitPos, 24u);
    EXPECT_EQ(ctx->aligned, 0);
    a.s.bitPos = 8;
    uint32_t dummy = 0;
    ASSERT_EQ(CodecUperDecodeAny(ctx, &blob, &back, &dummy, &a.s), 0u);
    EXPECT_EQ(CodecUperDecodeAny(ctx, &blob, &back, nullptr, &a.s), ASN_ERR_PARAM);
    CodecDestroy(ctx);
}

TEST_F(Engine, OptionsAllocatorsAndProcedure)
{
    // Records with an identifier above 25 are ignored: that slot has no messages.
    CodecProtocol extra = protos[0];
    extra.protocolId = 26;
    CodecProtocol both[2] = { protos[0], extra };
    CodecCreateParam p{};
    p.protocolCount = 2;
    p.protocols = both;
    AsnCtx *c2 = CodecCreate(&p);
    ASSERT_NE(c2, nullptr);
    Stream s(16);
    Blob v{ 1, 1, {} };
    EXPECT_EQ(CodecPerEncode(c2, 25, 0, &v, sizeof v, &s.s), ASN_ERR_UNSUPPORTED);
    CodecDestroy(c2);

    uint8_t proc[16];
    for (int i = 0; i < 16; i++) proc[i] = (uint8_t)i;
    CodecMakeProcedure(ctx, proc);
    EXPECT_EQ(memcmp(ctx->procedure, proc, 16), 0);
    CodecMakeProcedure(nullptr, proc);

    auto myAlloc = [](AsnBufferPool *, uint32_t n) -> void * { return calloc(1, n); };
    auto myFree = [](AsnBufferPool *, void *q) { free(q); };
    CodecRegAllocator(ctx, 13, myAlloc, nullptr);  // both needed: nothing changes
    EXPECT_EQ(ctx->protocols[13].alloc, AsnAllocBuffer);
    CodecRegAllocator(ctx, 13, myAlloc, myFree);
    EXPECT_EQ(ctx->protocols[13].free, static_cast<CodecFreeFn>(myFree));
    uint16_t idx = 0;
    void *out = nullptr;
    uint32_t size = 0;
    Stream in(unhex("AABBCC"));
    ASSERT_EQ(CodecPerDecode(ctx, 13, &idx, &out, &size, &in.s), 0u);
    CodecPerFreeDecode(ctx, 13, out);

    CodecIgnoreIeList list{};
    list.count = 2;
    list.entries[0] = { 0xFFFF, 5, 2 };
    list.entries[1] = { 1, 6, 2 };
    CodecSetOption(ctx, 0, 1, &list);  // reserved non-zero: nothing
    EXPECT_EQ(ctx->ignoreIe, nullptr);
    CodecSetOption(ctx, 0, 0, &list);
    ASSERT_NE(ctx->ignoreIe, nullptr);
    EXPECT_EQ(ctx->ignoreIe->count, 2);
    CodecIgnoreIe e{ 7, 7, 7 };
    CodecSetOption(ctx, 1, 0, &e);
    EXPECT_EQ(ctx->ignoreIe->count, 3);
    CodecSetOption(ctx, 0, 0, nullptr);
    EXPECT_EQ(ctx->ignoreIe, nullptr);
}

TEST(EngineHooks, NothingWithoutAllocationHooks)
{
    AsnSystemHooks none{};
    AsnSystemImplement(&none);
    CodecProtocol proto{};
    CodecCreateParam p{};
    p.protocolCount = 1;
    p.protocols = &proto;
    EXPECT_EQ(CodecCreate(&p), nullptr);
    CodecPoolClass cls[] = { { 64, 1 } };
    EXPECT_EQ(AsnCreateBufferPool(cls, 1), nullptr);
    uint32_t handle = 99;
    EXPECT_EQ(AsnSmCreate(&handle), 0u);
    EXPECT_EQ(handle, 0u);
    install_hooks();
}

TEST(MoreBodies, SemiConstrained16RealTextAndShortStrings)
{
    uint16_t v16;
    Stream a(unhex("0201F4"));
    ASSERT_EQ(AsnPerGet16IntSc(&a.s, 10, &v16, 1), 0u);
    EXPECT_EQ(v16, 510);
    double d = 0;
    Stream r(unhex("04312E3235"));  // "1.25"
    ASSERT_EQ(AsnPerGetRealBase10(&r.s, &d, 1), 0u);
    EXPECT_EQ(d, 1.25);
    Stream e(unhex("00"));
    EXPECT_EQ(AsnPerGetRealBase10(&e.s, &d, 1), ASN_ERR_DECODE);
    Stream past(unhex("05312E"));
    EXPECT_EQ(AsnPerGetRealBase10(&past.s, &d, 1), ASN_ERR_BUF_END);
    Stream w(8);
    const uint8_t txt[] = { 'a', 'b' };
    ASSERT_EQ(AsnPerPutNotKnowMultiCharStrArr(&w.s, 0, &w.s.bitPos, txt, 2, 1), 0u);
    EXPECT_EQ(w.used(), "026162");
    uint32_t p;
    EXPECT_EQ(AsnPerPutNotKnowMultiCharStrArr(&w.s, 0, &p, txt, 16384, 1), ASN_ERR_ENC_RANGE);
}
