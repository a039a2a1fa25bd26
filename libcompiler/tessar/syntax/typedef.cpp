/*
 * Builds a TypeDef from a Type token: tags and ECN private attributes from the first child, a
 * builtin or a reference from the second, and a constraint from the third. spawn turns a
 * definition into a TypeNode by following the reference chain, computing one constraint per level
 * and merging them from the innermost outward. When the merged result differs from the referenced
 * type's own, spawn expands the reference into a private copy, with function-local static state
 * recording the expansions in progress so recursion stays a reference. spread_private_tags pushes
 * TLV tag settings into members, and explicit_by_default and assign_auto_tags apply the module's
 * tag default.
 */
#include "tessar/syntax/typedef.h"

#include <set>
#include <string>

#include "tessar/syntax/builtin/bitstring.h"
#include "tessar/syntax/builtin/boolean.h"
#include "tessar/syntax/builtin/charstring.h"
#include "tessar/syntax/builtin/choice.h"
#include "tessar/syntax/builtin/classfield.h"
#include "tessar/syntax/builtin/enumerated.h"
#include "tessar/syntax/builtin/integer.h"
#include "tessar/syntax/builtin/null.h"
#include "tessar/syntax/builtin/octetstring.h"
#include "tessar/syntax/builtin/real.h"
#include "tessar/syntax/builtin/sequence.h"
#include "tessar/syntax/builtin/sequenceof.h"
#include "tessar/syntax/paramtype.h"
#include "tessar/syntax/referenced.h"

