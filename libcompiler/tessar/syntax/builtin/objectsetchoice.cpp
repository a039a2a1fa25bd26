/*
 * Spawns the open type as a by-reference node named "*" with an empty constraint. Its values are
 * read through value assignments in the module indexes, and each reading is wrapped as a choice
 * member named after the assignment's type reference.
 */
#include "tessar/syntax/builtin/objectsetchoice.h"

#include "tessar/syntax/indexes.h"
#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

Res<node::TypeNode> ObjectSetChoice::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return node::TypeNode{node::TypeNodeSub::by_ref("*"), node::TypeNodeConstraint::empty()};
}

std::optional<ParsedValue> ObjectSetChoice::parse_value(std::string_view text, const ModuleIndexes& indexes) const {
    const ValueAssignment* va = indexes.value(text);
    if (!va || !va->def) return std::nullopt;
    const TypeReference* ref = va->def->builtin.reference();
    // An assignment whose type is written directly, not as a reference, gives nullopt.
    if (!ref) return std::nullopt;
    auto v = ref->as_builtin().parse_builtin_value(va->value, indexes);
    if (!v) return std::nullopt;
    ValueData::Members m;
    m.push_back(MemberValue{std::string(ref->name()), std::move(*v)});
    return ParsedValue::direct(ValueData{std::move(m)});
}

}  // namespace tessar::syntax
