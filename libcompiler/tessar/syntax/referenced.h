#pragma once
// A type written as a name: it stands for the named type until spawning.

#include <string>

#include "tessar/syntax/builtin/builtin.h"

namespace tessar::syntax {

class Referenced final : public TypeReference {
public:
    // `token` is the TypeName child of a ReferencedType.
    static std::unique_ptr<TypeReference> from_node(const Token& token);
    explicit Referenced(std::string name) : name_(std::move(name)) {}

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<Referenced>(*this); }
    Res<i128> build_value(std::string_view text, const ModuleIndexes& indexes) const override;
    std::string type_name() const override { return name_; }
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;

    std::unique_ptr<TypeReference> clone_reference() const override { return std::make_unique<Referenced>(*this); }
    std::string_view name() const override { return name_; }

private:
    // What a walk through this reference is keyed by: the name and the text.
    std::string walk_key(std::string_view text) const;

    std::string name_;
};

}  // namespace tessar::syntax
