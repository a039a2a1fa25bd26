// Decimal text of 128-bit integers (the standard library formats none).
#pragma once

#include <string>

namespace tessar_log {

using i128 = __int128;
using u128 = unsigned __int128;

void append_decimal(std::string& out, u128 value);
void append_decimal(std::string& out, i128 value);

std::string to_decimal(u128 value);
std::string to_decimal(i128 value);

}  // namespace tessar_log
