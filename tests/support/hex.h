// Octets as upper-case hexadecimal text, and back, for the tests that compare
// encodings with a peer's or with rows written by hand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessar_test {

inline std::string hex(const uint8_t *p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::vector<uint8_t> unhex(const std::string &s)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back((uint8_t)std::stoul(s.substr(i, 2), nullptr, 16));
    return v;
}

}  // namespace tessar_test
