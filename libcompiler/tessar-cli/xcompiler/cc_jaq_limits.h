// The limits file of the `ccjaq` back end (-l/--limits) and the checks of a
// compile model against it. Every size-constrained string and list type is
// tied to a size macro here; `check_limits` refuses a model whose arrays
// would be unsized or wider than the ASN.1 bounds allow.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessar/error.h"
#include "tessar/meta/desc.h"

namespace tessar_log {
class DebugWriter;
}

namespace tessar_cli::cc_jaq {

// The platform style; the order is the one of the command line's help.
enum class Style { Tarvo, Kiv, Std };

const char* style_name(Style s);        // "Tarvo", "Kiv", "Std"
std::uint8_t pack_number(Style s);      // 1, 4, 1
// "tarvo", "kiv", "std" (exactly, lower case); anything else is no style.
std::optional<Style> style_from_text(std::string_view text);

// One entry of the limits file's "names".
struct Limit {
    std::string macro_name;
    std::uint64_t value = 0;
    bool generate = false;  // the limits header defines the macro
    bool operator==(const Limit&) const = default;
};
void debug_fmt(tessar_log::DebugWriter& w, const Limit& l);

// What the limits header is rendered from.
struct Specifications {
    std::map<std::string, Limit> type2limit;          // IeName -> limit
    std::map<std::string, std::uint64_t> limit2value;  // generated macros only
    std::vector<std::string> includes;
    std::set<std::string> scalables;                   // type names ("-" read as "::")
    std::uint8_t packnum = 1;
    bool err_limit_redefined = false;
};

// Everything the limits file gives the back end.
struct LimitsFile {
    Specifications spec;
    std::optional<std::string> variable_prefix;
    std::optional<std::vector<std::string>> codec_table_includes;
    std::optional<std::vector<std::string>> interface_includes;
    Style style = Style::Std;
};

// Why reading stopped the run: a Fatal line and the fatal stop, or an
// unrecoverable stop with this message and no log line.
struct LimitsStop {
    bool fatal = false;
    std::string message;
};

// Reads the limits text with the --style value ("std" when absent). Entry
// errors and redefined macros are logged at Error as they are met; the
// conditions that end the run come back as a LimitsStop.
std::variant<LimitsFile, LimitsStop> read_limits(std::string_view text, const std::optional<std::string>& style);

// The IeName of a type: its name with every "::" replaced by "-".
std::string ie_name(std::string_view type_name);

// Checks every string and list type of the model (descriptors in id order)
// against `spec`, then the entries of `spec` against the types. The first
// failing check logs its message and returns its error.
tessar::Result<void> check_limits(const std::vector<tessar::meta::CodecDesc>& descs, const Specifications& spec);

}  // namespace tessar_cli::cc_jaq
