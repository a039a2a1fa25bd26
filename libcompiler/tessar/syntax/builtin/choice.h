/*
 * Declares the CHOICE builtin. It keeps its alternatives as NamedTypes, is built only through
 * from_node, and is copied whole by clone_box.
 */
#pragma once

#include <vector>

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedtype.h"

namespace tessar::syntax {

class Choice final : public Builtin {
public:
    // `token` is a ChoiceType token.
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token, std::uint8_t tag_default);

    // Alternatives written before the extension marker, in written order.
    std::vector<NamedType> root;
    // Extension additions, with one SEQUENCE member per addition group.
    std::vector<NamedType> ext;
    // Set by an extension marker even when no additions follow it.
    bool has_ext = false;
    // True when any alternative carries its own tag. It is passed to assign_auto_tags.
    bool has_tagged_member = false;

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Choice>(*this); }
    std::string type_name() const override { return "CHOICE"; }
    Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes) override;
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
