/*
 * Handles BOOLEAN in the syntax model. `from_node` ignores its token and `spawn` gives a plain
 * Boolean node. `parse_value` maps the TRUE and FALSE alternatives to integer values 1 and 0.
 */
#include "tessar/syntax/builtin/boolean.h"

namespace tessar::syntax {

Res<std::unique_ptr<Builtin>> Boolean::from_node(const Token&) { return std::unique_ptr<Builtin>(new Boolean()); }

Res<node::TypeNode> Boolean::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return builtin_node(node::BuiltinKind::Boolean);
}

std::optional<ParsedValue> Boolean::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto p = parse_one(Rule::BooleanValue, text);
    // Text that is not a BooleanValue returns nullopt without logging.
    if (!p) return std::nullopt;
    const Token* k = kid(*p, 0);
    if (k && rule_of(*k) == Rule::BooleanTrue) return ParsedValue::direct(ValueData{i128{1}});
    if (k && rule_of(*k) == Rule::BooleanFalse) return ParsedValue::direct(ValueData{i128{0}});
    log_at(__FILE__, __LINE__, Level::Error, "Unexpected rule " + dq(text));
    return std::nullopt;
}

}  // namespace tessar::syntax
