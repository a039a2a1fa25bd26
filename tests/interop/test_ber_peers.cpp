// BER and EPER through the tables tessar-cli generates from the fixture
// modules (fixtures/), against two independent implementations. For every
// row: our bytes; our decoder reads them back into memory full of garbage
// and writes them again; Erlang's asn1 encodes the same value to the same
// bytes, decodes ours to the value, and its bytes are read by our decoder;
// pyasn1 decodes ours under its own description of the module, constraints
// checked, to the value it reads from Erlang's bytes. A row whose bytes are
// the library's own form says how they differ and whether the peers still
// read them (if not, the row pins our bytes itself).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "asn_codec_api.h"
#include "erlang_reference.h"
#include "peer_rows.h"

namespace fs = std::filesystem;
using namespace tessar_interop;

namespace {

const fs::path kHere = fs::path(TESSAR_SOURCE_DIR) / "tests" / "interop";

// The light calls code aligned PER (and BER, which ignores alignment); a
// suite that Erlang checks as "uper" runs its routines unaligned.
bool unaligned(const PeerSuite &suite)
{
    return std::string(suite.codec) == "uper";
}

uint32_t run_unaligned(const AsnDescriptor *d, void *value, AsnBitStream *s, bool encode)
{
    AsnCtx ctx{};
    ctx.overflowList.next = ctx.overflowList.prev = &ctx.overflowList;
    uint32_t size = (uint32_t)d->csize;
    return encode ? CodecUperEncodeAny(&ctx, d, value, s) : CodecUperDecodeAny(&ctx, d, value, &size, s);
}

std::string encode(const AsnDescriptor *d, std::vector<uint8_t> &value, bool uper)
{
    std::vector<uint8_t> out(4096);
    AsnBitStream s{ (uint32_t)out.size(), out.data(), 0 };
    uint32_t rc = uper ? run_unaligned(d, value.data(), &s, true)
                       : CodecPerEncodeLight(d, value.data(), (uint32_t)value.size(), &s);
    return rc ? "ERR" + std::to_string(rc) : hex(out.data(), (s.bitPos + 7) / 8);
}

std::string encode(const PeerRow &r, bool uper)
{
    std::vector<uint8_t> value(r.desc->csize, 0);
    r.fill(value.data());
    return encode(r.desc, value, uper);
}

// Decodes into memory full of garbage and encodes the value again.
std::string decode_and_encode(const PeerRow &r, const std::string &hexText, bool uper)
{
    std::vector<uint8_t> in = unhex(hexText), value(r.desc->csize, 0xA5);
    AsnBitStream s{ (uint32_t)in.size(), in.data(), 0 };
    uint32_t size = (uint32_t)value.size();
    uint32_t rc = uper ? run_unaligned(r.desc, value.data(), &s, false)
                       : CodecPerDecodeLight(r.desc, value.data(), &size, &s);
    if (rc) return "ERR" + std::to_string(rc);
    if ((s.bitPos + 7) / 8 != in.size()) return "LEFT " + std::to_string(in.size() - (s.bitPos + 7) / 8);
    return encode(r.desc, value, uper);
}

// A peer that install-deps provides: skipped with the reason outside CI,
// a failure in CI.
void peer_missing(const std::string &reason)
{
    if (tessar_test::in_ci()) ADD_FAILURE() << reason << " (scripts/install-deps installs it)";
    else std::cout << "[  SKIPPED ] " << reason << "\n";
}

std::string pyasn1_python()
{
    for (const char *py : { "/usr/bin/python3", "python3" })
        if (std::system((std::string(py) + " -c 'import pyasn1' >/dev/null 2>&1").c_str()) == 0) return py;
    return "";
}

// Runs pyasn1_ref.py over "name type hex" requests; name -> answer.
std::map<std::string, Answer> pyasn1_run(const std::string &python, const char *module,
                                         const std::vector<std::string> &requests)
{
    fs::path file = fs::temp_directory_path() / ("tessar-pyasn1-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file);
        for (const std::string &r : requests) out << r << "\n";
    }
    std::string text = run_command(python + " " + quoted((kHere / "pyasn1_ref.py").string()) + " " + module + " < " +
                                   quoted(file.string()) + " 2>&1");
    fs::remove(file);
    std::map<std::string, Answer> answers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream ls(line);
        std::string name, verdict, rest;
        ls >> name >> verdict;
        std::getline(ls, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        answers[name] = Answer{ verdict == "ok", rest };
    }
    if (answers.empty()) answers["?"] = Answer{ false, text };
    return answers;
}

std::string trace(const PeerRow &r)
{
    return std::string(r.name) + (r.own ? std::string(" (own form: ") + r.own + ")" : " (standard)");
}

void check_suite(const PeerSuite &suite, const fs::path &moduleFile, bool withPyasn1)
{
    const bool uper = unaligned(suite);
    std::vector<std::string> ours;
    for (const PeerRow &r : suite.rows) {
        SCOPED_TRACE(trace(r));
        ours.push_back(encode(r, uper));
        ASSERT_EQ(ours.back().find("ERR"), std::string::npos) << ours.back();
        if (r.hex) EXPECT_EQ(ours.back(), r.hex);
        EXPECT_EQ(decode_and_encode(r, ours.back(), uper), ours.back());
    }

    std::vector<std::string> erlang;
    if (!erlang_available()) {
        peer_missing("erl/escript not found: the Erlang cross-check of " + std::string(suite.module) + " is skipped");
    } else {
        ErlangReference erl(moduleFile, suite.codec);
        ASSERT_EQ(erl.prepare(), "");
        std::vector<std::string> requests;
        for (size_t i = 0; i < suite.rows.size(); i++) {
            requests.push_back(ErlangReference::encode_request(suite.rows[i].type, suite.rows[i].erl));
            requests.push_back(ErlangReference::decodes_to_request(suite.rows[i].type, ours[i], suite.rows[i].erl));
        }
        std::vector<Answer> answers = erl.run(requests);
        for (size_t i = 0; i < suite.rows.size(); i++) {
            const PeerRow &r = suite.rows[i];
            SCOPED_TRACE(trace(r) + " against Erlang");
            const Answer &enc = answers[2 * i], &dec = answers[2 * i + 1];
            ASSERT_TRUE(enc.ok) << enc.text;
            erlang.push_back(enc.text);
            if (!r.own) EXPECT_EQ(enc.text, ours[i]);
            // the peer's own bytes are read by our decoder
            EXPECT_EQ(decode_and_encode(r, enc.text, uper).find("ERR"), std::string::npos);
            if (!r.own || r.peersAccept) EXPECT_TRUE(dec.ok) << dec.text;
            else EXPECT_FALSE(dec.ok) << "Erlang now reads the own form: " << dec.text;
        }
    }

    if (!withPyasn1) return;
    std::string python = pyasn1_python();
    if (python.empty()) {
        peer_missing("pyasn1 not found (Debian python3-pyasn1): the pyasn1 cross-check of " +
                     std::string(suite.module) + " is skipped");
        return;
    }
    std::vector<std::string> requests;
    for (size_t i = 0; i < suite.rows.size(); i++)
        requests.push_back(std::string(suite.rows[i].name) + " " + suite.rows[i].type + " " + ours[i] + " " +
                           (i < erlang.size() ? erlang[i] : ""));
    auto answers = pyasn1_run(python, suite.module, requests);
    for (const PeerRow &r : suite.rows) {
        SCOPED_TRACE(trace(r) + " against pyasn1");
        const Answer &a = answers[r.name];
        if (!r.own || r.peersAccept) EXPECT_TRUE(a.ok) << a.text;
        else EXPECT_FALSE(a.ok) << "pyasn1 now reads the own form";
    }
}

TEST(BerPeers, S1apShapedTypes)
{
    const PeerSuite &s = s1ap_shaped_suite();
    check_suite(s, kHere / "fixtures" / s.file, true);
}

TEST(BerPeers, ExplicitAndApplicationTags)
{
    const PeerSuite &s = explicit_tags_suite();
    check_suite(s, kHere / "fixtures" / s.file, true);
}

// Named bits after gaps and in sizes that are not whole octets survive every
// rule: the tables of each rule come from the one fixture module.
TEST(BerPeers, NamedBits)
{
    const PeerSuite &s = named_bits_ber_suite();
    check_suite(s, kHere / "fixtures" / s.file, true);
}

TEST(PerPeers, NamedBitsAlignedAndUnaligned)
{
    for (const PeerSuite *s : { &named_bits_aper_suite(), &named_bits_uper_suite() }) {
        SCOPED_TRACE(s->codec);
        check_suite(*s, kHere / "fixtures" / s->file, false);
    }
}

// A module shaped like the LTE RRC of later releases, with presence
// constraints in WITH COMPONENTS, in every rule: the constraints are not
// visible in PER or BER, and the peers agree.
TEST(PerPeers, PresenceConstraintsInEveryRule)
{
    for (const PeerSuite *s : { &presence_aper_suite(), &presence_uper_suite(), &presence_ber_suite() }) {
        SCOPED_TRACE(s->codec);
        check_suite(*s, kHere / "fixtures" / s->file, false);
    }
}

// A constraint on a reference to a constrained type: the tables code the
// referenced type's bounds, which for Four is not what the peers write.
TEST(PerPeers, ConstraintOnAConstrainedReference)
{
    for (const PeerSuite *s : { &constrained_refs_aper_suite(), &constrained_refs_uper_suite() }) {
        SCOPED_TRACE(s->codec);
        check_suite(*s, kHere / "fixtures" / s->file, false);
    }
}

// Constraints written with names (named numbers, value sets) and serial
// constraints with extension markers give the ranges Erlang codes with.
TEST(PerPeers, NamedBoundsAndValueSets)
{
    for (const PeerSuite *s : { &named_bounds_aper_suite(), &named_bounds_uper_suite() }) {
        SCOPED_TRACE(s->codec);
        check_suite(*s, kHere / "fixtures" / s->file, false);
    }
}

// Erlang reads the module without the private attributes, which are this
// system's own notation.
TEST(EperPeers, FieldsNextToAlignedPer)
{
    const PeerSuite &s = eper_fields_suite();
    fs::path dir = fs::temp_directory_path() / ("tessar-eper-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path plain = dir / s.file;
    std::ofstream(plain) << std::regex_replace(read_file(kHere / "fixtures" / s.file), std::regex("<[^>]*>"), "");
    check_suite(s, plain, false);
    fs::remove_all(dir);
}

}  // namespace
