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

namespace fs = std::filesystem;
using tessar_interop::ErlangReference;

namespace {

const fs::path kMessages = fs::path(TESSAR_SOURCE_DIR) / "tests" / "interop" / "messages";

const char *const kNames[] = {
    "rrc-rrc-connection-setup", "rrc-system-information", "s1ap-e-rab-setup-request", "s1ap-initial-ue-message",
    "s1ap-paging",              "s1ap-reset",             "s1ap-s1-setup-request",    "s1ap-s1-setup-response",
};

std::string hex(const uint8_t *p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> unhex(const std::string &s)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back((uint8_t)std::stoul(s.substr(i, 2), nullptr, 16));
    return v;
}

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

INSTANTIATE_TEST_SUITE_P(Messages, MainRoad, ::testing::ValuesIn(kNames), [](const auto &info) {
    std::string n = info.param;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
});

}  // namespace
