#pragma once

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedvalue.h"

namespace tessar::syntax {

class Enumerated final : public Builtin {
public:
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token);

    NamedElemList named;  // numbered and sorted

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Enumerated>(*this); }
    Res<i128> build_value(std::string_view text, const ModuleIndexes& indexes) const override;
    std::string type_name() const override { return "ENUMERATED"; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;

    // The item's position in the root list followed by the extension list.
    std::optional<std::size_t> position_of(std::string_view name) const;
};

}  // namespace tessar::syntax