namespace tessar::syntax {

using node::LocalTag;
using node::TagClass;
using node::TagMode;
using node::TypeNode;
using node::TypeNodeConstraint;
using node::TypeNodeTagCstr;

// ref_ is set only for a reference and points at the object that obj_ owns, so the clone must go
// through clone_reference to keep that link. Copying an empty part leaves both empty.
TypePart::TypePart(const TypePart& o) {
    if (o.ref_) {
        auto r = o.ref_->clone_reference();
        ref_ = r.get();
        obj_ = std::move(r);
    } else if (o.obj_) {
        obj_ = o.obj_->clone_box();
    }
}

// Copies, then move-assigns, so the new ref_ stays tied to the new obj_ and self-assignment is
// skipped.
TypePart& TypePart::operator=(const TypePart& o) {
    if (this != &o) {
        TypePart t(o);
        *this = std::move(t);
    }
    return *this;
}

namespace {

// In-place expansions of references in progress, innermost last. A reference
// that is already being expanded stays a reference, so that every expansion
// ends, and so does a nesting deeper than this.
constexpr std::size_t kMaxExpandDepth = 128;
// Names currently expanded in place, innermost last.
std::vector<std::string>& expanding() {
    static std::vector<std::string> names;
    return names;
}
// Reaching 128 nested expansions counts as already expanding, so too deep a nesting stays a
// reference.
bool is_expanding(std::string_view name) {
    for (const auto& n : expanding())
        if (n == name) return true;
    return expanding().size() >= kMaxExpandDepth;
}
// Pushes on construction and pops on destruction, so scopes must nest.
struct ExpandScope {
    explicit ExpandScope(std::string_view n) { expanding().emplace_back(n); }
    ~ExpandScope() { expanding().pop_back(); }
};

// ObjectIdentifier is turned into Null with a warning, and SET OF is built as SEQUENCE OF. Only
// constructed types receive tag_default, and any other rule is an unsupported-builtin error.
Res<std::unique_ptr<Builtin>> builtin_from(const Token& t, std::uint8_t tag_default) {
    switch (rule_of(t)) {
    case Rule::CharacterStringType: return CharString::from_node(t);
    case Rule::OctetStringType: return OctetString::from_node(t);
    case Rule::BooleanType: return Boolean::from_node(t);
    case Rule::NullType: return Null::from_node(t);
    case Rule::RealType: return Real::from_node(t);
    case Rule::ObjectIdentifierType:
        log_at(__FILE__, 217, Level::Warn, "Unsupport ObjectIdentifier type, transfer it to NULL type");
        return Null::from_node(t);
    case Rule::BitStringType: return BitString::from_node(t);
    case Rule::IntegerType: return Integer::from_node(t);
    case Rule::EnumeratedType: return Enumerated::from_node(t);
    case Rule::SequenceType: return Sequence::from_node(t, tag_default);
    case Rule::ChoiceType: return Choice::from_node(t, tag_default);
    case Rule::SequenceOfType:
    case Rule::SetOfType: return SequenceOf::from_node(t, tag_default);
    case Rule::ObjectClassFieldType: return ClassField::from_node(t);
    default: return Err{raise2(Error::UnsupportBuiltinType(pretty(t)), __FILE__, 221)};
    }
}

}  // namespace

// Children 0, 1 and 2 must exist; a missing one fails as the parser does.
Res<TypeDef> TypeDef::from_node(const Token& token, std::uint8_t tag_default) {
    auto tags = need(token, 0);
    if (!tags) return Err{std::move(tags).error()};

    std::optional<TagClass> cls;
    std::optional<i128> num;
    std::optional<TagMode> mode;
    std::optional<PrivateAttrs> priv;
    // Several LocalTag or EcnTag children may appear; a later one overwrites what an earlier one
    // set.
    for (const Token& c : kids(**tags)) {
        Rule r = rule_of(c);
        if (r == Rule::LocalTag) {
            for (const Token& d : kids(c)) {
                switch (rule_of(d)) {
                case Rule::TagClass:
                    // Reset first so that a TagClass with an unrecognised child leaves the class
                    // unset rather than stale.
                    cls.reset();
                    if (const Token* k = kid(d, 0)) {
                        Rule kr = rule_of(*k);
                        if (kr == Rule::UniversalTagClass) cls = TagClass::Universal;
                        else if (kr == Rule::ApplicationTagClass) cls = TagClass::Application;
                        else if (kr == Rule::PrivateTagClass) cls = TagClass::Private;
                    }
                    break;
                case Rule::TagNumber:
                    // A number that does not parse leaves `num` empty.
                    num = parse_int(text_of(d));
                    break;
                case Rule::LocalTagMode:
                    mode.reset();
                    if (const Token* k = kid(d, 0)) {
                        Rule kr = rule_of(*k);
                        if (kr == Rule::ImplicitTagMode) mode = TagMode::Implicit;
                        else if (kr == Rule::ExplicitTagMode) mode = TagMode::Explicit;
                    }
                    break;
                default:
                    break;
                }
            }
            // A number without a class is context-specific, so `[5]` becomes context-specific 5.
            if (num && !cls) cls = TagClass::ContextSpecific;
        } else if (r == Rule::EcnTag) {
            // The whole type text is the name in messages, for example `type "<TLV, V|LEN-256> [1]
            // INTEGER"`.
            priv = privattr::parse(c, text_of(token));
        } else {
            // Any other child drops every tag, mode and private attribute gathered so far and
            // stops reading tags; the type itself is still built.
            log_at(__FILE__, 268, Level::Error, "Unexpected Rule: " + pretty(c));
            cls.reset();
            num.reset();
            mode.reset();
            priv.reset();
            break;
        }
    }

    // Under TLV, T|LEN without a number gets kI128Max as a placeholder that merge_tag_cstr will
    // not copy over a real number. A number without T|LEN is dropped, which also clears it from
    // local_tag below.
    if (priv && priv->tlv) {
        if (priv->tlv->taglen && !num) {
            log_at(__FILE__, 282, Level::Debug,
                   "Config T|LEN without tag value: " + tessar_log::debug_text(*priv->tlv) +
                       ". Default to be tag i128::MAX.");
            num = kI128Max;
        } else if (!priv->tlv->taglen && num) {
            log_at(__FILE__, 290, Level::Warn, "Get tag value Some(" + i128_dec(*num) + ") without tag length. Ignore");
            num.reset();
        }
    }

    auto second = need(token, 1);
    if (!second) return Err{std::move(second).error()};
    const Token& part = **second;
    TypePart type_part;
    if (rule_of(part) == Rule::BuiltinType) {
        auto inner = need(part, 0);
        if (!inner) return Err{std::move(inner).error()};
        auto b = builtin_from(**inner, tag_default);
        if (!b) return Err{std::move(b).error()};
        type_part = TypePart(std::move(*b));
    } else if (rule_of(part) == Rule::ReferencedType) {
        auto inner = need(part, 0);
        if (!inner) return Err{std::move(inner).error()};
        // A plain name becomes a Referenced; a parameterized one becomes a DefinedParamType.
        if (rule_of(**inner) == Rule::TypeName) {
            type_part = TypePart(Referenced::from_node(**inner));
        } else if (rule_of(**inner) == Rule::ParameterizedType) {
            auto p = DefinedParamType::from_node(**inner);
            if (!p) return Err{std::move(p).error()};
            type_part = TypePart(std::move(*p));
        } else {
            return Err{raise2(Error::UnsupportReferencedType(pretty(**inner)), __FILE__, 232)};
        }
    } else {
        return Err{raise2(Error::UnsupportBuiltinType(pretty(part)), __FILE__, 238)};
    }

    auto third = need(token, 2);
    if (!third) return Err{std::move(third).error()};
    std::optional<Constraint> constraint;
    // An empty third child means no constraint. A size form is unwrapped to its ElementSetSpecs
    // child before parsing.
    if (const Token* c = kid(**third, 0)) {
        if (rule_of(*c) == Rule::SubtypeConstraint) {
            const Token* specs = kid(*c, 0);
            if (specs && rule_of(*specs) == Rule::ElementSizeSpecs) specs = kid_with(*specs, Rule::ElementSetSpecs);
            if (!specs) return Err{unexpected_node(__FILE__, __LINE__)};
            TESSAR_TRY(r, constrain::parse_subtype(*specs));
            constraint = std::move(*r);
        } else if (rule_of(*c) == Rule::GeneralConstraint) {
            TESSAR_TRY(r, constrain::parse_general(*c));
            constraint = std::move(*r);
        } else {
            return Err{unexpected_node(__FILE__, 317)};
        }
    }

    TypeDef def;
    // tag and local_tag carry the same number after the reconciliation above.
    def.tag = num;
    def.local_tag = LocalTag{cls, num, mode};
    def.builtin = std::move(type_part);
    def.private_ = std::move(priv);
    // A written constraint is both handed to the builtin and kept on def. Otherwise def.constraint
    // is what take_sub returns from the builtin.
    if (constraint) {
        def.builtin.builtin_mut().put_sub(constraint);
        def.constraint = std::move(constraint);
    } else {
        def.constraint = def.builtin.builtin_mut().take_sub();
    }
    return def;
}

// A replacement from the builtin's expand supplies the builtin and constraint, but def keeps its
// own tag, local tag and private attributes. Those attributes are passed to the builtin whether or
// not a replacement came back.
Done TypeDef::expand(TypeDef& def, const ModuleIndexes& indexes) {
    auto r = def.builtin.builtin_mut().expand(indexes);
    if (!r) return Err{std::move(r).error()};
    if (*r) {
        TypeDef& repl = **r;
        def.builtin = std::move(repl.builtin);
        def.constraint = std::move(repl.constraint);
    }
    if (def.private_) def.builtin.builtin_mut().inherit_private(*def.private_);
    return {};
}

// Builds one level's constraint: object constraint first, then tag, then subtype, content and
// alphabet. Without TLV, `[3] INTEGER` gives tag_number (8, 3) plus the local tag. tag_spread is
// false only for TLV with nospread.
Res<TypeNodeConstraint> TypeDef::node_constraint(const TypeDef& def, const SpawnOrigin& origin,
                                                 const Governing& governing, const ModuleIndexes& indexes) {
    TypeNodeConstraint c = TypeNodeConstraint::empty();
    const bool tlv = def.private_ && def.private_->tlv;
    if (def.constraint) {
        TESSAR_TRY(o, constrain::obj_cstr(*def.constraint, governing.type, indexes));
        c.obj_cstr = std::move(*o);
    }
    if (tlv) {
        c.tag_cstr = privattr::tag_cstr(*def.private_->tlv, def.tag);
    } else {
        TypeNodeTagCstr t;
        if (def.tag) t.tag_number = std::make_pair(std::uint8_t{8}, *def.tag);
        t.local_tag = def.local_tag;
        c.tag_cstr = t;
    }
    if (def.constraint) {
        TESSAR_TRY(s, constrain::subtype_cstr(*def.constraint, governing, indexes));
        c.subtype_cstr = std::move(*s);
        TESSAR_TRY(n, constrain::content_cstr(*def.constraint, origin, indexes));
        c.content_cstr = std::move(*n);
        c.alphabet = constrain::alphabet(*def.constraint, governing);
    }
    c.private_tlv = tlv;
    c.private_per = def.private_ && def.private_->per.has_value();
    c.tag_spread = !(tlv && def.private_->tlv->nospread);
    return c;
}

namespace {

Error type_not_defined(const std::string& name, std::uint32_t log_line, std::uint32_t raise_line) {
    log_at(__FILE__, log_line, Level::Error, "Type " + dq(name) + " not defined");
    return raise2(Error::SyntaxTypeNotFound(name), __FILE__, raise_line);
}

Error type_cycle(const std::string& name) {
    log_at(__FILE__, __LINE__, Level::Error, "Type " + dq(name) + " refers to itself through its own definition");
    return raise2(Error::SyntaxTypeNotFound(name), __FILE__, __LINE__);
}

void recursive_reference(const SpawnOrigin& origin, std::uint32_t line) {
    log_at(__FILE__, line, Level::Error, "Can not spawn type for " + dq(origin.name) + " due to recursive reference");
}

}  // namespace

// Follows references until a definition that is not one. A name met twice is a cycle error and an
// unknown name a not-defined error, and the pointer returned lives in indexes.
Res<const TypeDef*> TypeDef::resolve_definition(const TypeDef& def, const ModuleIndexes& indexes) {
    const TypeDef* cur = &def;
    std::set<std::string, std::less<>> seen;
    while (const TypeReference* ref = cur->builtin.reference()) {
        std::string name(ref->name());
        if (!seen.insert(name).second) return Err{type_cycle(name)};
        const TypeAssignment* ta = indexes.type(name);
        if (!ta) return Err{type_not_defined(name, 596, 597)};
        cur = ta->def.get();
    }
    return cur;
}

Res<TypeNode> TypeDef::spawn(const TypeDef& def, const SpawnOrigin& origin, const ModuleIndexes& indexes) {
    // For a reference this is the by-reference node, which may be replaced below by an expansion.
    auto spawned = def.builtin.builtin().spawn(origin, indexes);
    if (!spawned) return spawned;
    TypeNode node = std::move(*spawned);

    // levels[0] is def and each next entry is the definition its predecessor names. For `T ::= Q
    // (1..5)` and `Q ::= INTEGER` that is T's definition, then Q's.
    std::vector<const TypeDef*> levels{&def};
    std::set<std::string, std::less<>> seen;
    while (const TypeReference* ref = levels.back()->builtin.reference()) {
        std::string name(ref->name());
        if (!seen.insert(name).second) return Err{type_cycle(name)};
        const TypeAssignment* ta = indexes.type(name);
        if (!ta) return Err{type_not_defined(name, 621, 622)};
        levels.push_back(ta->def.get());
    }
    // The definition that the references end in: the constraints of every
    // level name values of that type. A level's messages name the type whose
    // constraint it is.
    Governing governing{origin.name, &levels.back()->builtin.builtin()};

    // def's own level uses origin.name as governing type and is spread into the node's members
    // before any merge.
    TESSAR_TRY(own, node_constraint(def, origin, governing, indexes));
    spread_private_tags(node, origin, *own);
    std::vector<TypeNodeConstraint> per_level;
    per_level.reserve(levels.size());
    per_level.push_back(std::move(*own));
    // Each deeper level's messages name the reference that led to it, which is the previous
    // level's name.
    for (std::size_t i = 1; i < levels.size(); ++i) {
        governing.type = std::string(levels[i - 1]->builtin.reference()->name());
        TESSAR_TRY(c, node_constraint(*levels[i], origin, governing, indexes));
        per_level.push_back(std::move(*c));
    }
    // Starts from the innermost level and merges each outer level into it, ending with def's own.
    TypeNodeConstraint merged = per_level.back();
    for (std::size_t i = per_level.size() - 1; i-- > 0;) {
        TESSAR_TRY(m, constrain::merge(per_level[i], origin, merged));
    }
    // The innermost level's own constraint: comparing against it shows whether the outer levels
    // add anything.
    const TypeNodeConstraint& last = per_level.back();
    // TLV attributes written on a reference over a type that has its own
    // merge into the type's tags (the reference's tag and field widths win):
    // only a definition of its own keeps them, the type's descriptor would
    // drop them.
    const bool own_tlv_tags = def.private_ && def.private_->tlv && last.private_tlv &&
                              merged.tag_cstr != last.tag_cstr;
    const bool changed = merged.subtype_cstr != last.subtype_cstr || merged.private_tlv != last.private_tlv ||
                         merged.private_per != last.private_per || own_tlv_tags;

    std::optional<LocalTag> expanded_tag;
    if (const TypeReference* ref = def.builtin.reference()) {
        std::string name(ref->name());
        bool expand_here = false;
        if (changed) {
            // A reference to the origin itself, or to a name being expanded, stays shared. It is
            // only logged, unless it carries TLV tags of its own, which then fail.
            if (name == origin.name || is_expanding(name)) {
                recursive_reference(origin, 650);
                // Shared, the type's descriptor would drop the tags written here.
                if (own_tlv_tags) {
                    log_at(__FILE__, __LINE__, Level::Error,
                           "TLV attributes written on the reference to " + dq(name) + " in " + dq(origin.name) +
                               " need a type of their own, which a recursive reference cannot have");
                    return Err{raise2(Error::UnsupportPrivateAttr(), __FILE__, __LINE__)};
                }
            } else {
                expand_here = true;
            }
        }
        // An inherited definition with no TLV after merging is expanded so that private tags from
        // its parent can reach it.
        if (!merged.private_tlv && def.inherited) {
            log_at(__FILE__, 658, Level::Debug, dq(name) + " need to inherit private tags from parient");
            if (name == origin.name || is_expanding(name)) recursive_reference(origin, 667);
            else expand_here = true;
        }
        if (expand_here) {
            auto d = resolve_definition(def, indexes);
            if (!d) return Err{std::move(d).error()};
            // Marks the name as expanding while its builtin spawns, so a nested reference back to
            // it stays a reference; the mark ends with this block.
            ExpandScope scope(name);
            auto n = (*d)->builtin.builtin().spawn(origin, indexes);
            if (!n) return n;
            node = std::move(*n);
            // The expanded type keeps the tag of the type it stands for when
            // the reference adds none (`T ::= Q (1..5)` is tagged as Q is).
            if (!merged.tag_cstr || !merged.tag_cstr->local_tag.tag_number) {
                // Takes the nearest level below def that has a tag number.
                for (std::size_t i = 1; i < per_level.size() && !expanded_tag; ++i) {
                    const auto& t = per_level[i].tag_cstr;
                    if (t && t->local_tag.tag_number) expanded_tag = t->local_tag;
                }
            }
        }
    }

    // The node keeps the merged constraint. A builtin node also merges it into its own constraint,
    // and an inherited tag then replaces that constraint's local tag.
    node.constraint = merged;
    if (auto* b = node.sub.builtin()) {
        TESSAR_TRY(m, constrain::merge(std::move(merged), origin, b->constraint));
        if (expanded_tag && b->constraint.tag_cstr) b->constraint.tag_cstr->local_tag = *expanded_tag;
    }
    return node;
}

// When both sides have a number, the width always comes from `from`, and its number too unless it
// is the kI128Max placeholder: from (2, MAX) into (8, 7) gives (2, 7). Otherwise `from`'s tag
// number, present or not, replaces it. The local tag, field widths and byte orders are always
// copied.
void merge_tag_cstr(const TypeNodeTagCstr& from, TypeNodeTagCstr& into) {
    log_at(__FILE__, 214, Level::Debug, "Merge From <<< " + tessar_log::debug_text(from));
    log_at(__FILE__, 215, Level::Debug, "Merge Into >>> " + tessar_log::debug_text(into));
    if (from.tag_number && into.tag_number) {
        into.tag_number->first = from.tag_number->first;
        if (from.tag_number->second != kI128Max) into.tag_number->second = from.tag_number->second;
    } else {
        into.tag_number = from.tag_number;
    }
    into.local_tag = from.local_tag;
    into.lenlen = from.lenlen;
    into.vallen = from.vallen;
    into.val_le = from.val_le;
    into.tag_le = from.tag_le;
}

namespace {

// Marks the child as TLV and merges the parent's tag into the child's, or copies it when the child
// has none.
void spread_into(TypeNodeConstraint& c, const TypeNodeConstraint& parent) {
    c.private_tlv = true;
    if (parent.tag_cstr) {
        if (c.tag_cstr) merge_tag_cstr(*parent.tag_cstr, *c.tag_cstr);
        else c.tag_cstr = parent.tag_cstr;
    }
}

}  // namespace

// Runs only when the parent is TLV and spreading is allowed. The parent's tag number is set to 0
// first, so a member tagged (8, 7) under a parent tagged (2, 9) ends up (2, 0).
void spread_private_tags(TypeNode& node, const SpawnOrigin&, const TypeNodeConstraint& parent_in) {
    if (!parent_in.private_tlv || !parent_in.tag_spread) return;
    TypeNodeConstraint parent = parent_in;
    if (parent.tag_cstr && parent.tag_cstr->tag_number) parent.tag_cstr->tag_number->second = 0;
    node::TypeNodeBuiltin* b = node.sub.builtin();
    if (!b) return;
    for (auto& m : b->members) {
        // Members with TLV or PER of their own are left alone. Others get the parent's settings on
        // their reference constraint and, when builtin, on their inner constraint as well.
        if (m.refer.constraint.private_tlv || m.refer.constraint.private_per) continue;
        spread_into(m.refer.constraint, parent);
        if (auto* inner = m.refer.sub.builtin()) spread_into(inner->constraint, parent);
    }
}

void explicit_by_default(std::uint8_t tag_default, LocalTag& tag) {
    // Only a tagged LocalTag without a mode is changed.
    if (tag_default == kTagsExplicit && tag.tag_number && !tag.tag_mode) tag.tag_mode = TagMode::Explicit;
}

// Under AUTOMATIC with no member tagged, every member is renumbered context-specific implicit, 0,
// 1, 2 in order, overwriting its tag.
void assign_auto_tags(std::uint8_t tag_default, const std::vector<LocalTag*>& tags, bool has_tagged_member) {
    if (tag_default == kTagsAutomatic && !has_tagged_member) {
        for (std::size_t i = 0; i < tags.size(); ++i)
            *tags[i] = LocalTag{TagClass::ContextSpecific, static_cast<i128>(i), TagMode::Implicit};
        return;
    }
    // Otherwise only tagged members change, gaining context-specific class and the default's mode
    // where unset. Any other default leaves every tag untouched.
    std::optional<TagMode> mode;
    if (tag_default == kTagsAutomatic || tag_default == kTagsImplicit) mode = TagMode::Implicit;
    else if (tag_default == kTagsExplicit) mode = TagMode::Explicit;
    else return;
    for (LocalTag* t : tags) {
        if (!t->tag_number) continue;
        if (!t->tag_class) t->tag_class = TagClass::ContextSpecific;
        if (!t->tag_mode) t->tag_mode = mode;
    }
}

}  // namespace tessar::syntax
