#pragma once

#include <vector>

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedtype.h"

namespace tessar::syntax {

struct ComponentType {
    NamedType named;
    bool optional = false;
    bool group_ext = false;
};

class Sequence final : public Builtin {
public:
    // `token` is a SequenceType token.
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token, std::uint8_t tag_default);
    // Reads the Components child of a SequenceType or GroupExtensionComponentType.
    static Res<Sequence> parse_components(const Token& token, std::uint8_t tag_default);

    std::vector<ComponentType> root;
    std::vector<ComponentType> ext;
    bool has_ext = false;
    bool as_group_ext = false;
    bool has_tagged_member = false;

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Sequence>(*this); }
    Res<i128> build_value(std::string_view text, const ModuleIndexes& indexes) const override;
    std::string type_name() const override { return "SEQUENCE"; }
    void inherit_private(const PrivateAttrs& parent) override;
    Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes) override;
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

// The member that stands for an extension addition group: named
// "groupExtension" + counter, its type the group's SEQUENCE.
NamedType group_member(Sequence group, std::size_t counter);

}  // namespace tessar::syntax
