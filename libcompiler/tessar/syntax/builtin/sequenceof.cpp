/*
 * Builds SEQUENCE OF types. The element type is read as a nested TypeDef and held as a single
 * NamedType, with an optional constraint parsed from leading ElementSetSpecs. take_sub hands that
 * constraint over once. expand and spawn work only on the element, and parse_value reads each
 * value child with the element's type.
 */
#include "tessar/syntax/builtin/sequenceof.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

// When ElementSetSpecs is the first child, the element type is the last child and at least two
// children are required. Otherwise the element type is child 0.
Res<std::unique_ptr<Builtin>> SequenceOf::from_node(const Token& token, std::uint8_t tag_default) {
    const auto& ks = kids(token);
    const Token* specs = nullptr;
    const Token* type = nullptr;
    if (!ks.empty() && rule_of(ks[0]) == Rule::ElementSetSpecs) {
        specs = &ks[0];
        if (ks.size() < 2) return Err{unexpected_node(__FILE__, __LINE__)};
        type = &ks.back();
    } else {
        auto t = need(token, 0);
        if (!t) return Err{std::move(t).error()};
        type = *t;
    }
    // The element keeps kTagsExplicit only when the enclosing default is kTagsExplicit. Any other
    // default becomes kTagsNotGiven for the element.
    const std::uint8_t element_default = tag_default == kTagsExplicit ? kTagsExplicit : kTagsNotGiven;
    auto def = TypeDef::from_node(*type, element_default);
    if (!def) return Err{std::move(def).error()};
    explicit_by_default(element_default, def->local_tag);
    auto b = std::make_unique<SequenceOf>();
    // The member name is the element's type name, so an INTEGER element is named "INTEGER".
    b->element.name = def->builtin.builtin().type_name();
    b->element.def = Box<TypeDef>::make(std::move(*def));
    b->element.position = 0;
    if (specs) {
        TESSAR_TRY(c, constrain::parse_subtype(*specs));
        b->sub = std::move(*c);
    }
    return std::unique_ptr<Builtin>(std::move(b));
}

// Moves the constraint out and clears it, so a second call returns nullopt.
std::optional<Constraint> SequenceOf::take_sub() {
    std::optional<Constraint> out = std::move(sub);
    sub.reset();
    return out;
}

// Expands the element in place. On success it returns a null pointer.
Res<std::unique_ptr<TypeDef>> SequenceOf::expand(const ModuleIndexes& indexes) {
    auto r = TypeDef::expand(*element.def, indexes);
    if (!r) return Err{std::move(r).error()};
    return std::unique_ptr<TypeDef>();
}

Res<node::TypeNode> SequenceOf::spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::SequenceOf);
    auto mem = element.spawn(origin, indexes);
    if (!mem) return Err{std::move(mem).error()};
    def_of(n).members.push_back(std::move(*mem));
    return n;
}

// Children that are not Value are skipped, and members carry no name. An empty list gives an empty
// members vector.
std::optional<ParsedValue> SequenceOf::parse_value(std::string_view text, const ModuleIndexes& indexes) const {
    auto p = parse_one(Rule::SequenceOfValue, text);
    if (!p) return std::nullopt;
    ValueData::Members members;
    for (const Token& v : kids(*p)) {
        if (rule_of(v) != Rule::Value) continue;
        auto e = element.def->builtin.builtin().parse_value(text_of(v), indexes);
        // One element that cannot be read makes the whole value unreadable,
        // as for SEQUENCE and CHOICE values.
        if (!e) return std::nullopt;
        members.push_back(MemberValue{std::nullopt, std::move(*e)});
    }
    return ParsedValue::direct(ValueData{std::move(members)});
}

}  // namespace tessar::syntax
