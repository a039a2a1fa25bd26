#pragma once

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedvalue.h"

namespace tessar::syntax {

class BitString final : public Builtin {
public:
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token);

    std::optional<NamedElemList> named;  // the named bits, not numbered

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<BitString>(*this); }
    std::string type_name() const override { return "BIT_STRING"; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

// Copies named items into a definition's two named-value lists.
void spawn_named(const std::optional<NamedElemList>& named, node::TypeNodeBuiltin& b);

}  // namespace tessar::syntax
