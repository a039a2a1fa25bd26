/*
 * Handles character string types in the syntax model. `from_node` records the grammar rule of the
 * restricted type found under the token, or marks the type as unrestricted. `put_sub` drops any
 * constraint for UTF8String and GeneralString. `spawn` maps the recorded rule to a class name
 * paired with a number.
 */
#include "tessar/syntax/builtin/charstring.h"

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> CharString::from_node(const Token& token) {
    const Token* first = kid(token, 0);
    // With no child, `r` becomes Never, so control falls to the error branch.
    Rule r = first ? rule_of(*first) : Rule::Never;
    auto b = std::make_unique<CharString>();
    if (r == Rule::RestrictedCharacterStringType) {
        auto k = need(*first, 0);
        if (!k) return Err{std::move(k).error()};
        b->name = std::string(text_of(**k));
        b->kind = rule_of(**k);
    } else if (r == Rule::UnrestrictedCharacterStringType) {
        b->name = "CHARECTER_STRING";
        b->kind = Rule::UnrestrictedCharacterStringType;
    } else {
        log_at(__FILE__, __LINE__, Level::Error, "Unexpected grammar type: " + rule_text(r));
        return Err{unexpected_node(__FILE__, __LINE__)};
    }
    return std::unique_ptr<Builtin>(std::move(b));
}

void CharString::put_sub(std::optional<Constraint>& part) {
    // This clears the caller's optional in place, and every other kind leaves it untouched.
    if (kind == Rule::UTF8String || kind == Rule::GeneralString) part.reset();
}

Res<node::TypeNode> CharString::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    std::pair<std::string, std::uint8_t> cls;
    switch (kind) {
    case Rule::UnrestrictedCharacterStringType: cls = {"ASN_CSTYPE_CHARACTER_STRING", 6}; break;
    case Rule::UTCTime: cls = {"ASN_CSTYPE_UTCTIME", 2}; break;
    case Rule::UTF8String: cls = {"ASN_CSTYPE_UTF8STRING", 1}; break;
    case Rule::PrintableString: cls = {"ASN_CSTYPE_PRINTABLE_STRING", 3}; break;
    case Rule::VisibleString: cls = {"ASN_CSTYPE_VISIBLE_STRING", 4}; break;
    case Rule::GeneralString: cls = {"ASN_CSTYPE_GENERAL_STRING", 0}; break;
    case Rule::IA5String: cls = {"ASN_CSTYPE_IA5STRING", 5}; break;
    // A restricted kind that `from_node` accepted but this switch lists nowhere fails only here,
    // at spawn time.
    default:
        log_at(__FILE__, __LINE__, Level::Error, "Unsupport string type: " + rule_text(kind));
        return Err{unexpected_node(__FILE__, __LINE__)};
    }
    node::TypeNode n = builtin_node(node::BuiltinKind::CharString);
    def_of(n).cstring_class = std::move(cls);
    return n;
}

std::optional<ParsedValue> CharString::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto p = parse_one(Rule::CString, text);
    if (!p) return std::nullopt;
    std::string_view s = text_of(*p);
    ValueData::Bytes out;
    // The first and last characters, the quotes, are stripped. For example, "ab" in quotes gives 2
    // bytes and a bitlen of 16, while text shorter than 2 gives empty data and a bitlen of 0.
    if (s.size() >= 2) out.data.assign(s.begin() + 1, s.end() - 1);
    out.bitlen = out.data.size() * 8;
    return ParsedValue::direct(ValueData{std::move(out)});
}

}  // namespace tessar::syntax
