#pragma once

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedvalue.h"

namespace tessar::syntax {

class Integer final : public Builtin {
public:
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token);

    std::optional<NamedElemList> named;  // the named numbers, as written

    // The named number `name` (with its number), a value of this type.
    const NamedElem* named_number(std::string_view name) const;

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Integer>(*this); }
    Res<i128> build_value(std::string_view text, const ModuleIndexes& indexes) const override;
    std::string type_name() const override { return "INTEGER"; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
