/*
 * Builds a CHOICE type from its parse-tree token, then expands it, spawns a node for it and reads
 * its values. from_node reads the root alternatives and, after an extension marker, the extension
 * additions. Single additions become NamedTypes, and each addition group becomes a SEQUENCE member
 * through group_member. It records has_ext and has_tagged_member, then passes every alternative's
 * local tag, root first, to assign_auto_tags. expand and spawn walk root then ext, so members keep
 * their written order. parse_value reads a ChoiceValue and leaves the value text to the chosen
 * alternative's type.
 */
#include "tessar/syntax/builtin/choice.h"

#include "tessar/syntax/builtin/sequence.h"
#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

namespace {

// The NamedType is child 0 of the component token. Errors from need or NamedType::parse are
// returned unchanged through TESSAR_TRY.
Res<NamedType> read_named(const Token& component, std::uint8_t tag_default) {
    TESSAR_TRY(nt, need(component, 0));
    return NamedType::parse(**nt, tag_default);
}

// Appends each extension item to c.ext in written order. Groups are counted from 1 on each call,
// so the second group becomes "groupExtension2". Any item that is neither a component nor a group
// fails the whole CHOICE.
Done read_extensions(Choice& c, const Token& ext_components, std::uint8_t tag_default) {
    std::size_t groups = 0;
    for (const Token& item : kids(ext_components)) {
        TESSAR_TRY(first, need(item, 0));
        if (rule_of(**first) == Rule::ComponentType) {
            TESSAR_TRY(nt, read_named(**first, tag_default));
            // A tagged addition sets the same flag as a tagged root alternative, and
            // assign_auto_tags receives that flag.
            if (nt->tagged()) c.has_tagged_member = true;
            c.ext.push_back(std::move(*nt));
        } else if (rule_of(**first) == Rule::GroupExtensionComponentType) {
            // The group's own components are read with kTagsNotGiven, not with tag_default.
            TESSAR_TRY(g, Sequence::parse_components(**first, kTagsNotGiven));
            g->as_group_ext = true;
            c.ext.push_back(group_member(std::move(*g), ++groups));
        } else {
            return Err{unexpected_node(__FILE__, __LINE__)};
        }
    }
    return {};
}

}  // namespace

// Child 0 must be a Components token. If its first child is an extension marker, there are no root
// alternatives and the additions sit at child 1. If it is RootComponents, any child at index 1
// counts as the marker and the additions sit at child 2. With neither, both lists stay empty and
// has_ext stays false.
Res<std::unique_ptr<Builtin>> Choice::from_node(const Token& token, std::uint8_t tag_default) {
    TESSAR_TRY(comps, need(token, 0));
    if (rule_of(**comps) != Rule::Components) return Err{unexpected_node(__FILE__, __LINE__)};
    auto c = std::make_unique<Choice>();
    const Token* first = kid(**comps, 0);
    if (first && rule_of(*first) == Rule::ExtensionMarker) {
        c->has_ext = true;
        if (const Token* e = kid(**comps, 1)) {
            TESSAR_TRY(r, read_extensions(*c, *e, tag_default));
        }
    } else if (first && rule_of(*first) == Rule::RootComponents) {
        for (const Token& comp : kids(*first)) {
            // Children of RootComponents other than ComponentType are skipped.
            if (rule_of(comp) != Rule::ComponentType) continue;
            TESSAR_TRY(nt, read_named(comp, tag_default));
            if (nt->tagged()) c->has_tagged_member = true;
            c->root.push_back(std::move(*nt));
        }
        // The rule of this second child is not checked. Its presence alone sets has_ext, even when
        // no additions follow.
        if (kid(**comps, 1)) {
            c->has_ext = true;
            if (const Token* e = kid(**comps, 2)) {
                TESSAR_TRY(r, read_extensions(*c, *e, tag_default));
            }
        }
    }
    // The pointers are taken only after both vectors are complete, so no later push_back can move
    // the members they point into. assign_auto_tags receives them root first, then ext.
    std::vector<node::LocalTag*> tags;
    for (auto& m : c->root) tags.push_back(&m.def->local_tag);
    for (auto& m : c->ext) tags.push_back(&m.def->local_tag);
    assign_auto_tags(tag_default, tags, c->has_tagged_member);
    return std::unique_ptr<Builtin>(std::move(c));
}

// Expands each alternative's TypeDef in place and stops at the first error. On success it returns
// a null pointer.
Res<std::unique_ptr<TypeDef>> Choice::expand(const ModuleIndexes& indexes) {
    for (auto* list : {&root, &ext}) {
        for (auto& m : *list) {
            TESSAR_TRY(r, TypeDef::expand(*m.def, indexes));
        }
    }
    return std::unique_ptr<TypeDef>();
}

// Emits a Choice node with the root members followed by the extension members. A member is marked
// extended by comparing its list's address with &ext. One member that fails to spawn fails the
// whole node.
Res<node::TypeNode> Choice::spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::Choice);
    auto& b = def_of(n);
    b.has_ext = has_ext;
    for (const auto* list : {&root, &ext}) {
        for (const auto& m : *list) {
            TESSAR_TRY(mem, m.spawn(origin, indexes));
            mem->extended = list == &ext;
            b.members.push_back(std::move(*mem));
        }
    }
    return n;
}

// Parses the text as a ChoiceValue, which needs both a ValueName and a Value child. The value text
// is parsed by the named alternative's builtin. The result is a one-member list holding the name
// and that value.
std::optional<ParsedValue> Choice::parse_value(std::string_view text, const ModuleIndexes& indexes) const {
    auto p = parse_one(Rule::ChoiceValue, text);
    if (!p) return std::nullopt;
    const Token* name_tok = kid_with(*p, Rule::ValueName);
    const Token* value_tok = kid_with(*p, Rule::Value);
    if (!name_tok || !value_tok) return std::nullopt;
    std::string_view name = text_of(*name_tok);
    const NamedType* alt = nullptr;
    // Root alternatives are searched before extension ones, and the first match is kept because
    // alt is already set. An unknown name is logged as an error.
    for (const auto* list : {&root, &ext})
        for (const auto& m : *list)
            if (!alt && m.name == name) alt = &m;
    if (!alt) {
        log_at(__FILE__, __LINE__, Level::Error,
               "Member " + dq(name) + " not found when parsing value: " + dq(text));
        return std::nullopt;
    }
    auto v = alt->def->builtin.builtin().parse_value(text_of(*value_tok), indexes);
    if (!v) return std::nullopt;
    ValueData::Members members;
    members.push_back(MemberValue{std::string(name), std::move(*v)});
    return ParsedValue::direct(ValueData{std::move(members)});
}

}  // namespace tessar::syntax
