#pragma once
// A type written as a class name, a dot and a field reference. Resolution
// replaces it through its table constraint.

#include "tessar/syntax/builtin/builtin.h"

namespace tessar::syntax {

class ClassField final : public Builtin {
public:
    // `token` is an ObjectClassFieldType token.
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token);

    std::string class_;
    std::string field;  // the first primitive field name, with its "&"
    std::optional<Constraint> constraint;

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<ClassField>(*this); }
    std::string type_name() const override { return "CLASS"; }
    void put_sub(std::optional<Constraint>& part) override;
    Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes) override;
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
