// The X.691 rows of the number table against Erlang's asn1: Erlang encodes
// the value (our bytes must agree), and decodes our bytes back to the value.
#include <gtest/gtest.h>
#include "erlang_runner.h"
#include "number_rows.h"
#include "test_support.h"

using namespace orvane_test;

namespace {

// Bits of a hex text, for comparing a length determinant with the prefix of
// a whole encoding.
std::string bits_of(const std::string &hexText, size_t n)
{
    std::string b;
    auto bytes = unhex(hexText);
    for (size_t i = 0; i < n && i / 8 < bytes.size(); i++) b += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    return b;
}

}  // namespace

TEST(ErlangCrossCheck, NumbersAndLengths)
{
    TESSAR_NEED_ERLANG();
    std::string types, body;
    std::vector<std::string> ours(std::size(kNumRows));
    std::vector<uint32_t> ourBits(std::size(kNumRows));
    for (size_t i = 0; i < std::size(kNumRows); i++) {
        const NumRow &r = kNumRows[i];
        if (!r.x691) continue;
        Stream s(16);
        ASSERT_EQ(put_number(&s.s, r), 0u) << r.name;
        ours[i] = s.used();
        ourBits[i] = s.s.bitPos;
        std::string t = "T" + std::to_string(i);
        types += t + " ::= " + r.asn1 + "\n";
        std::string mod = r.aligned == 1 ? "'OrvA'" : "'OrvU'";
        std::string value = r.kind == Num::Len ? "binary:copy(<<0>>, " + std::to_string(r.value) + ")"
                                               : std::to_string(r.value);
        body += "  {ok, E" + std::to_string(i) + "} = " + mod + ":encode('" + t + "', " + value + "),\n";
        body += "  io:format(\"enc" + std::to_string(i) + " ~s~n\", [H(E" + std::to_string(i) + ")]),\n";
        if (r.kind != Num::Len) {
            // Erlang pads a complete encoding to whole octets, and writes one
            // zero octet for an empty one.
            std::string mine = ours[i].empty() ? "00" : ours[i];
            body += "  {ok, D" + std::to_string(i) + "} = " + mod + ":decode('" + t + "', binary:decode_hex(<<\"" +
                    mine + "\">>)),\n";
            body += "  io:format(\"dec" + std::to_string(i) + " ~p~n\", [D" + std::to_string(i) + "]),\n";
        }
    }
    ErlangRun erl;
    auto out = erl.run(types, body);
    ASSERT_FALSE(out.empty()) << "Erlang produced no output";
    for (size_t i = 0; i < std::size(kNumRows); i++) {
        const NumRow &r = kNumRows[i];
        if (!r.x691) continue;
        SCOPED_TRACE(r.name);
        auto it = out.find("enc" + std::to_string(i));
        ASSERT_NE(it, out.end()) << "no Erlang encoding; output had " << out.size() << " lines";
        const std::string &theirs = it->second;
        if (r.kind == Num::Len) {
            EXPECT_EQ(bits_of(ours[i], ourBits[i]), bits_of(theirs, ourBits[i]));
            continue;
        }
        EXPECT_EQ(ours[i].empty() ? "00" : ours[i], theirs);
        EXPECT_EQ(out["dec" + std::to_string(i)], std::to_string(r.value));
        // And our decoder reads Erlang's bytes back to the value.
        Stream s(unhex(theirs));
        int64_t v = 0;
        if (r.startBit == 0) {
            ASSERT_EQ(get_number(&s.s, r, &v), 0u);
            EXPECT_EQ(v, r.value);
        }
    }
}
