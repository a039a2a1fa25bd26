#pragma once
// What the syntax model uses of the front end: tokens, the parse entry,
// errors and the log, behind a few short helpers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/error.h"
#include "tessar/grammar.h"
#include "tessar/integer.h"
#include "tessar/parser.h"
#include "tessar/tessar-parser-peg/iter.h"
#include "tessar/tessar-parser-peg/peg.h"

namespace tessar::syntax {

using i128 = __int128;
using u128 = unsigned __int128;
inline constexpr i128 kI128Max = static_cast<i128>(~static_cast<u128>(0) >> 1);
inline constexpr i128 kI128Min = -kI128Max - 1;

template <class T>
using Res = tessar::Result<T, Error>;
using Done = tessar::Result<void, Error>;

using Level = tessar_log::Level;
using Token = peg::Token;

// Integer literals; none when the text is no literal.
std::optional<i128> parse_int(std::string_view text);
inline Result<i128, IntErrorKind> parse_radix(std::string_view text, unsigned radix) {
    return integer::parse_radix(text, radix);
}

// Guards a walk along names: entering a name that is already being walked
// fails, so that cycles end.
class ReentryGuard {
public:
    enum class Kind : std::uint8_t { Type, Value };
    ReentryGuard(Kind kind, std::string_view name);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

// One log line from `file` at `line`.
inline void log_at(const char* file, std::uint32_t line, Level level, std::string_view msg) {
    tessar_log::log(file, line, level, msg);
}

// Raising: log with the raising place, and once more bare when asked.
inline Error raise(Error e, const char* file, std::uint32_t line) {
    return error::log_error_at(std::move(e), file, line);
}
inline Error raise2(Error e, const char* file, std::uint32_t line) {
    return error::log_error(error::log_error_at(std::move(e), file, line));
}

// The grammar node error for a check at `file`:`line`, raised.
inline Error unexpected_node(const char* file, std::uint32_t line) {
    return raise(Error::UnexpectedGrammarNode(file, line), file, line);
}

// Texts in debug form.
inline std::string dq(std::string_view s) { return tessar_log::debug_text(s); }
std::string i128_dec(i128 v);

// Token access.
Rule rule_of(const Token& t);
inline std::string_view text_of(const Token& t) { return t.as_str(); }
inline std::string rule_text(Rule r) { return std::string(rule::name(r)); }
inline std::size_t start_of(const Token& t) { return t.span.start; }
inline const std::vector<Token>& kids(const Token& t) { return t.children; }
// Child i, or null.
const Token* kid(const Token& t, std::size_t i);
// Child i that must be there; a missing one fails as parser::next_node does.
Res<const Token*> need(const Token& t, std::size_t i);
// First child with the given rule, or null.
const Token* kid_with(const Token& t, Rule r);
std::string pretty(const Token& t);

// Parses `text` from `rule`; the token of the start rule, or the engine error.
using Parsed = tessar::Result<Token, peg::PegError>;
Parsed parse_one(Rule rule, std::string_view text);

}  // namespace tessar::syntax
