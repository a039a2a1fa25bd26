#include "tessar/syntax/builtin/real.h"

#include <cerrno>
#include <cstdlib>

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> Real::from_node(const Token&) { return std::unique_ptr<Builtin>(new Real()); }

Res<node::TypeNode> Real::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return builtin_node(node::BuiltinKind::Real);
}

namespace {

// The whole text as a decimal floating-point number: sign, digits with an
// optional point and fraction, an optional exponent, or inf, infinity and
// nan in any case. Hexadecimal forms are refused.
std::optional<double> read_real(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string s(text);
    for (char c : s) {
        if (c == 'x' || c == 'X' || c == 'p' || c == 'P' || c == '(' || c == ' ' || c == '\t' || c == '\n') {
            return std::nullopt;
        }
    }
    const char* b = s.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(b, &end);
    if (end == b || *end != '\0') return std::nullopt;
    return v;
}

}  // namespace

std::optional<ParsedValue> Real::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto v = read_real(text);
    if (!v) return std::nullopt;
    return ParsedValue::direct(ValueData{ValueData::Real{*v}});
}

}  // namespace tessar::syntax
