/*
 * Builds ENUMERATED types from their named elements and maps item names to numbers. An item's
 * value is its position, with root items first and extension items after them. position_of
 * therefore drives both parse_value and build_value. spawn adds a range constraint from 0 to the
 * item count minus one, which is extensible when the type is.
 */
#include "tessar/syntax/builtin/enumerated.h"

#include "tessar/syntax/builtin/bitstring.h"

namespace tessar::syntax {

// A token without NamedElements fails with EnumeratedTypeWithoutValue. The error carries a
// pretty-printed list of the token's children, or "[]" when it has none. Errors from parsing or
// numbering the list are returned unchanged.
Res<std::unique_ptr<Builtin>> Enumerated::from_node(const Token& token) {
    const Token* n = kid_with(token, Rule::NamedElements);
    if (!n) {
        std::string rest = "[";
        for (const Token& k : kids(token)) rest += "\n    " + pretty(k) + ",";
        rest += kids(token).empty() ? "]" : "\n]";
        return Err{raise2(Error::EnumeratedTypeWithoutValue(rest), __FILE__, __LINE__)};
    }
    auto list = namedvalue::parse_list(*n);
    if (!list) return Err{std::move(list).error()};
    auto numbered = namedvalue::number(*list);
    if (!numbered) return Err{std::move(numbered).error()};
    auto b = std::make_unique<Enumerated>();
    b->named = std::move(*list);
    return std::unique_ptr<Builtin>(std::move(b));
}

Res<node::TypeNode> Enumerated::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    node::TypeNode n = builtin_node(node::BuiltinKind::Enumerated);
    auto& b = def_of(n);
    spawn_named(named, b);
    b.has_ext = named.has_ext;
    node::TypeNodeSubtypeCstr range;
    range.lb.number = 0;
    // The count is cast to i128 before subtracting 1, so an empty list gives -1 rather than
    // wrapping. For example, 3 root items and 1 extension item give the range 0..3.
    range.ub.number = static_cast<i128>(named.root.size() + named.ext.size()) - 1;
    range.extensible = named.has_ext;
    // has_additions is true only when extension items exist, while extensible follows the marker
    // alone.
    range.has_additions = !named.ext.empty();
    b.constraint.subtype_cstr = range;
    return n;
}

// Linear search, root first. With 2 root items, the first extension item "c" gets position 2. A
// repeated name returns its earliest position.
std::optional<std::size_t> Enumerated::position_of(std::string_view name) const {
    for (std::size_t i = 0; i < named.root.size(); ++i)
        if (named.root[i].name == name) return i;
    for (std::size_t i = 0; i < named.ext.size(); ++i)
        if (named.ext[i].name == name) return named.root.size() + i;
    return std::nullopt;
}

// Unknown names give nullopt without logging anything.
std::optional<ParsedValue> Enumerated::parse_value(std::string_view text, const ModuleIndexes&) const {
    auto p = position_of(text);
    if (!p) return std::nullopt;
    return ParsedValue::direct(ValueData{static_cast<i128>(*p)});
}

// Same lookup as parse_value, but an unknown name raises EnumeratedTypeWithoutValue with the text.
Res<i128> Enumerated::build_value(std::string_view text, const ModuleIndexes&) const {
    auto p = position_of(text);
    if (!p) return Err{raise2(Error::EnumeratedTypeWithoutValue(std::string(text)), __FILE__, __LINE__)};
    return static_cast<i128>(*p);
}

}  // namespace tessar::syntax
