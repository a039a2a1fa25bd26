/*
 * Handles the OCTET STRING type. spawn emits a plain node, and parse_value accepts an
 * OctetStringValue in one of two forms. An H-string is decoded into bytes, and a referenced value
 * name is returned as a reference by its text. Every other form is logged as an error and gives
 * nullopt.
 */
#include "tessar/syntax/builtin/octetstring.h"

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> OctetString::from_node(const Token&) {
    return std::unique_ptr<Builtin>(new OctetString());
}

Res<node::TypeNode> OctetString::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return builtin_node(node::BuiltinKind::OctetString);
}

namespace {

// The characters between the opening quote and the closing quote of a
// quoted string with its letter ('0A'H).
std::string_view quoted_body(std::string_view s) {
    // For example, "'0A1B'H" gives "0A1B". With fewer than two quotes, close is not past open and
    // the result is empty.
    std::size_t open = s.find('\'');
    std::size_t close = s.rfind('\'');
    if (open == std::string_view::npos || close <= open) return {};
    return s.substr(open + 1, close - open - 1);
}

// An odd digit count fails. Each pair is read in base 16, so "0A1B" gives bytes 0x0A and 0x1B with
// bitlen 16. An empty body gives no bytes and bitlen 0.
std::optional<ParsedValue> read_hex(std::string_view text) {
    std::string_view digits = quoted_body(text);
    if (digits.size() % 2 != 0) {
        Error e = raise(Error::ParseOctStr(), __FILE__, __LINE__);
        log_at(__FILE__, __LINE__, Level::Error, "Parse octet string value error: " + tessar_log::debug_text(e));
        return std::nullopt;
    }
    ValueData::Bytes out;
    out.data.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        auto v = parse_radix(digits.substr(i, 2), 16);
        // A pair that parses to a negative number is reported as InvalidDigit. A pair that fails
        // to parse keeps parse_radix's error kind.
        if (!v || *v < 0) {
            Error e = v ? Error::ParseInt(IntErrorKind::InvalidDigit) : Error::ParseInt(v.error());
            log_at(__FILE__, __LINE__, Level::Error, "Parse octet string value error: " + tessar_log::debug_text(e));
            return std::nullopt;
        }
        out.data.push_back(static_cast<std::uint8_t>(*v));
    }
    out.bitlen = out.data.size() * 8;
    return ParsedValue::direct(ValueData{std::move(out)});
}

}  // namespace

std::optional<ParsedValue> OctetString::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto p = parse_one(Rule::OctetStringValue, text);
    if (!p) {
        log_at(__FILE__, __LINE__, Level::Error, "Syntax error in OctetStringValue script: \"" + std::string(text) + "\".");
        log_at(__FILE__, __LINE__, Level::Error, tessar_log::debug_pretty(p.error()));
        return std::nullopt;
    }
    const Token* k = kid(*p, 0);
    // The first child decides the form. An HString is decoded, and a Value child is accepted only
    // when it is a ReferencedValue.
    if (k && rule_of(*k) == Rule::HString) return read_hex(text_of(*k));
    if (k && rule_of(*k) == Rule::Value) {
        const Token* v = kid(*k, 0);
        if (v && rule_of(*v) == Rule::ReferencedValue) return ParsedValue::reference(std::string(text_of(*v)));
        // Any other Value form is logged as unsupported.
        log_at(__FILE__, __LINE__, Level::Error, "Unsupport nested type CONTAINING. " + pretty(v ? *v : *k));
        return std::nullopt;
    }
    log_at(__FILE__, __LINE__, Level::Error, "Unexpected rule: " + (k ? pretty(*k) : std::string("None")));
    return std::nullopt;
}

}  // namespace tessar::syntax
