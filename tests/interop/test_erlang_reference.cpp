// Smoke tests of the Erlang reference on the S1AP (aligned PER) and RRC
// (unaligned PER) messages of messages/: Erlang encodes each value, decodes
// the bytes back to it, and the helper's decode/compare requests work.
#include "erlang_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

namespace fs = std::filesystem;
using tessar_interop::Answer;
using tessar_interop::ErlangReference;

namespace {

const fs::path kMessages = fs::path(TESSAR_SOURCE_DIR) / "tests" / "interop" / "messages";

struct Corpus {
    const char *file;
    const char *codec;
    std::vector<const char *> messages;
};

void PrintTo(const Corpus &c, std::ostream *os) { *os << c.file << " " << c.codec; }

const std::vector<Corpus> &corpora()
{
    static const std::vector<Corpus> c = {
        { "s1ap_14_4_0.asn", "per",
          { "s1ap-s1-setup-request", "s1ap-s1-setup-response", "s1ap-reset", "s1ap-paging",
            "s1ap-initial-ue-message", "s1ap-e-rab-setup-request" } },
        { "rrc_8_6_0.asn", "uper", { "rrc-system-information", "rrc-rrc-connection-setup" } },
    };
    return c;
}

class ErlangReferenceTest : public ::testing::TestWithParam<Corpus> {
protected:
    void SetUp() override
    {
        TESSAR_NEED_CORPUS_FILE(GetParam().file);
        module_file_ = tessar_test::corpus_file(GetParam().file);
    }
    // Compiles the module with Erlang (once; later runs use the cache).
    void need_erlang()
    {
        TESSAR_NEED_ERLANG();
        ref_ = std::make_unique<ErlangReference>(module_file_, GetParam().codec);
        ASSERT_EQ(ref_->prepare(), "");
    }
    fs::path module_file_;
    std::unique_ptr<ErlangReference> ref_;
};

bool is_hex(const std::string &s)
{
    return !s.empty() && s.size() % 2 == 0 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// Every named message has a file whose header names this corpus module.
TEST_P(ErlangReferenceTest, MessageFilesNameTheirModule)
{
    for (const char *name : GetParam().messages) {
        SCOPED_TRACE(name);
        fs::path file = kMessages / (std::string(name) + ".term");
        ASSERT_TRUE(fs::exists(file));
        auto header = tessar_interop::read_message_header(file);
        EXPECT_EQ(header.corpus + ".asn", GetParam().file);
        EXPECT_EQ(header.codec, GetParam().codec);
        EXPECT_FALSE(header.type.empty());
    }
}

// Erlang encodes each message, decodes the bytes back to the same value, and
// decodes them again through the plain decode and compare requests.
TEST_P(ErlangReferenceTest, MessagesEncodeAndRoundTrip)
{
    need_erlang();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::string> requests;
    for (const char *name : GetParam().messages)
        requests.push_back(ErlangReference::message_request(kMessages / (std::string(name) + ".term")));
    std::vector<Answer> encoded = ref_->run(requests);

    std::vector<std::string> checks;
    for (size_t i = 0; i < encoded.size(); ++i) {
        SCOPED_TRACE(GetParam().messages[i]);
        ASSERT_TRUE(encoded[i].ok) << encoded[i].text;
        ASSERT_TRUE(is_hex(encoded[i].text)) << encoded[i].text;
        fs::path file = kMessages / (std::string(GetParam().messages[i]) + ".term");
        auto header = tessar_interop::read_message_header(file);
        checks.push_back(ErlangReference::message_decodes_to_request(file, encoded[i].text));
        checks.push_back(ErlangReference::decode_request(header.type, encoded[i].text));
    }
    std::vector<Answer> answers = ref_->run(checks);
    for (size_t i = 0; i < encoded.size(); ++i) {
        SCOPED_TRACE(GetParam().messages[i]);
        EXPECT_TRUE(answers[2 * i].ok) << answers[2 * i].text;
        EXPECT_TRUE(answers[2 * i + 1].ok) << answers[2 * i + 1].text;
        EXPECT_NE(answers[2 * i + 1].text.find("#{"), std::string::npos) << answers[2 * i + 1].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ErlangReferenceTest, ::testing::ValuesIn(corpora()),
                         [](const auto &info) {
                             return std::string(info.param.codec) == "per" ? std::string("S1apAper")
                                                                          : std::string("RrcUper");
                         });

// The compare and error paths: a value that differs in one bit rate above
// 2^32, bytes cut short, and a value out of its type's range are all reported
// as errors, not as matches.
TEST(ErlangReferenceErrors, MismatchesAndBadInputAreReported)
{
    TESSAR_NEED_ERLANG();
    TESSAR_NEED_CORPUS_FILE("s1ap_14_4_0.asn");
    fs::path module = tessar_test::corpus_file("s1ap_14_4_0.asn");
    ErlangReference ref(module, "per");
    ASSERT_EQ(ref.prepare(), "");

    const std::string qos =
        "#{'e-RAB-MaximumBitrateDL' => 10000000000, 'e-RAB-MaximumBitrateUL' => 4294967296, "
        "'e-RAB-GuaranteedBitrateDL' => 4294967297, 'e-RAB-GuaranteedBitrateUL' => 0}";
    std::string other = qos;
    other.replace(other.find("4294967297"), 10, "4294967298");
    Answer enc = ref.encode("GBR-QosInformation", qos);
    ASSERT_TRUE(enc.ok) << enc.text;
    ASSERT_TRUE(is_hex(enc.text));
    std::string cut = enc.text.substr(0, enc.text.size() - 2);

    std::vector<Answer> a = ref.run({
        ErlangReference::decodes_to_request("GBR-QosInformation", enc.text, qos),
        ErlangReference::decodes_to_request("GBR-QosInformation", enc.text, other),
        ErlangReference::decode_request("GBR-QosInformation", cut),
        ErlangReference::encode_request("BitRate", "10000000001"),
        ErlangReference::decode_request("GBR-QosInformation", enc.text),
    });
    EXPECT_TRUE(a[0].ok) << a[0].text;
    EXPECT_FALSE(a[1].ok);
    EXPECT_FALSE(a[2].ok);
    EXPECT_FALSE(a[3].ok);
    ASSERT_TRUE(a[4].ok) << a[4].text;
    EXPECT_NE(a[4].text.find("10000000000"), std::string::npos) << a[4].text;
}
