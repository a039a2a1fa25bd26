#pragma once
// TypeDef: one written type with its tag, its type part, its constraint and
// its private attributes; read from a Type token, expanded against the module
// set, and spawned into a node.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tessar/node/node.h"
#include "tessar/syntax/assignment.h"
#include "tessar/syntax/builtin/builtin.h"
#include "tessar/syntax/constrain.h"
#include "tessar/syntax/indexes.h"
#include "tessar/syntax/private.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

// Tag defaults of a module.
inline constexpr std::uint8_t kTagsAutomatic = 0;
inline constexpr std::uint8_t kTagsExplicit = 1;
inline constexpr std::uint8_t kTagsImplicit = 2;
inline constexpr std::uint8_t kTagsNotGiven = 3;

// The type part of a TypeDef: a Builtin, or a TypeReference seen through its
// Builtin operations.
class TypePart {
public:
    TypePart() = default;
    explicit TypePart(std::unique_ptr<Builtin> b) : obj_(std::move(b)) {}
    explicit TypePart(std::unique_ptr<TypeReference> r) : ref_(r.get()), obj_(std::move(r)) {}
    TypePart(const TypePart& o);
    TypePart& operator=(const TypePart& o);
    TypePart(TypePart&&) noexcept = default;
    TypePart& operator=(TypePart&&) noexcept = default;

    const Builtin& builtin() const { return *obj_; }
    Builtin& builtin_mut() { return *obj_; }
    // The reference, or null for a built-in type.
    const TypeReference* reference() const { return ref_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    TypeReference* ref_ = nullptr;
    std::unique_ptr<Builtin> obj_;
};

struct TypeDef {
    std::optional<i128> tag;
    node::LocalTag local_tag;
    TypePart builtin;
    std::optional<Constraint> constraint;
    std::optional<PrivateAttrs> private_;
    std::optional<PrivateAttrs> inherited;

    // `token` is a Type token.
    static Res<TypeDef> from_node(const Token& token, std::uint8_t tag_default);
    static Done expand(TypeDef& def, const ModuleIndexes& indexes);
    static Res<node::TypeNode> spawn(const TypeDef& def, const SpawnOrigin& origin, const ModuleIndexes& indexes);
    // The node constraint of `def` alone; `governing` names the type and the
    // definition that its references end in.
    static Res<node::TypeNodeConstraint> node_constraint(const TypeDef& def, const SpawnOrigin& origin,
                                                         const Governing& governing, const ModuleIndexes& indexes);
    static Res<const TypeDef*> resolve_definition(const TypeDef& def, const ModuleIndexes& indexes);
};

void spread_private_tags(node::TypeNode& node, const SpawnOrigin& origin, const node::TypeNodeConstraint& parent);

// Completes the tags of a CHOICE's or SEQUENCE's members by the tag default.
void assign_auto_tags(std::uint8_t tag_default, const std::vector<node::LocalTag*>& tags, bool has_tagged_member);

// A tag written without IMPLICIT or EXPLICIT on a type that is no member of
// a CHOICE or SEQUENCE (an assigned type, a SEQUENCE OF element) follows an
// EXPLICIT TAGS default; in other modules it keeps no mode (written implicit).
void explicit_by_default(std::uint8_t tag_default, node::LocalTag& tag);

// The merge of two tag constraints (from, into), as constraint merging does it.
void merge_tag_cstr(const node::TypeNodeTagCstr& from, node::TypeNodeTagCstr& into);

}  // namespace tessar::syntax
