#pragma once
// Builtin: the polymorphic ASN.1 type of the syntax model, and the parsed
// form of value texts.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessar/node/node.h"
#include "tessar/syntax/assignment.h"
#include "tessar/syntax/box.h"
#include "tessar/syntax/constrain.h"
#include "tessar/syntax/private.h"
#include "tessar/syntax/value.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

// The ten operations, in slot order. `parse_builtin_value` is shared by
// every type.
class Builtin {
public:
    virtual ~Builtin() = default;

    virtual std::unique_ptr<Builtin> clone_box() const = 0;
    virtual Res<i128> build_value(std::string_view text, const ModuleIndexes& indexes) const;
    virtual std::string type_name() const = 0;
    virtual void put_sub(std::optional<Constraint>& part);
    virtual void inherit_private(const PrivateAttrs& parent);
    virtual std::optional<Constraint> take_sub();
    // A non-null result asks the calling TypeDef to take over its type part.
    virtual Res<std::unique_ptr<TypeDef>> expand(const ModuleIndexes& indexes);
    virtual Res<node::TypeNode> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const = 0;
    virtual std::optional<ParsedValue> parse_value(std::string_view text, const ModuleIndexes& indexes) const = 0;
    Res<ParsedValue> parse_builtin_value(std::string_view text, const ModuleIndexes& indexes) const;

protected:
    Builtin() = default;
    Builtin(const Builtin&) = default;
    Builtin& operator=(const Builtin&) = default;
};

// A type that stands for another type until spawning.
class TypeReference : public Builtin {
public:
    virtual std::unique_ptr<TypeReference> clone_reference() const = 0;
    virtual std::string_view name() const = 0;
    const Builtin& as_builtin() const { return *this; }
    Builtin& as_builtin_mut() { return *this; }
};

// The node every built-in spawn starts from: an empty constraint and a
// definition of `kind` with its initial fields.
node::TypeNode builtin_node(node::BuiltinKind kind);
// The definition inside a node made by `builtin_node`.
node::TypeNodeBuiltin& def_of(node::TypeNode& n);

}  // namespace tessar::syntax
