/*
 * Table-driven checks of parse_number on accepted and rejected literals, plus a round trip through
 * to_string for values at both ends of the 128-bit range.
 */
#include "tessar/integer.h"

#include <gtest/gtest.h>

namespace {

using tessar::IntErrorKind;
using tessar::integer::i128;

// These are the parser's own limits: 2^127 - 1 and -2^127.
constexpr i128 kMax = static_cast<i128>(~static_cast<unsigned __int128>(0) >> 1);
constexpr i128 kMin = -kMax - 1;

TEST(IntegerLiteral, Reads) {
    // A sign may also follow the hex prefix, so "0x-1F" is -31 and "-0x-1F" is 31.
    const std::pair<const char*, i128> cases[] = {
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"0", 0},
        {"0xff", 255},
        {"0XFF", 255},
        {"0xAbC", 0xabc},
        {"-0X10", -16},
        {"0x-1F", -31},
        {"-0x-1F", 31},
        {"0x+10", 16},
        {"170141183460469231731687303715884105727", kMax},
        {"-170141183460469231731687303715884105728", kMin},
        {"0x7fffffffffffffffffffffffffffffff", kMax},
        {"-0x-80000000000000000000000000000000", kMin},  // wrapping negation
    };
    for (const auto& [text, want] : cases) {
        auto r = tessar::integer::parse_number(text);
        ASSERT_TRUE(r) << text;
        // The values are compared with == and printed through to_string, so a failure shows the
        // decimal value.
        EXPECT_TRUE(*r == want) << text << " gave " << tessar::integer::to_string(*r);
    }
}

TEST(IntegerLiteral, Failures) {
    // "-0x8000..." fails as PosOverflow because the magnitude is read as a positive hex number
    // before it is negated; empty text after a prefix reports Empty, while a lone sign reports
    // InvalidDigit.
    const std::pair<const char*, IntErrorKind> cases[] = {
        {"", IntErrorKind::Empty},
        {"0x", IntErrorKind::Empty},
        {"0X", IntErrorKind::Empty},
        {"-0X", IntErrorKind::Empty},
        {"12a", IntErrorKind::InvalidDigit},
        {"-", IntErrorKind::InvalidDigit},
        {"+", IntErrorKind::InvalidDigit},
        {"0x-", IntErrorKind::InvalidDigit},
        {"1 2", IntErrorKind::InvalidDigit},
        {" 12", IntErrorKind::InvalidDigit},
        {"12 ", IntErrorKind::InvalidDigit},
        {"--1", IntErrorKind::InvalidDigit},
        {"0xfg", IntErrorKind::InvalidDigit},
        {"1_000", IntErrorKind::InvalidDigit},
        {"170141183460469231731687303715884105728", IntErrorKind::PosOverflow},
        {"-170141183460469231731687303715884105729", IntErrorKind::NegOverflow},
        {"0x80000000000000000000000000000000", IntErrorKind::PosOverflow},
        {"-0x80000000000000000000000000000000", IntErrorKind::PosOverflow},
        {"99999999999999999999999999999999999999999999", IntErrorKind::PosOverflow},
    };
    // ASSERT_FALSE ends the test before error() would be read from a successful result.
    for (const auto& [text, want] : cases) {
        auto r = tessar::integer::parse_number(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), want) << text;
    }
}

TEST(IntegerLiteral, DecimalTextRoundTrips) {
    // kMin round-trips only because parse_radix accumulates negative decimals downward.
    const i128 values[] = {0, 1, -1, 1000000007, kMax, kMin, kMin + 1, -kMax / 3};
    for (i128 v : values) {
        std::string s = tessar::integer::to_string(v);
        auto r = tessar::integer::parse_number(s);
        ASSERT_TRUE(r) << s;
        EXPECT_TRUE(*r == v) << s;
    }
}

}  // namespace
