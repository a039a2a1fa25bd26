#pragma once
// Parameterised types: their assignments, kept as source text, and their
// uses with actual parameters.

#include <string>
#include <vector>

#include "tessar/syntax/builtin/builtin.h"

namespace tessar::syntax {

struct ParamTypeAssignment {
    std::string name;
    std::vector<std::string> params;  // formal parameter names
    std::string body;                 // the Type text, unparsed

    // `token` is a ParameterizedAssignment token.
    static Res<ParamTypeAssignment> parse(const Token& token);
};

class DefinedParamType final : public TypeReference {
public:
    // `token` is a ParameterizedType token.
    static Res<std::unique_ptr<TypeReference>> from_node(const Token& token);

    std::string name_;
    std::vector<std::string> params;

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<DefinedParamType>(*this); }
    std::string type_name() const override { return "SEQUENCE"; }
    Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes) override;
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;

    std::unique_ptr<TypeReference> clone_reference() const override {
        return std::make_unique<DefinedParamType>(*this);
    }
    std::string_view name() const override { return name_; }
};

namespace paramtype {

// The body with the actual parameters put in, read as a type and expanded.
Res<std::unique_ptr<TypeDef>> expand(const ParamTypeAssignment& assignment, const std::vector<std::string>& actuals,
                                     const ModuleIndexes& indexes);

}  // namespace paramtype
}  // namespace tessar::syntax
