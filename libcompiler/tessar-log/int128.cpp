/*
 * Writes 128-bit integers in decimal. The unsigned overload fills a 40-char buffer from the right,
 * enough for the 39 digits of the largest value. The signed one writes the sign and passes the
 * magnitude on.
 */
#include "tessar-log/int128.h"

namespace tessar_log {

void append_decimal(std::string& out, u128 value) {
    char buf[40];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    out.append(p, end);
}

void append_decimal(std::string& out, i128 value) {
    if (value < 0) {
        out.push_back('-');
        // Negate in unsigned arithmetic so that the smallest value stays defined.
        append_decimal(out, static_cast<u128>(0) - static_cast<u128>(value));
    } else {
        append_decimal(out, static_cast<u128>(value));
    }
}

std::string to_decimal(u128 value) {
    std::string s;
    append_decimal(s, value);
    return s;
}

std::string to_decimal(i128 value) {
    std::string s;
    append_decimal(s, value);
    return s;
}

}  // namespace tessar_log
