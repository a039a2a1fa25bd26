/*
 * Handles BIT STRING in the syntax model. `from_node` keeps the optional named-element list.
 * `spawn` copies that list into a BitString node, with root and extension items kept apart.
 * `parse_value` reads `'…'`-quoted binary text into packed bytes and a bit count. A value
 * reference is refused with a logged error rather than resolved.
 */
#include "tessar/syntax/builtin/bitstring.h"

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> BitString::from_node(const Token& token) {
    auto b = std::make_unique<BitString>();
    if (const Token* n = kid_with(token, Rule::NamedElements)) {
        auto list = namedvalue::parse_list(*n);
        if (!list) return Err{std::move(list).error()};
        b->named = std::move(*list);
    }
    return std::unique_ptr<Builtin>(std::move(b));
}

// An absent list adds nothing, and each item keeps its source order within its own list.
void spawn_named(const std::optional<NamedElemList>& named, node::TypeNodeBuiltin& b) {
    if (!named) return;
    for (const auto& e : named->root) b.named_values_root.push_back(namedvalue::to_node(e));
    for (const auto& e : named->ext) b.named_values_ext.push_back(namedvalue::to_node(e));
}

Res<node::TypeNode> BitString::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::BitString);
    spawn_named(named, def_of(n));
    return n;
}

namespace {

std::optional<ParsedValue> read_bits(const Token& bstring) {
    std::string_view s = text_of(bstring);
    std::size_t open = s.find('\'');
    std::size_t close = s.rfind('\'');
    // Only the text between the first and last quote is read. If a quote is missing or there is
    // only one, `bits` is empty and the result is zero bytes with a bitlen of 0.
    std::string_view bits = (open == std::string_view::npos || close <= open) ? std::string_view{}
                                                                             : s.substr(open + 1, close - open - 1);
    ValueData::Bytes out;
    out.data.reserve(bits.size() / 8 + 1);
    std::uint8_t cur = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        char c = bits[i];
        // Any character other than 0 or 1 fails the whole value. The error from raise2 is
        // discarded and only nullopt is returned.
        if (c != '0' && c != '1') {
            (void)raise2(Error::InvalidBitStringValue(std::string(s)), __FILE__, __LINE__);
            return std::nullopt;
        }
        // Bit i goes into byte i/8, filling from the most significant end: "101" leaves cur as
        // 0xA0.
        if (c == '1') cur |= static_cast<std::uint8_t>(1u << (7 - i % 8));
        if (i % 8 == 7) {
            out.data.push_back(cur);
            cur = 0;
        }
    }
    // A partial last byte is kept, padded with zero bits. For example, 10 bits give 2 bytes and a
    // bitlen of 10.
    if (bits.size() % 8 != 0) out.data.push_back(cur);
    out.bitlen = bits.size();
    return ParsedValue::direct(ValueData{std::move(out)});
}

}  // namespace

std::optional<ParsedValue> BitString::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto p = parse_one(Rule::BitStringValue, text);
    if (!p) {
        log_at(__FILE__, __LINE__, Level::Error, "Syntax error in BitStringValue script: \"" + std::string(text) + "\".");
        return std::nullopt;
    }
    const Token* k = kid(*p, 0);
    if (k && rule_of(*k) == Rule::BString) return read_bits(*k);
    if (k && rule_of(*k) == Rule::Value) {
        log_at(__FILE__, __LINE__, Level::Error, "Unsupport bitstring with value reference. " + tessar_log::debug_text(*k));
        return std::nullopt;
    }
    log_at(__FILE__, __LINE__, Level::Error, "Unexpected rule: " + (k ? pretty(*k) : std::string("None")));
    return std::nullopt;
}

}  // namespace tessar::syntax
