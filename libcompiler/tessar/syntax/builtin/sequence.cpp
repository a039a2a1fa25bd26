/*
 * Builds SEQUENCE types from their parse-tree components and handles their expansion, node
 * spawning, value reading and packing into integers. parse_components, which CHOICE also uses for
 * addition groups, fills the root and ext lists. It wraps each addition group with group_member
 * and gives the local tags, root then ext, to assign_auto_tags. from_node only wraps its result.
 * inherit_private, expand and spawn all walk root then ext. parse_value matches member values by
 * name, while build_value matches them by position and shifts 8 bits per root member.
 */
#include "tessar/syntax/builtin/sequence.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

// Wraps the group's SEQUENCE in a new TypeDef. The name comes from the caller's counter, so
// counter 2 gives "groupExtension2". position is 0 for every such member.
NamedType group_member(Sequence group, std::size_t counter) {
    TypeDef def;
    def.builtin = TypePart(std::unique_ptr<Builtin>(new Sequence(std::move(group))));
    NamedType nt;
    nt.name = "groupExtension" + std::to_string(counter);
    nt.def = Box<TypeDef>::make(std::move(def));
    nt.position = 0;
    return nt;
}

namespace {

// Only logs a warning. The component is still accepted as it is.
void note_not_optional(std::string_view name) {
    log_at(__FILE__, __LINE__, Level::Warn, "NOTE: " + std::string(name) + " without OPTIONAL or DEFAULT. X.680 [24.14]");
}

// optional is set when the component has a ValueOptionalitySpec child. Errors from need or
// NamedType::parse are returned unchanged.
Res<ComponentType> read_component(const Token& component, std::uint8_t tag_default) {
    TESSAR_TRY(nt_tok, need(component, 0));
    TESSAR_TRY(nt, NamedType::parse(**nt_tok, tag_default));
    ComponentType c;
    c.named = std::move(*nt);
    c.optional = kid_with(component, Rule::ValueOptionalitySpec) != nullptr;
    return c;
}

// Every mandatory extension component gets a warning. Groups are counted from 1 on each call. Any
// item that is neither a component nor a group fails the SEQUENCE.
Done read_extensions(Sequence& s, const Token& ext_components, std::uint8_t tag_default) {
    std::size_t groups = 0;
    for (const Token& item : kids(ext_components)) {
        TESSAR_TRY(first, need(item, 0));
        if (rule_of(**first) == Rule::ComponentType) {
            TESSAR_TRY(c, read_component(**first, tag_default));
            if (!c->optional) note_not_optional(c->named.name);
            if (c->named.tagged()) s.has_tagged_member = true;
            s.ext.push_back(std::move(*c));
        } else if (rule_of(**first) == Rule::GroupExtensionComponentType) {
            // The group's members are read with the enclosing tag_default, unlike CHOICE addition
            // groups.
            TESSAR_TRY(g, Sequence::parse_components(**first, tag_default));
            g->as_group_ext = true;
            ComponentType c;
            c.optional = true;
            // A group is optional only when all of its root members are. Each mandatory member
            // logs a warning and clears the flag. The group's ext members are not checked.
            for (const auto& m : g->root) {
                if (!m.optional) {
                    note_not_optional(m.named.name);
                    c.optional = false;
                }
            }
            c.group_ext = true;
            c.named = group_member(std::move(*g), ++groups);
            s.ext.push_back(std::move(c));
        } else {
            return Err{unexpected_node(__FILE__, __LINE__)};
        }
    }
    return {};
}

}  // namespace

// Child 0 must be Components. If an extension marker comes first, there are no root members and
// the additions sit at child 1. If RootComponents comes first, child 1, when present, must be an
// ExtensionMarker, and child 2 holds the additions. Otherwise both lists stay empty.
Res<Sequence> Sequence::parse_components(const Token& token, std::uint8_t tag_default) {
    TESSAR_TRY(comps, need(token, 0));
    if (rule_of(**comps) != Rule::Components) return Err{unexpected_node(__FILE__, __LINE__)};
    Sequence s;
    const Token* first = kid(**comps, 0);
    if (first && rule_of(*first) == Rule::ExtensionMarker) {
        s.has_ext = true;
        if (const Token* e = kid(**comps, 1)) {
            TESSAR_TRY(r, read_extensions(s, *e, tag_default));
        }
    } else if (first && rule_of(*first) == Rule::RootComponents) {
        for (const Token& comp : kids(*first)) {
            if (rule_of(comp) != Rule::ComponentType) continue;
            TESSAR_TRY(c, read_component(comp, tag_default));
            // A component with operation.when set is treated as optional, whatever was written.
            if (c->named.operation.when) c->optional = true;
            if (c->named.tagged()) s.has_tagged_member = true;
            s.root.push_back(std::move(*c));
        }
        if (const Token* marker = kid(**comps, 1)) {
            if (rule_of(*marker) != Rule::ExtensionMarker) return Err{unexpected_node(__FILE__, __LINE__)};
            s.has_ext = true;
            if (const Token* e = kid(**comps, 2)) {
                TESSAR_TRY(r, read_extensions(s, *e, tag_default));
            }
        }
    }
    // The pointers are taken only after both vectors are complete, so no reallocation can move the
    // members behind them.
    std::vector<node::LocalTag*> tags;
    for (auto& m : s.root) tags.push_back(&m.named.def->local_tag);
    for (auto& m : s.ext) tags.push_back(&m.named.def->local_tag);
    assign_auto_tags(tag_default, tags, s.has_tagged_member);
    return s;
}

