// The main road on the corpus modules: each message of messages/ is filled
// through the C structures tessar-cli generated at build time, encoded with
// liborvane and compared with Erlang's bytes for the same value; Erlang's
// bytes are decoded back to the very value that was filled (compared byte for
// byte, the decoder's allocations zeroed first) and re-encoded; and Erlang
// decodes our bytes to the message's value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "asn_codec_api.h"
#include "erlang_reference.h"
#include "interop_session.h"
#include "test_env.h"

namespace fs = std::filesystem;
using tessar_interop::ErlangReference;
using tessar_interop::hex;
using tessar_interop::unhex;

namespace {

const fs::path kMessages = fs::path(TESSAR_SOURCE_DIR) / "tests" / "interop" / "messages";

const char *const kNames[] = {
    "rrc-rrc-connection-setup", "rrc-system-information", "s1ap-e-rab-setup-request", "s1ap-initial-ue-message",
    "s1ap-paging",              "s1ap-reset",             "s1ap-s1-setup-request",    "s1ap-s1-setup-response",
};

// Decoded values start zeroed, so that parts the decoder does not write
// compare equal with the zeroed value the fill started from...
void *zeroed_alloc(AsnBufferPool *pool, uint32_t size)
{
    void *p = AsnAllocBuffer(pool, size);
    if (p) std::memset(p, 0, size);
    return p;
}

// ...or start as garbage, which the decoder must overwrite wherever the value
// says something (presence bits, counts, choice indexes, members).
void *poisoned_alloc(AsnBufferPool *pool, uint32_t size)
{
    void *p = AsnAllocBuffer(pool, size);
    if (p) std::memset(p, 0xA5, size);
    return p;
}

class MainRoad : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        for (const InteropSuite *s : InteropSuites())
            for (size_t i = 0; i < s->count; ++i)
                if (std::strcmp(s->messages[i].name, GetParam()) == 0) {
                    suite_ = s;
                    msg_ = &s->messages[i];
                }
        // The code is generated at build time from the corpus folder the
        // configuration found.
        TESSAR_NEED(suite_ != nullptr, std::string("generated code for ") + GetParam() +
                                           ", whose corpus module was absent when the build was configured");
        TESSAR_NEED_ERLANG();
        ctx_ = InteropCreate(suite_);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override { CodecDestroy(ctx_); }

    std::string encode(const void *value)
    {
        std::vector<uint8_t> buf(4096);
        uint32_t len = 0;
        uint32_t rc = InteropEncode(ctx_, suite_, msg_, value, buf.data(), (uint32_t)buf.size(), &len);
        EXPECT_EQ(rc, 0u) << "encode of " << msg_->name;
        return hex(buf.data(), len);
    }

    const InteropSuite *suite_ = nullptr;
    const InteropMessage *msg_ = nullptr;
    AsnCtx *ctx_ = nullptr;
};

TEST_P(MainRoad, BytesAndValuesMatchErlang)
{
    std::vector<uint8_t> value(msg_->size);
    msg_->fill(value.data());
    const std::string ours = encode(value.data());
    ASSERT_FALSE(ours.empty());

    const fs::path file = kMessages / (std::string(GetParam()) + ".term");
    ErlangReference ref(tessar_test::corpus_file(suite_->corpus), suite_->codec);
    ASSERT_EQ(ref.prepare(), "");
    auto answers = ref.run({ ErlangReference::message_request(file),
                             ErlangReference::message_decodes_to_request(file, ours) });
    ASSERT_TRUE(answers[0].ok) << answers[0].text;
    const std::string &theirs = answers[0].text;
    EXPECT_TRUE(answers[1].ok) << "Erlang does not decode our bytes " << ours << " to the message: " << answers[1].text;
    if (msg_->departure)
        EXPECT_NE(ours, theirs) << "the departure \"" << msg_->departure << "\" no longer shows in the bytes";
    else
        EXPECT_EQ(ours, theirs);

    // Erlang's bytes decode to the value that was filled (compared byte for
    // byte where the decoder's memory started zeroed), which encodes to our
    // bytes again (also where it started as garbage).
    std::vector<uint8_t> in = unhex(theirs);
    for (bool zeroed : { true, false }) {
        SCOPED_TRACE(zeroed ? "decoding into zeroed memory" : "decoding into garbage");
        CodecRegAllocator(ctx_, suite_->protocol->protocolId, zeroed ? zeroed_alloc : poisoned_alloc, AsnFreeBuffer);
        void *decoded = nullptr;
        uint16_t index = 0;
        uint32_t rc = InteropDecode(ctx_, suite_, msg_, in.data(), (uint32_t)in.size(), &decoded, &index);
        EXPECT_EQ(rc, 0u) << "decode of Erlang's " << theirs;
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(index, msg_->msgIndex);
        if (rc == 0 && zeroed) {
            std::string diff;
            for (uint32_t i = 0; i < msg_->size && diff.size() < 400; ++i) {
                uint8_t got = static_cast<const uint8_t *>(decoded)[i];
                if (got != value[i]) diff += " @" + std::to_string(i) + ":" + hex(&value[i], 1) + "->" + hex(&got, 1);
            }
            EXPECT_EQ(diff, "") << "decoded value differs from the filled one (offset:filled->decoded)";
        }
        if (rc == 0) EXPECT_EQ(encode(decoded), ours);
        InteropFree(ctx_, suite_, decoded);
    }
}

