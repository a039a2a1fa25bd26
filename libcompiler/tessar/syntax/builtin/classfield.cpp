/*
 * Handles a type written as a class field reference. from_node stores the class name and the first
 * primitive field name, put_sub takes over the constraint, and expand only checks that a
 * constraint is present. spawn and parse_value always fail, so this type has to be replaced before
 * nodes are spawned or values are read.
 */
#include "tessar/syntax/builtin/classfield.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

// Child 0 holds the class name and child 1 the field name, whose own child 0 is the primitive
// field text. Any missing child returns need's error.
Res<std::unique_ptr<Builtin>> ClassField::from_node(const Token& token) {
    auto cls = need(token, 0);
    if (!cls) return Err{std::move(cls).error()};
    auto fname = need(token, 1);
    if (!fname) return Err{std::move(fname).error()};
    auto prim = need(**fname, 0);
    if (!prim) return Err{std::move(prim).error()};
    auto b = std::make_unique<ClassField>();
    b->class_ = std::string(text_of(**cls));
    b->field = std::string(text_of(**prim));
    return std::unique_ptr<Builtin>(std::move(b));
}

// Overwrites any earlier constraint and leaves the caller's optional empty, so only this object
// holds the constraint.
void ClassField::put_sub(std::optional<Constraint>& part) {
    constraint = std::move(part);
    part.reset();
}

// Without a constraint, expansion fails with ClassFieldTypeWithoutConstraint, naming the class and
// field.
Res<std::unique_ptr<TypeDef>> ClassField::expand(const ModuleIndexes&) {
    if (!constraint) return Err{Error::ClassFieldTypeWithoutConstraint(class_, field)};
    // Table constraints are resolved against their object sets by the
    // information-object resolution; until then the type stays as written.
    return std::unique_ptr<TypeDef>();
}

Res<node::TypeNode> ClassField::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return Err{error::log_error(Error::Impossible("ClassFieldType should have been expanded. " + class_ + "." + field))};
}

std::optional<ParsedValue> ClassField::parse_value(std::string_view, const ModuleIndexes&) const {
    (void)raise2(Error::NotImplemented("Unsupport ClassFieldType's Value"), __FILE__, __LINE__);
    return std::nullopt;
}

}  // namespace tessar::syntax
