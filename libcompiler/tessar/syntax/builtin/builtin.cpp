/*
 * Supplies the default bodies for Builtin's optional operations: `build_value` fails as not
 * implemented, `put_sub` and `inherit_private` do nothing, `take_sub` gives nothing, and `expand`
 * gives null. It also holds the value parsing shared by every type and the helpers that start a
 * built-in node.
 */
#include "tessar/syntax/builtin/builtin.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

Res<i128> Builtin::build_value(std::string_view, const ModuleIndexes&) const {
    return Err{raise2(Error::NotImplemented("Builtin - build_value not implemented"), __FILE__, __LINE__)};
}

void Builtin::put_sub(std::optional<Constraint>&) {}
void Builtin::inherit_private(const PrivateAttrs&) {}
std::optional<Constraint> Builtin::take_sub() { return std::nullopt; }
Res<std::unique_ptr<TypeDef>> Builtin::expand(const ModuleIndexes&) { return std::unique_ptr<TypeDef>(); }

Res<ParsedValue> Builtin::parse_builtin_value(std::string_view text, const ModuleIndexes& indexes) const {
    // The type's own grammar is tried first. Only when it fails is the text taken as a value name.
    if (auto v = parse_value(text, indexes)) return std::move(*v);
    auto name = parse_one(Rule::ValueName, text);
    // The reference keeps the whole input text, not just the parsed name token.
    if (name) return ParsedValue::reference(std::string(text));
    log_at(__FILE__, __LINE__, Level::Error, "Failed to parse: " + dq(text));
    return Err{raise(Error::SyntaxAsn1ScriptParse("Failed to parse builtin value: " +
                                                  tessar_log::debug_text(name.error()) + "."),
                     __FILE__, __LINE__)};
}

node::TypeNode builtin_node(node::BuiltinKind kind) {
    node::TypeNodeBuiltin b;
    b.asn1type = kind;
    return node::TypeNode{node::TypeNodeSub::by_def(std::move(b)), node::TypeNodeConstraint::empty()};
}

// This dereferences without a check, so `n` must have been made by `builtin_node`.
node::TypeNodeBuiltin& def_of(node::TypeNode& n) { return *n.sub.builtin(); }

}  // namespace tessar::syntax
