/*
 * Handles the NULL type. from_node ignores its token, spawn emits a plain Null node, and
 * parse_value accepts only text that matches NullValue, storing it as the integer 0.
 */
#include "tessar/syntax/builtin/null.h"

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> Null::from_node(const Token&) { return std::unique_ptr<Builtin>(new Null()); }

Res<node::TypeNode> Null::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return builtin_node(node::BuiltinKind::Null);
}

std::optional<ParsedValue> Null::parse_value(std::string_view text, const ModuleIndexes&) const {
    if (!parse_one(Rule::NullValue, text)) return std::nullopt;
    return ParsedValue::direct(ValueData{i128{0}});
}

}  // namespace tessar::syntax
