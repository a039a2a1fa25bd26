// The limits file of the `cc` back end (--limits): a JSON object whose
// "names" maps type names to the C macros of their array limits and whose
// optional "includes" lists headers for the interface header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xcompiler/style.h"

namespace tessar_cli::cc {

struct Limits {
    LimitNames names;
    std::vector<std::string> includes;
};

// The result of reading a limits text: the limits, or why the text is bad.
struct LimitsParse {
    Limits limits;
    std::string error;   // empty on success
};

// Reads "names" (required object of texts) and "includes" (optional array of
// texts) from the text; every other key is ignored.
LimitsParse parse_limits(std::string_view text);

// The "names" map; a bad text stops the process.
LimitNames load_limit_names(std::string_view text);

// The whole file at `path`: an unreadable file stops the process with
// "No such file", a bad text stops it with the reason.
Limits read_limits_file(const std::string& path);

}  // namespace tessar_cli::cc
