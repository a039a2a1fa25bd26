/*
 * Turns module definitions in a parse tree into per-kind assignment lists; a ModuleSet then merges
 * its modules into one merged module, resolves it and spawns type nodes and values from it. A set
 * built by from_file must be resolved before spawning, because resolve moves every module's lists
 * into merged and the spawn calls read only merged. Each stage builds its own name indexes over
 * the lists it reads. The set also remembers, per kind and name, which module last defined a name
 * and its whitespace-free text, so it can warn on differing redefinitions.
 */
#include "tessar/syntax/module.h"

#include <map>

namespace tessar::syntax {

// Child 0 is the name and child 1 the type, and the tagging default in force at this point goes
// into the type. transfer_syntax starts unset; Module::parse fills it in afterwards.
Res<TypeAssignment> TypeAssignment::parse(const Token& token, std::uint8_t tag_default) {
    TESSAR_TRY(name, need(token, 0));
    TESSAR_TRY(type, need(token, 1));
    TESSAR_TRY(def, TypeDef::from_node(**type, tag_default));
    explicit_by_default(tag_default, def->local_tag);
    return TypeAssignment{std::string(text_of(**name)), Box<TypeDef>::make(std::move(*def)), kNoTransferSyntax};
}

// The value is kept as the text of the value node's first child and is parsed only at spawning.
// Its type is built with kTagsNotGiven, so the module's tagging default does not reach it.
Res<ValueAssignment> ValueAssignment::parse(const Token& token) {
    TESSAR_TRY(name, need(token, 0));
    TESSAR_TRY(type, need(token, 1));
    TESSAR_TRY(value, need(token, 2));
    TESSAR_TRY(inner, need(**value, 0));
    TESSAR_TRY(def, TypeDef::from_node(**type, kTagsNotGiven));
    return ValueAssignment{std::string(text_of(**name)), std::string(text_of(**inner)),
                           Box<TypeDef>::make(std::move(*def))};
}

namespace {

// The module object identifier as dotted decimal numbers.
Res<std::string> oid_text(const Token& ident) {
    // Each component needs a name and a number, and the numbers are joined with dots: components
    // numbered 4 and 7 give "4.7." before the final pop. A number outside the signed 32-bit range
    // fails the whole identifier, with the overflow direction taken from its sign.
    TESSAR_TRY(list, need(ident, 0));
    std::string text;
    for (const Token& comp : kids(**list)) {
        TESSAR_TRY(name, need(comp, 0));
        TESSAR_TRY(num, need(comp, 1));
        auto v = integer::parse_radix(text_of(**num), 10);
        if (!v) return Err{Error::ParseInt(v.error())};
        if (*v < INT32_MIN || *v > INT32_MAX) {
            return Err{Error::ParseInt(*v < 0 ? IntErrorKind::NegOverflow : IntErrorKind::PosOverflow)};
        }
        text += integer::to_string(*v);
        text += '.';
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// Moves from the back, so the target receives the elements reversed and the source ends empty.
// With last-wins indexing, a later module then overrides an earlier one, while inside one module
// the first of two equal names wins: [a1 a2] then [b1 b2] merge to [a2 a1 b2 b1].
template <class T>
void move_reversed(std::vector<T>& from, std::vector<T>& to) {
    to.reserve(to.size() + from.size());
    while (!from.empty()) {
        to.push_back(std::move(from.back()));
        from.pop_back();
    }
}

}  // namespace

Res<Module> Module::parse(const Token& definition) {
    TESSAR_TRY(ident, need(definition, 0));
    TESSAR_TRY(name, need(**ident, 0));
    Module m;
    m.name = std::string(text_of(**name));
    // Only the two identifiers below set a transfer syntax; any other is logged at debug level and
    // leaves the module without one.
    if (const Token* oid = kid(**ident, 1)) {
        TESSAR_TRY(text, oid_text(*oid));
        if (*text == "2.1.3.0.0") {
            m.transfer_syntax = 0;
        } else if (*text == "2.1.3.0.1") {
            m.transfer_syntax = 1;
        } else {
            log_at(__FILE__, __LINE__, Level::Debug, "Can not understand module object identifier: " + *text);
        }
    }
    // Child 0 is the identifier read above. Each type takes the tagging default set by the time
    // its assignment is reached.
    for (std::size_t i = 1; i < kids(definition).size(); ++i) {
        const Token& c = kids(definition)[i];
        switch (rule_of(c)) {
        case Rule::GlobalTags: {
            // Reset first, so a tags clause with an absent or unknown mode leaves the default as
            // not given.
            m.tag_default = kTagsNotGiven;
            const Token* mode = kid(c, 0);
            const Token* which = mode && rule_of(*mode) == Rule::GlobalTagMode ? kid(*mode, 0) : nullptr;
            if (which) {
                Rule r = rule_of(*which);
                if (r == Rule::AutomaticTagMode) m.tag_default = kTagsAutomatic;
                else if (r == Rule::ExplicitTagMode) m.tag_default = kTagsExplicit;
                else if (r == Rule::ImplicitTagMode) m.tag_default = kTagsImplicit;
            }
            break;
        }
        case Rule::Assignments:
            for (const Token& a : kids(c)) {
                const Token* n = kid(a, 0);
                if (n && rule_of(a) == Rule::ParameterizedAssignment) n = kid(*n, 0);
                if (n) {
                    // Spaces, tabs and line breaks are dropped so that formatting alone never
                    // counts as a different definition in note_definitions. The rule cast to char
                    // is the kind part of that key.
                    std::string text;
                    for (char ch : text_of(a))
                        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') text += ch;
                    m.written.push_back(Written{static_cast<char>(rule_of(a)), std::string(text_of(*n)), std::move(text)});
                }
                // Any failing assignment fails the whole module; rules not listed are skipped.
                switch (rule_of(a)) {
                case Rule::TypeAssignment: {
                    TESSAR_TRY(t, TypeAssignment::parse(a, m.tag_default));
                    m.types.push_back(std::move(*t));
                    break;
                }
                case Rule::ValueAssignment: {
                    TESSAR_TRY(v, ValueAssignment::parse(a));
                    m.values.push_back(std::move(*v));
                    break;
                }
                case Rule::ObjectClassAssignment: {
                    TESSAR_TRY(v, ObjectClass::parse(a));
                    m.classes.push_back(std::move(*v));
                    break;
                }
                case Rule::ObjectSetAssignment: {
                    TESSAR_TRY(v, ObjectSetAssignment::parse(a));
                    m.object_sets.push_back(std::move(*v));
                    break;
                }
                case Rule::ObjectAssignment: {
                    TESSAR_TRY(v, ObjectAssignment::parse(a));
                    m.objects.push_back(std::move(*v));
                    break;
                }
                case Rule::ParameterizedAssignment: {
                    TESSAR_TRY(v, ParamTypeAssignment::parse(a));
                    m.param_types.push_back(std::move(*v));
                    break;
                }
                default:
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
    // Applied after all assignments, so every type gets the module's transfer syntax while values
    // keep none.
    if (m.transfer_syntax != kNoTransferSyntax)
        for (auto& t : m.types) t.transfer_syntax = m.transfer_syntax;
    return m;
}

void Module::merge_into(Module& target) {
    // The caller has already recorded written. Name and tagging default stay behind in this
    // module.
    written.clear();
    move_reversed(values, target.values);
    move_reversed(types, target.types);
    move_reversed(objects, target.objects);
    move_reversed(object_sets, target.object_sets);
    move_reversed(classes, target.classes);
    move_reversed(param_types, target.param_types);
}

Done Module::resolve() {
    // No type index is set here, so TypeDef::expand runs without one.
    ModuleIndexes idx;
    idx.param_types = index_by_name(param_types);
    idx.objects = index_by_name(objects);
    idx.object_sets = index_by_name(object_sets);
    idx.classes = index_by_name(classes);
    idx.values = index_by_name(values);
    // A value field whose type is a class (`&obj D`, D a class) is an object
    // field, which the model cannot hold: the module is refused where it
    // stands, used or not.
    const NameIndex<TypeAssignment> type_names = index_by_name(types);
    for (const auto& c : classes) {
        for (const auto& f : c.fields) {
            const TypeReference* ref = f.type ? f.type->builtin.reference() : nullptr;
            // Skips fields without a reference type, references that name no class, and names also
            // assigned as types, so a type sharing a class's name stays a type.
            if (!ref || !idx.classes->get(ref->name()) || type_names.get(ref->name())) continue;
            log_at(__FILE__, __LINE__, Level::Error,
                   "Class " + dq(c.name) + ": the field " + f.name + " at " + f.where + " is an object of class " +
                       std::string(ref->name()) + "; object fields are not supported");
            return Err{raise2(Error::ClassFieldParse(c.name), __FILE__, __LINE__)};
        }
    }
    for (auto& t : types) {
        auto r = TypeDef::expand(*t.def, idx);
        // Expansion goes in list order and stops at the first failure.
        if (!r) return r;
    }
    return {};
}

Res<node::SpawnedType> spawn_type(const TypeAssignment& a, const ModuleIndexes& indexes) {
    TESSAR_TRY(n, TypeDef::spawn(*a.def, SpawnOrigin{a.name, a.transfer_syntax}, indexes));
    return node::SpawnedType{std::move(*n), a.name, a.transfer_syntax};
}

Res<SpawnedValueRecord> spawn_value(const ValueAssignment& a, const ModuleIndexes& indexes) {
    // The value's type node is spawned under the name "anonymous" with no transfer syntax, and the
    // value text is parsed by that type's builtin.
    TESSAR_TRY(n, TypeDef::spawn(*a.def, SpawnOrigin{"anonymous", kNoTransferSyntax}, indexes));
    TESSAR_TRY(v, a.def->builtin.builtin().parse_builtin_value(a.value, indexes));
    SpawnedValueRecord out;
    out.name = a.name;
    out.node = std::make_unique<node::TypeNode>(std::move(*n));
    out.value = std::move(*v);
    return out;
}

Done Module::spawn_types(std::vector<node::SpawnedType>& out) const {
    // These indexes cover values, types, object sets and classes, but not parameterized types or
    // objects. Spawning stops at the first failure, and entries already appended stay in out.
    ModuleIndexes idx;
    idx.values = index_by_name(values);
    idx.types = index_by_name(types);
    // Constraints that name a value set find it among the object sets.
    idx.object_sets = index_by_name(object_sets);
    idx.classes = index_by_name(classes);
    for (const auto& t : types) {
        TESSAR_TRY(s, spawn_type(t, idx));
        out.push_back(std::move(*s));
    }
    return {};
}

Done Module::spawn_values(std::vector<SpawnedValueRecord>& out) const {
    ModuleIndexes idx;
    idx.values = index_by_name(values);
    idx.types = index_by_name(types);
    // Constraints that name a value set find it among the object sets.
    idx.object_sets = index_by_name(object_sets);
    idx.classes = index_by_name(classes);
    // Uses the same indexes as spawn_types; out is appended to, never cleared.
    for (const auto& v : values) {
        TESSAR_TRY(s, spawn_value(v, idx));
        out.push_back(std::move(*s));
    }
    return {};
}

ModuleSet ModuleSet::create() {
    ModuleSet s;
    s.merged.name = "_";
    return s;
}

Res<ModuleSet> ModuleSet::from_file(const Token& file) {
    ModuleSet s = create();
    for (const Token& c : kids(file)) {
        // Children other than module definitions are skipped; the first module that fails to parse
        // fails the whole file.
        if (rule_of(c) != Rule::ModuleDefinition) continue;
        TESSAR_TRY(m, Module::parse(c));
        s.modules.push_back(std::move(*m));
    }
    return s;
}

void ModuleSet::note_definitions(const Module& m) {
    // The key is the kind character followed by the name, so a type and a value with the same name
    // do not clash. try_emplace keeps the first occurrence within this module.
    std::map<std::string, const Module::Written*, std::less<>> first_here;
    for (const auto& w : m.written) first_here.try_emplace(std::string(1, w.list) + w.name, &w);
    for (const auto& [key, w] : first_here) {
        auto it = origins_.find(key);
        // Warns only when a different module defined the name with different stripped text. Either
        // way, the entry then records this module.
        if (it != origins_.end() && it->second.module != m.name && it->second.text != w->text) {
            log_at(__FILE__, __LINE__, Level::Warn,
                   "Name " + dq(w->name) + " is defined differently in modules " + dq(it->second.module) + " and " +
                       dq(m.name) + "; the one in " + dq(m.name) + " is used");
        }
        origins_.insert_or_assign(key, Origin{m.name, w->text});
    }
}

// Rvalue-qualified because it empties this set: each module's lists move into target.merged and
// modules is cleared.
void ModuleSet::merge_into(ModuleSet& target) && {
    for (auto& m : modules) {
        target.note_definitions(m);
        m.merge_into(target.merged);
    }
    modules.clear();
}

Done ModuleSet::resolve() {
    // Modules stay in the vector with their lists and written emptied, so a second call merges
    // nothing new.
    for (auto& m : modules) {
        note_definitions(m);
        m.merge_into(merged);
    }
    return merged.resolve();
}

// Both read merged only, so resolve must have run first.
Done ModuleSet::spawn_types(std::vector<node::SpawnedType>& out) const { return merged.spawn_types(out); }
Done ModuleSet::spawn_values(std::vector<SpawnedValueRecord>& out) const { return merged.spawn_values(out); }

}  // namespace tessar::syntax
