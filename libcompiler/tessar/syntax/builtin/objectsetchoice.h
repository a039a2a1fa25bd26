#pragma once
// The open type that a table constraint makes of a class type field: a choice
// among the types that the objects of the set name.

#include "tessar/syntax/builtin/builtin.h"

namespace tessar::syntax {

class ObjectSetChoice final : public Builtin {
public:
    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<ObjectSetChoice>(); }
    std::string type_name() const override { return "CHOICE"; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    // A value is the name of a value assignment whose type is a reference;
    // it reads as a choice of that type's name.
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
