/*
 * Declares the Boolean built-in, which has no fields of its own, so `clone_box` copies only the
 * object and `type_name` always gives BOOLEAN.
 */
#pragma once

#include "tessar/syntax/builtin/builtin.h"

namespace tessar::syntax {

class Boolean final : public Builtin {
public:
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token);

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Boolean>(*this); }
    std::string type_name() const override { return "BOOLEAN"; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
