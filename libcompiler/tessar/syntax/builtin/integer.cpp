/*
 * Builds INTEGER types with optional named numbers and turns value text into numbers. parse_value
 * accepts only integer literals. build_value tries a literal first, then a named number of this
 * type, then a value assignment from the module indexes. For an assignment it recurses into that
 * assignment's own type, and a ReentryGuard stops cycles.
 */
#include "tessar/syntax/builtin/integer.h"

#include "tessar/syntax/builtin/bitstring.h"
#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

// Named numbers are parsed but not numbered, unlike ENUMERATED. A type without NamedElements
// leaves named empty.
Res<std::unique_ptr<Builtin>> Integer::from_node(const Token& token) {
    auto b = std::make_unique<Integer>();
    if (const Token* n = kid_with(token, Rule::NamedElements)) {
        auto list = namedvalue::parse_list(*n);
        if (!list) return Err{std::move(list).error()};
        b->named = std::move(*list);
    }
    return std::unique_ptr<Builtin>(std::move(b));
}

Res<node::TypeNode> Integer::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::Integer);
    spawn_named(named, def_of(n));
    return n;
}

std::optional<ParsedValue> Integer::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto v = parse_int(text);
    if (!v) return std::nullopt;
    return ParsedValue::direct(ValueData{*v});
}

// Searches root then ext. Elements without a value are skipped, so a name whose number is absent
// gives nullptr.
const NamedElem* Integer::named_number(std::string_view name) const {
    if (!named) return nullptr;
    for (const auto* part : {&named->root, &named->ext})
        for (const NamedElem& e : *part)
            if (e.name == name && e.value) return &e;
    return nullptr;
}

Res<i128> Integer::build_value(std::string_view text, const ModuleIndexes& indexes) const {
    if (auto v = parse_int(text)) return *v;
    // A named number is a value of this type, before any value of that name.
    if (const NamedElem* e = named_number(text)) return *e->value;
    // For example, text "max" that is neither a literal nor a named number is looked up as a value
    // assignment. Its stored value text, say "10", is then built by that assignment's type.
    const ValueAssignment* va = indexes.value(text);
    if (!va || !va->def) {
        log_at(__FILE__, __LINE__, Level::Error, "Undefined reference name: " + dq(text));
        return Err{raise2(Error::UnsupportReferencedValue(), __FILE__, __LINE__)};
    }
    // A value that names itself, directly or through others, ends here.
    ReentryGuard guard(ReentryGuard::Kind::Value, text);
    // The guard lives until the nested build_value returns, so a chain a → b → a fails when a is
    // entered the second time.
    if (!guard.entered()) {
        log_at(__FILE__, __LINE__, Level::Error, "Value " + dq(text) + " refers to itself");
        return Err{raise2(Error::SyntaxValueNotFound(std::string(text)), __FILE__, __LINE__)};
    }
    return va->def->builtin.builtin().build_value(va->value, indexes);
}

}  // namespace tessar::syntax
