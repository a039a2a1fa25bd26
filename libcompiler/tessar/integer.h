// Integer literals: the one reader of the compiler's integer texts, and the
// decimal text of 128-bit integers.
#pragma once

#include <string>
#include <string_view>

#include "tessar-log/result.h"
#include "tessar/error.h"

namespace tessar::integer {

using i128 = __int128;

// Reads all of `text` as one signed 128-bit integer: "0x"/"0X" + base 16,
// "-0x"/"-0X" + base 16 negated, else base 10; each with an optional sign.
// Writes no log line.
Result<i128, IntErrorKind> parse_number(std::string_view text);

// Reads all of `text` in `radix` (2..36): an optional "+" or "-", then at
// least one digit.
Result<i128, IntErrorKind> parse_radix(std::string_view text, unsigned radix);

std::string to_string(i128 value);

}  // namespace tessar::integer