Res<std::unique_ptr<Builtin>> Sequence::from_node(const Token& token, std::uint8_t tag_default) {
    TESSAR_TRY(s, parse_components(token, tag_default));
    return std::unique_ptr<Builtin>(new Sequence(std::move(*s)));
}

// A member without its own private_ attributes gets the parent's through apply_private_tlv.
// Members that already have them keep theirs.
void Sequence::inherit_private(const PrivateAttrs& parent) {
    for (auto* list : {&root, &ext})
        for (auto& m : *list)
            if (!m.named.def->private_) apply_private_tlv(*m.named.def, parent);
}

// Expands each member's TypeDef in place and stops at the first error. On success it returns a
// null pointer.
Res<std::unique_ptr<TypeDef>> Sequence::expand(const ModuleIndexes& indexes) {
    for (auto* list : {&root, &ext}) {
        for (auto& m : *list) {
            TESSAR_TRY(r, TypeDef::expand(*m.named.def, indexes));
        }
    }
    return std::unique_ptr<TypeDef>();
}

Res<node::TypeNode> Sequence::spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::Sequence);
    auto& b = def_of(n);
    b.has_ext = has_ext;
    b.as_group_ext = as_group_ext;
    for (const auto& m : root) {
        TESSAR_TRY(mem, m.named.spawn(origin, indexes));
        mem->extended = false;
        mem->optional = m.optional;
        b.members.push_back(std::move(*mem));
    }
    for (const auto& m : ext) {
        TESSAR_TRY(mem, m.named.spawn(origin, indexes));
        mem->extended = true;
        // Extension members are always spawned as optional, whatever their own optional flag says.
        // Root members keep theirs.
        mem->optional = true;
        mem->group_ext = m.group_ext;
        b.members.push_back(std::move(*mem));
    }
    return n;
}

// Members may appear in any order and any subset. Children that are not NamedValue are skipped.
// Each name takes the first match, root then ext. An unknown name is logged, and a member value
// that cannot be read fails the whole value.
std::optional<ParsedValue> Sequence::parse_value(std::string_view text, const ModuleIndexes& indexes) const {
    auto p = parse_one(Rule::SequenceValue, text);
    if (!p) return std::nullopt;
    ValueData::Members members;
    for (const Token& nv : kids(*p)) {
        if (rule_of(nv) != Rule::NamedValue) continue;
        const Token* name_tok = kid_with(nv, Rule::ValueName);
        const Token* value_tok = kid_with(nv, Rule::Value);
        if (!name_tok || !value_tok) return std::nullopt;
        std::string_view name = text_of(*name_tok);
        const ComponentType* comp = nullptr;
        for (const auto* list : {&root, &ext})
            for (const auto& m : *list)
                if (!comp && m.named.name == name) comp = &m;
        if (!comp) {
            log_at(__FILE__, __LINE__, Level::Error,
                   "Member name \"" + std::string(name) + "\" not found. Script: \"" + std::string(text) + "\"");
            return std::nullopt;
        }
        auto v = comp->named.def->builtin.builtin().parse_value(text_of(*value_tok), indexes);
        if (!v) return std::nullopt;
        members.push_back(MemberValue{std::string(name), std::move(*v)});
    }
    return ParsedValue::direct(ValueData{std::move(members)});
}

// Needs exactly one NamedValue per root member, or it logs a warning and returns 0. Values are
// paired with root members by position, not by name. For example, two members with values 1 and 2
// give (1<<8)|2 = 258.
Res<i128> Sequence::build_value(std::string_view text, const ModuleIndexes& indexes) const {
    auto p = parse_one(Rule::SequenceValue, text);
    if (!p) return Err{Error::PrecParserError(tessar_log::debug_pretty(p.error()))};
    std::vector<const Token*> values;
    for (const Token& nv : kids(*p))
        if (rule_of(nv) == Rule::NamedValue) values.push_back(kid_with(nv, Rule::Value));
    if (values.size() != root.size()) {
        log_at(__FILE__, __LINE__, Level::Warn,
               "Unsupported value caclulation: \"" + std::string(text) + "\". Leave it to 0");
        return i128{0};
    }
    u128 acc = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // A NamedValue without a Value child fails the whole calculation.
        if (!values[k]) return Err{unexpected_node(__FILE__, __LINE__)};
        auto v = root[k].named.def->builtin.builtin().build_value(text_of(*values[k]), indexes);
        if (!v) return v;
        // Each step shifts the accumulator 8 bits, so with more than 16 members the earliest
        // values are shifted out of the 128 bits.
        acc = (acc << 8) | static_cast<u128>(*v);
    }
    return static_cast<i128>(acc);
}

}  // namespace tessar::syntax
