/*
 * Parses signed 128-bit integer literals, in decimal or in hex after a 0x/0X prefix, and prints
 * 128-bit values as decimal. parse_number strips the prefix and picks the radix; parse_radix reads
 * an optional sign and the digits, and checks for overflow before each step.
 */
#include "tessar/integer.h"

#include "tessar-log/int128.h"

namespace tessar::integer {

namespace {

using u128 = unsigned __int128;

// kMax is 2^127 - 1, and kMin is -2^127.
constexpr i128 kMax = static_cast<i128>(~static_cast<u128>(0) >> 1);
constexpr i128 kMin = -kMax - 1;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is at least every radix up to 36, so any character that is not a letter or digit fails
    // the check in parse_radix.
    return 99;
}

bool starts_hex(std::string_view s, std::size_t at) {
    return s.size() >= at + 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X');
}

}  // namespace

Result<i128, IntErrorKind> parse_radix(std::string_view text, unsigned radix) {
    if (text.empty()) {
        return Err(IntErrorKind::Empty);
    }
    bool negative = false;
    std::string_view digits = text;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        digits = text.substr(1);
        if (digits.empty()) {
            return Err(IntErrorKind::InvalidDigit);
        }
    }
    i128 value = 0;
    const auto r = static_cast<i128>(radix);
    for (char c : digits) {
        int d = digit_value(c);
        if (d >= static_cast<int>(radix)) {
            return Err(IntErrorKind::InvalidDigit);
        }
        if (!negative) {
            if (value > (kMax - d) / r) {
                return Err(IntErrorKind::PosOverflow);
            }
            value = value * r + d;
        } else {
            // Negative values accumulate downward, so kMin can be reached; because division
            // truncates toward zero, this bound is exact.
            if (value < (kMin + d) / r) {
                return Err(IntErrorKind::NegOverflow);
            }
            value = value * r - d;
        }
    }
    return value;
}

Result<i128, IntErrorKind> parse_number(std::string_view text) {
    if (starts_hex(text, 0)) {
        return parse_radix(text.substr(2), 16);
    }
    // The hex magnitude is parsed first and negated afterwards, so "-0x-" followed by kMin's hex
    // digits wraps back to kMin.
    if (text.size() >= 3 && text[0] == '-' && starts_hex(text, 1)) {
        auto r = parse_radix(text.substr(3), 16);
        if (!r) {
            return r;
        }
        // Two's complement negation, wrapping at the smallest value.
        return static_cast<i128>(static_cast<u128>(0) - static_cast<u128>(*r));
    }
    return parse_radix(text, 10);
}

std::string to_string(i128 value) { return tessar_log::to_decimal(value); }

}  // namespace tessar::integer