#ifdef TESSAR_INTEROP_S1AP
// S1AP InitialUEMessages that Erlang writes and whose content our value
// cannot hold whole. A NAS-PDU one octet longer than its C array fails (22)
// instead of losing its tail. An IE that the object set does not know is
// skipped: the C value keeps it as an item without alternative (index 0,
// which does not encode: 14) and the diagnosis records it, so the envelope
// decode gives 1 at the level of its criticality (2 ignore, 9 reject).
TEST(MainRoadLostContent, S1apInitialUeMessages)
{
    if (!tessar_interop::erlang_available()) GTEST_SKIP() << "erl/escript not found: install erlang-base and erlang-asn1";
    const InteropSuite *suite = &g_interopS1ap;
    const InteropMessage *msg = nullptr;
    for (size_t i = 0; i < suite->count; ++i)
        if (std::strcmp(suite->messages[i].name, "s1ap-initial-ue-message") == 0) msg = &suite->messages[i];
    ASSERT_NE(msg, nullptr);
    const std::string first = "#{id => 8, criticality => reject, value => 1}";
    const std::string last = "#{id => 134, criticality => ignore, value => 'mo-Signalling'}";
    auto nas = [](int octets) {
        return "#{id => 26, criticality => reject, value => <<16#27:" + std::to_string(8 * octets) + ">>}";
    };
    auto unknown = [](const char *criticality) {
        return std::string("#{id => 999, criticality => ") + criticality +
               ", value => {asn1_OPENTYPE, <<16#30, 16#31>>}}";
    };
    struct Row {
        const char *name;
        std::string ie;          // the IE between the first and the last
        uint32_t code;           // of the envelope decode
        uint8_t level;           // diagnosis level
        int recorded;            // criticality recorded for IE 999, -1: no record
    };
    const Row rows[] = {
        { "nas-pdu-255-of-255", nas(255), 0, 0, -1 },
        { "nas-pdu-256-of-255", nas(256), ASN_ERR_BUF_END, 10, -1 },
        { "unknown-ie-ignore", unknown("ignore"), ASN_ERR_FAIL, 2, 1 },
        { "unknown-ie-reject", unknown("reject"), ASN_ERR_FAIL, 9, 0 },
    };
    tessar_interop::ErlangReference ref(tessar_test::corpus_file(suite->corpus), suite->codec);
    ASSERT_EQ(ref.prepare(), "");
    std::vector<std::string> requests;
    for (const Row &r : rows)
        requests.push_back(tessar_interop::ErlangReference::encode_request(
            "S1AP-PDU", "{initiatingMessage, #{procedureCode => 12, criticality => ignore, value => "
                        "#{protocolIEs => [" + first + ", " + r.ie + ", " + last + "]}}}"));
    auto answers = ref.run(requests);
    AsnCtx *ctx = InteropCreate(suite);
    ASSERT_NE(ctx, nullptr);
    CodecRegAllocator(ctx, suite->protocol->protocolId, poisoned_alloc, AsnFreeBuffer);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(answers[i].ok) << answers[i].text;
        std::vector<uint8_t> in = unhex(answers[i].text);
        void *decoded = nullptr;
        uint16_t index = 0;
        EXPECT_EQ(InteropDecode(ctx, suite, msg, in.data(), (uint32_t)in.size(), &decoded, &index), r.code);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(ctx->diag.level, r.level);
        bool recorded = false;
        for (uint32_t k = 0; k < ctx->diag.ieCount; ++k)
            if (ctx->diag.ies[k].ieId == 999) {
                recorded = true;
                EXPECT_EQ(ctx->diag.ies[k].criticality, r.recorded);
            }
        EXPECT_EQ(recorded, r.recorded >= 0);
        if (r.code != ASN_ERR_BUF_END) {
            uint16_t ids[4] = {};
            uint8_t choices[4] = {};
            ASSERT_EQ(InteropS1apInitialUeIes(decoded, ids, choices, 4), 3u);
            EXPECT_EQ(ids[0], 8);
            EXPECT_EQ(ids[2], 134);
            EXPECT_NE(choices[0], 0);
            EXPECT_NE(choices[2], 0);
            EXPECT_EQ(choices[1] == 0, r.recorded >= 0);
            std::vector<uint8_t> out(1024);
            uint32_t len = 0;
            EXPECT_EQ(InteropEncode(ctx, suite, msg, decoded, out.data(), (uint32_t)out.size(), &len),
                      r.recorded >= 0 ? ASN_ERR_UNSUPPORTED : 0u);
            if (r.recorded < 0) EXPECT_EQ(hex(out.data(), len), answers[i].text);
        }
        InteropFree(ctx, suite, decoded);
    }
    CodecDestroy(ctx);
}
#endif

INSTANTIATE_TEST_SUITE_P(Messages, MainRoad, ::testing::ValuesIn(kNames), [](const auto &info) {
    std::string n = info.param;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
});

}  // namespace
