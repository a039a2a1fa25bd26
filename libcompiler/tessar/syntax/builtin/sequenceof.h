#pragma once

#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/namedtype.h"

namespace tessar::syntax {

class SequenceOf final : public Builtin {
public:
    // `token` is a SequenceOfType or SetOfType token. The element is read
    // with an EXPLICIT TAGS default; any other default is not given to it,
    // so no automatic tags are numbered inside the element.
    static Res<std::unique_ptr<Builtin>> from_node(const Token& token, std::uint8_t tag_default);

    NamedType element;
    std::optional<Constraint> sub;  // SIZE written before OF

    std::unique_ptr<Builtin> clone_box() const override { return std::make_unique<SequenceOf>(*this); }
    std::string type_name() const override { return "SEQUENCE_OF"; }
    std::optional<Constraint> take_sub() override;
    Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes) override;
    Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const override;
    std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const override;
};

}  // namespace tessar::syntax
