#include "tessar/syntax/constrain.h"

#include <algorithm>

#include "tessar/syntax/builtin/bitstring.h"
#include "tessar/syntax/builtin/charstring.h"
#include "tessar/syntax/builtin/integer.h"
#include "tessar/syntax/builtin/objectsetchoice.h"
#include "tessar/syntax/builtin/octetstring.h"
#include "tessar/syntax/class.h"
#include "tessar/syntax/objectdef.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

void debug_fmt(tessar_log::DebugWriter& w, const Bound& v) {
    switch (v.kind) {
    case Bound::Kind::Numeric: w.begin_tuple("Numeric"); w.element(v.value); break;
    case Bound::Kind::Name: w.begin_tuple("Name"); w.element(v.text); break;
    case Bound::Kind::MinMax: w.begin_tuple("MinMax"); w.element(v.text); break;
    case Bound::Kind::String: w.begin_tuple("String"); w.element(v.text); break;
    case Bound::Kind::Set: w.begin_tuple("Set"); w.element(v.text); break;
    case Bound::Kind::Alphabet: w.begin_tuple("Alphabet"); w.element(v.text); break;
    }
    w.end_tuple();
}

void debug_fmt(tessar_log::DebugWriter& w, const BoundPair& v) {
    w.begin_record("BoundPair");
    w.field("lower", v.lower);
    w.field("upper", v.upper);
    w.end_record();
}

namespace constrain {

Res<Bound> parse_bound_text(std::string_view s) {
    if (s == "MIN" || s == "MAX") return Bound::min_max(std::string(s));
    // A quoted text is a character string value, read as such values are:
    // the octets between the quotes, no escapes.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return Bound::string(std::string(s.substr(1, s.size() - 2)));
    if (s.size() >= 2 && s[0] == '0' && s[1] == 'x') {
        auto v = parse_radix(s.substr(2), 16);
        if (!v) return Err{Error::ParseInt(v.error())};
        return Bound::numeric(*v);
    }
    auto v = integer::parse_number(s);
    if (v) return Bound::numeric(*v);
    // A text that starts as a number is one that does not fit, not a name.
    const std::size_t digit = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (digit < s.size() && s[digit] >= '0' && s[digit] <= '9') return Err{Error::ParseInt(v.error())};
    return Bound::name(std::string(s));
}

Res<Bound> parse_bound(const Token& token) { return parse_bound_text(text_of(token)); }

namespace {

// Where a token stands in the text it was read from, as parse errors say it.
std::string where(const Token& t) {
    const auto [row, col] = parser::row_col(t.input, t.span.start);
    return parser::row_col_text(row, col);
}

// An element of a subtype constraint that the model cannot hold.
Error unreadable(const Token& t, const std::string& why) {
    log_at(__FILE__, __LINE__, Level::Error, "Constraint element " + dq(text_of(t)) + " at " + where(t) + " " + why);
    return raise2(Error::UnsupportConstraintElement(std::string(text_of(t))), __FILE__, __LINE__);
}

Res<Bound> bound_of(const Token& t) {
    auto b = parse_bound(t);
    if (!b) return Err{unreadable(t, "is a number that does not fit in 128 bits")};
    return b;
}

}  // namespace

Res<std::optional<BoundPair>> parse_element(const Token& token) {
    using Pair = std::optional<BoundPair>;
    const Token* sub = kid(token, 0);
    if (!sub) return Err{unexpected_node(__FILE__, __LINE__)};
    if (rule_of(*sub) == Rule::ObjectSetElements) {
        // An upper-case name: a value set (or a type), standing for its
        // values. An object has no place among the values of a type.
        const Token* set = kid(*sub, 0);
        const Token* name = set && rule_of(*set) == Rule::DefinedObjectSet ? kid(*set, 0) : nullptr;
        if (!name) return Err{unreadable(*sub, "is an object, which is no value of a type")};
        return Pair{BoundPair{Bound::set(std::string(text_of(*name))), Bound::set(std::string(text_of(*name)))}};
    }
    if (rule_of(*sub) != Rule::SubtypeElements) return Err{unexpected_node(__FILE__, __LINE__)};
    const Token* e = kid(*sub, 0);
    if (!e) return Err{unexpected_node(__FILE__, __LINE__)};
    switch (rule_of(*e)) {
    case Rule::ValueRange: {
        const Token* lo = kid_with(*e, Rule::LowerEndpoint);
        if (!lo) return Err{unexpected_node(__FILE__, 73)};
        const Token* hi = kid_with(*e, Rule::UpperEndpoint);
        if (!hi) return Err{unexpected_node(__FILE__, 77)};
        TESSAR_TRY(l, bound_of(*lo));
        TESSAR_TRY(u, bound_of(*hi));
        return Pair{BoundPair{std::move(*l), std::move(*u)}};
    }
    case Rule::SingleValue: {
        TESSAR_TRY(b, bound_of(*e));
        return Pair{BoundPair{*b, *b}};
    }
    case Rule::PermittedAlphabet: {
        const Bound b = Bound::alphabet(std::string(text_of(*e)));
        return Pair{BoundPair{b, b}};
    }
    case Rule::InnerTypeConstraints: {
        // WITH COMPONENTS: the first range of the last named constraint that
        // has a value constraint. One with a presence word only ("a ABSENT")
        // contributes nothing; when all are like that, there is no range.
        const Token* multi = kid_with(*e, Rule::MultipleTypeConstraints);
        const Token* spec = multi ? kid(*multi, 0) : nullptr;
        const Token* tcs = spec ? kid_with(*spec, Rule::TypeConstraints) : nullptr;
        const Token* last = nullptr;
        if (tcs) {
            for (const Token& nc : kids(*tcs)) {
                const Token* c = kid_with(nc, Rule::Constraint);
                if (!c || !kids(*c).empty()) last = &nc;
            }
            if (!last && !kids(*tcs).empty()) return Pair{};
        }
        const Token* cstr = last ? kid_with(*last, Rule::Constraint) : nullptr;
        const Token* st = cstr ? kid(*cstr, 0) : nullptr;
        if (st && rule_of(*st) == Rule::SubtypeConstraint) st = kid(*st, 0);
        if (st && rule_of(*st) == Rule::ElementSizeSpecs) st = kid_with(*st, Rule::ElementSetSpecs);
        if (!st || rule_of(*st) != Rule::ElementSetSpecs) return Err{unexpected_node(__FILE__, 103)};
        TESSAR_TRY(c, parse_subtype(*st));
        if (c->root.empty()) return Pair{};
        return Pair{c->root.front()};
    }
    default:
        log_at(__FILE__, 120, Level::Error, "unsupport constraint element: " + pretty(*e));
        return Err{raise2(Error::UnsupportConstraintElement(std::string(text_of(*e))), __FILE__, __LINE__)};
    }
}

Res<std::vector<BoundPair>> parse_element_set(const Token& token) {
    auto spec = need(token, 0);
    if (!spec) return Err{std::move(spec).error()};
    std::vector<BoundPair> out;
    for (const Token& el : kids(**spec)) {
        if (rule_of(el) != Rule::Elements) continue;
        TESSAR_TRY(p, parse_element(el));
        if (*p) out.push_back(std::move(**p));
    }
    return out;
}

Res<Constraint> parse_subtype(const Token& token) {
    if (rule_of(token) != Rule::ElementSetSpecs) return Err{unexpected_node(__FILE__, 142)};
    Constraint c;
    c.extensible = text_of(token).find("...") != std::string_view::npos;
    for (const Token& k : kids(token)) {
        Rule r = rule_of(k);
        if (r != Rule::RootElementSetSpec && r != Rule::AdditionalElementSetSpec) continue;
        auto set = parse_element_set(k);
        if (!set) return Err{std::move(set).error()};
        (r == Rule::RootElementSetSpec ? c.root : c.additions) = std::move(*set);
    }
    return c;
}

Res<Constraint> parse_general(const Token& token) {
    auto first = need(token, 0);
    if (!first) return Err{std::move(first).error()};
    Constraint c;
    const Token& f = **first;
    if (rule_of(f) == Rule::ContentsConstraint) {
        auto a = need(f, 0);
        if (!a) return Err{std::move(a).error()};
        if (rule_of(**a) == Rule::ContentsConstraintEncodedBy) {
            auto v = need(**a, 0);
            if (!v) return Err{std::move(v).error()};
            c.encoded_by = std::string(text_of(**v));
        } else {
            auto t = need(**a, 0);
            if (!t) return Err{std::move(t).error()};
            auto def = TypeDef::from_node(**t, kTagsNotGiven);
            if (!def) return Err{std::move(def).error()};
            c.containing = Box<TypeDef>::make(std::move(*def));
            if (const Token* enc = kid(f, 1)) {
                auto v = need(*enc, 0);
                if (!v) return Err{std::move(v).error()};
                c.encoded_by = std::string(text_of(**v));
            }
        }
    } else if (rule_of(f) == Rule::TableConstraint) {
        auto rel = need(f, 0);
        if (!rel) return Err{std::move(rel).error()};
        auto set = need(**rel, 0);
        if (!set) return Err{std::move(set).error()};
        c.object_set = std::string(text_of(**set));
        if (const Token* at = kid_with(**rel, Rule::ValueName)) c.component = "&" + std::string(text_of(*at));
    } else {
        return Err{unexpected_node(__FILE__, 237)};
    }
    return c;
}

namespace {

// A range of character string values: a value constraint of a string type,
// which PER does not see (X.691 makes only SIZE and FROM of strings
// visible). It gives the node no bound: the node's bounds are numbers, a
// string type's being its size. Nor does a permitted alphabet, which the
// node holds apart (alphabet below).
bool is_string_range(const BoundPair& p) {
    for (const Bound* b : {&p.lower, &p.upper})
        if (b->kind == Bound::Kind::String || b->kind == Bound::Kind::Alphabet) return true;
    return false;
}

using Range = std::pair<node::TypeNodeValue, node::TypeNodeValue>;

// A bound that cannot be resolved: the error, the line that says why (naming
// the type and the bound), and whether the error was logged where it arose.
struct Unresolved {
    Error error;
    std::string why;
    bool raised = false;
};
template <class T>
using Resolved = tessar::Result<T, Unresolved>;

std::string constraint_of(const Governing& g) { return "Type " + dq(g.type) + ": the constraint"; }

// Value constraints that neither PER nor BER sees: BOOLEAN, NULL and REAL
// values code alike whatever the constraint, and a SEQUENCE or CHOICE has
// only inner type constraints (WITH COMPONENTS). A bound of theirs that
// cannot be resolved leaves nothing out of the encoding.
bool seen_by_encodings(const Governing& g) {
    if (!g.definition) return true;
    const std::string n = g.definition->type_name();
    return n != "BOOLEAN" && n != "NULL" && n != "REAL" && n != "SEQUENCE" && n != "CHOICE";
}

// A named number of the governing INTEGER: a value of that type, which a
// value assignment of the same name does not hide.
const NamedElem* named_number(const Governing& g, std::string_view name) {
    const auto* i = dynamic_cast<const Integer*>(g.definition);
    return i ? i->named_number(name) : nullptr;
}

// Values of these types are strings of characters, octets or bits: a
// constraint names them as values, never as bounds.
bool is_string_type(const Builtin& b) {
    return dynamic_cast<const CharString*>(&b) || dynamic_cast<const OctetString*>(&b) ||
           dynamic_cast<const BitString*>(&b);
}

// The number a value name stands for, with the name; none for a value of a
// string type.
Resolved<std::optional<node::TypeNodeValue>> lookup(const std::string& text, const Governing& g,
                                                    const ModuleIndexes& indexes) {
    using Value = std::optional<node::TypeNodeValue>;
    node::TypeNodeValue out;
    out.name = text;
    if (const NamedElem* e = named_number(g, text)) {
        out.number = *e->value;
        return Value{out};
    }
    const ValueAssignment* va = indexes.value(text);
    if (!va || !va->def) {
        return Err{Unresolved{Error::SyntaxValueNotFound(text),
                              constraint_of(g) + " bound " + dq(text) +
                                  " is neither a named number of the type nor a value"}};
    }
    if (auto d = TypeDef::resolve_definition(*va->def, indexes); d && is_string_type((*d)->builtin.builtin()))
        return Value{};
    auto n = va->def->builtin.builtin().build_value(va->value, indexes);
    if (!n) {
        return Err{Unresolved{std::move(n).error(), constraint_of(g) + " bound " + dq(text) + " has no number", true}};
    }
    out.number = *n;
    return Value{out};
}

// One end of a range: its number and name; neither for MIN and MAX, the name
// alone for an IMPORT variable. None for a string value.
Resolved<std::optional<node::TypeNodeValue>> end_of(const Bound& b, const Governing& g, const ModuleIndexes& indexes) {
    using Value = std::optional<node::TypeNodeValue>;
    node::TypeNodeValue v;
    switch (b.kind) {
    case Bound::Kind::Numeric: v.number = b.value; return Value{v};
    case Bound::Kind::MinMax: return Value{v};
    case Bound::Kind::String: return Value{};
    case Bound::Kind::Name:
    case Bound::Kind::Set:
    case Bound::Kind::Alphabet: break;
    }
    if (auto p = parse_one(Rule::ZentorQuibSizeSpecs, b.text)) {
        std::string var(text_of(*p));
        if (const Token* t = kid_with(*p, Rule::ZentorQuibVar)) var = std::string(text_of(*t));
        log_at(__FILE__, 352, Level::Debug, "IMPORT variable: " + dq(var));
        v.name = var;
        return Value{v};
    }
    return lookup(b.text, g, indexes);
}

Resolved<void> ranges_of(const BoundPair& p, const Governing& g, const ModuleIndexes& indexes,
                         std::vector<Range>& out);

// The root values of the value set `name`. Its extension marker and
// additions do not carry over into a constraint that names it, as those of
// a type do not carry over into a constraint that contains it.
Resolved<void> set_ranges(const std::string& name, const Governing& g, const ModuleIndexes& indexes,
                          std::vector<Range>& out) {
    const std::string what = constraint_of(g) + " (" + name + ")";
    const ObjectSetAssignment* set = indexes.object_sets ? indexes.object_sets->get(name) : nullptr;
    if (!set) {
        if (indexes.type(name)) {
            return Err{Unresolved{Error::UnsupportConstraintElement(name),
                                  what + " names a type; a type as a constraint is not supported"}};
        }
        return Err{Unresolved{Error::SyntaxValueNotFound(name), what + " names no value set"}};
    }
    if (indexes.classes && indexes.classes->get(set->class_)) {
        return Err{Unresolved{Error::UnsupportConstraintElement(name),
                              what + " names a set of " + set->class_ + " objects, no value set"}};
    }
    ReentryGuard guard(ReentryGuard::Kind::Value, "{value set}" + name);
    if (!guard.entered()) {
        return Err{Unresolved{Error::SyntaxValueNotFound(name), what + " names a value set that contains itself"}};
    }
    // The set's values are values of its own type, and may use its named
    // numbers.
    Governing own{g.type, nullptr};
    if (const TypeAssignment* ta = indexes.type(set->class_)) {
        if (auto d = TypeDef::resolve_definition(*ta->def, indexes)) own.definition = &(*d)->builtin.builtin();
    }
    const std::size_t before = out.size();
    for (std::size_t i = 0; i < set->root_count && i < set->elements.size(); ++i) {
        const ObjectSetElement& el = set->elements[i];
        if (const auto* ref = std::get_if<ObjectSetElement::SetRef>(&el.v)) {
            TESSAR_TRY(r, set_ranges(ref->name, g, indexes, out));
            continue;
        }
        const Box<ObjectDef>& obj = std::get<Box<ObjectDef>>(el.v);
        const auto* written = obj ? std::get_if<ObjectDef::Reference>(&obj->v) : nullptr;
        if (!written) {
            return Err{Unresolved{Error::UnsupportConstraintElement(name), what + " names a set that holds an object"}};
        }
        auto parsed = parse_one(Rule::Elements, written->name);
        if (!parsed) {
            return Err{Unresolved{Error::UnsupportConstraintElement(name),
                                  what + " names a value set whose element " + dq(written->name) + " cannot be read"}};
        }
        auto pair = parse_element(*parsed);
        if (!pair) return Err{Unresolved{std::move(pair).error(), what + " names a value set that cannot be read", true}};
        if (!*pair) continue;
        TESSAR_TRY(r, ranges_of(**pair, own, indexes, out));
    }
    if (out.size() == before) {
        return Err{Unresolved{Error::UnsupportConstraintElement(name), what + " names a value set without values"}};
    }
    return {};
}

// The ranges that one written range stands for: itself with its names
// resolved, or the values of the value set it names; none for a range of
// string values.
Resolved<void> ranges_of(const BoundPair& p, const Governing& g, const ModuleIndexes& indexes,
                         std::vector<Range>& out) {
    if (p.lower.kind == Bound::Kind::Set) return set_ranges(p.lower.text, g, indexes, out);
    if (is_string_range(p)) return {};
    TESSAR_TRY(lower, end_of(p.lower, g, indexes));
    TESSAR_TRY(upper, end_of(p.upper, g, indexes));
    if (*lower && *upper) out.emplace_back(std::move(**lower), std::move(**upper));
    return {};
}

// One end over all ranges: MIN or MAX anywhere leaves it open; else an IMPORT
// variable (the last one) stands for it; else the smallest lower or the
// largest upper number, the later range winning a tie.
node::TypeNodeValue end_over(const std::vector<Range>& ranges, bool lower) {
    std::optional<node::TypeNodeValue> best, import;
    for (const Range& r : ranges) {
        const node::TypeNodeValue& v = lower ? r.first : r.second;
        if (!v.number && !v.name) return node::TypeNodeValue{};
        if (!v.number) {
            import = v;
        } else if (!best || (lower ? *v.number <= *best->number : *v.number >= *best->number)) {
            best = v;
        }
    }
    if (import) return *import;
    return best ? *best : node::TypeNodeValue{};
}

Error raise_unresolved(Unresolved u) {
    log_at(__FILE__, __LINE__, Level::Error, u.why);
    if (u.raised) return std::move(u.error);
    return raise2(std::move(u.error), __FILE__, __LINE__);
}

}  // namespace

Res<std::optional<node::TypeNodeSubtypeCstr>> subtype_cstr(const Constraint& c, const Governing& g,
                                                           const ModuleIndexes& indexes) {
    using Part = std::optional<node::TypeNodeSubtypeCstr>;
    // An ENUMERATED codes its item whatever a constraint says, in PER and
    // in BER: its own range (its items) stays.
    if (g.definition && g.definition->type_name() == "ENUMERATED") return Part{};
    std::vector<Range> root;
    for (const BoundPair& p : c.root) {
        auto r = ranges_of(p, g, indexes, root);
        if (r) continue;
        Unresolved u = std::move(r).error();
        if (seen_by_encodings(g)) return Err{raise_unresolved(std::move(u))};
        log_at(__FILE__, __LINE__, Level::Debug, u.why + "; neither PER nor BER sees it, it is left out");
        return Part{};
    }
    const bool additions =
        std::any_of(c.additions.begin(), c.additions.end(), [](const BoundPair& p) { return !is_string_range(p); });
    if (root.empty() && !additions) return Part{};
    node::TypeNodeSubtypeCstr s;
    if (!root.empty()) {
        s.lb = end_over(root, true);
        s.ub = end_over(root, false);
    }
    s.extensible = c.extensible;
    s.has_additions = additions;
    s.import = (s.lb.name && !s.lb.number) || (s.ub.name && !s.ub.number);
    return Part{s};
}

std::optional<node::TypeNodeAlphabet> alphabet(const Constraint& c, const Governing& g) {
    // X.691 sees a permitted alphabet of the known-multiplier string types
    // only, and not one with an extension marker of its own.
    const auto* s = dynamic_cast<const CharString*>(g.definition);
    if (!s || (s->kind != Rule::IA5String && s->kind != Rule::PrintableString && s->kind != Rule::VisibleString))
        return std::nullopt;
    for (const BoundPair& p : c.root) {
        if (p.lower.kind == Bound::Kind::Alphabet && p.lower.text.find("...") == std::string::npos)
            return node::TypeNodeAlphabet{g.type, p.lower.text, s->type_name()};
    }
    return std::nullopt;
}

Res<node::TypeNodeValue> resolve_bound(const std::string& text, const Governing& g, const ModuleIndexes& indexes) {
    auto v = end_of(Bound::name(text), g, indexes);
    if (!v) return Err{raise_unresolved(std::move(v).error())};
    if (!*v) {
        return Err{raise_unresolved(Unresolved{Error::SyntaxValueNotFound(text),
                                               constraint_of(g) + " bound " + dq(text) + " is a string value"})};
    }
    return std::move(**v);
}

Res<std::optional<node::TypeNodeContentCstr>> content_cstr(const Constraint& c, const SpawnOrigin& origin,
                                                           const ModuleIndexes& indexes) {
    using Part = std::optional<node::TypeNodeContentCstr>;
    if (!c.containing) return Part{node::TypeNodeContentCstr{std::nullopt, c.encoded_by}};
    TESSAR_TRY(n, c.containing->builtin.builtin().spawn(origin, indexes));
    if (const auto* b = n->sub.builtin()) {
        // The tables name a contained type by its name only; the octets of
        // the contained value are the application's either way.
        log_at(__FILE__, 495, Level::Warn,
               "Nested type with ContentsConstraint not supported. " + tessar_log::debug_pretty(*b));
        return Part{};
    }
    return Part{node::TypeNodeContentCstr{*n->sub.ref_name(), c.encoded_by}};
}

namespace {

Res<node::TypeNodeValue> key_value(const ValueAssignment& va, const ModuleIndexes& indexes) {
    if (!va.def) return Err{raise2(Error::Impossible("value " + va.name + " has no type"), __FILE__, __LINE__)};
    TESSAR_TRY(n, va.def->builtin.builtin().build_value(va.value, indexes));
    node::TypeNodeValue v;
    v.number = *n;
    v.name = va.name;
    return v;
}

}  // namespace

Res<TypeDef> resolve(Constraint& c, const std::string& field, const ModuleIndexes& indexes) {
    if (!c.object_set) return Err{raise2(Error::TableConstraintWithoutObjectSet(field), __FILE__, 249)};
    const ObjectSetAssignment* set = indexes.object_sets ? indexes.object_sets->get(*c.object_set) : nullptr;
    if (!set) return Err{raise2(Error::SyntaxObjectSetNotFound(*c.object_set), __FILE__, 254)};
    auto entries = ObjectSetAssignment::expand_field(*set, field, indexes);
    if (!entries) return Err{std::move(entries).error()};
    if (entries->empty()) return Err{raise2(Error::EmptyClassFieldType(field, *c.object_set), __FILE__, 260)};
    const bool value_field = static_cast<bool>(entries->front().type);
    std::optional<std::vector<FieldValue>> keys;
    if (!value_field) {
        if (!c.component) return Err{raise2(Error::OpenTypeConstraintIsNotTypeConstraint(field), __FILE__, 273)};
        auto k = ObjectSetAssignment::expand_field(*set, *c.component, indexes);
        if (!k) return Err{std::move(k).error()};
        if (k->size() != entries->size()) {
            log_at(__FILE__, 283, Level::Error,
                   "invalid keys " + std::to_string(k->size()) + " != " + std::to_string(entries->size()));
            return Err{raise2(Error::OpenTypeChoiceNotMatchWithKeys(field), __FILE__, 284)};
        }
        keys = std::move(*k);
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const FieldValue& e = (*entries)[i];
        if (e.value.empty()) continue;
        if (e.type) {
            if (!entries->front().type) return Err{raise2(Error::Impossible(""), __FILE__, 320)};
            c.object_values.push_back(ValueAssignment::from_reference(e.value, *entries->front().type, indexes));
            continue;
        }
        if (!keys) return Err{raise2(Error::Impossible(""), __FILE__, 300)};
        const FieldValue& key = (*keys)[i];
        if (!key.type) return Err{raise2(Error::Impossible(""), __FILE__, 309)};
        c.object_types.emplace_back(ValueAssignment::from_reference(key.value, *key.type, indexes), e.value);
    }
    if (value_field) {
        TypeDef out = *entries->front().type;
        if (!c.component) c.is_key = true;
        out.constraint = c;
        return out;
    }
    TypeDef out;
    out.builtin = TypePart(std::unique_ptr<Builtin>(std::make_unique<ObjectSetChoice>()));
    out.constraint = c;
    return out;
}

Res<std::optional<node::TypeNodeObjCstr>> obj_cstr(const Constraint& c, const std::string& type,
                                                   const ModuleIndexes& indexes) {
    using Part = std::optional<node::TypeNodeObjCstr>;
    // Every object of the set stands in the node: one whose key or value has
    // no number fails. "--" is a field that the object leaves out.
    auto number_of = [&](const ValueAssignment& va) -> Res<node::TypeNodeValue> {
        auto v = key_value(va, indexes);
        if (!v) {
            log_at(__FILE__, __LINE__, Level::Error,
                   "Type " + dq(type) + ": the value " + dq(va.name) + " of an object of the set " +
                       dq(c.object_set.value_or("")) + " has no number");
        }
        return v;
    };
    if (!c.object_types.empty()) {
        node::TypeNodeObjCstr::TypeCstr t;
        for (const auto& [key, type_name] : c.object_types) {
            TESSAR_TRY(v, number_of(key));
            t.objects.emplace_back(std::move(*v), type_name);
        }
        return Part{node::TypeNodeObjCstr{std::move(t)}};
    }
    if (!c.object_values.empty()) {
        node::TypeNodeObjCstr::ValueCstr t;
        for (const auto& va : c.object_values) {
            if (va.value == "--") continue;
            TESSAR_TRY(v, number_of(va));
            t.values.push_back(std::move(*v));
        }
        t.is_key = c.is_key;
        return Part{node::TypeNodeObjCstr{std::move(t)}};
    }
    if (c.object_set) return Part{node::TypeNodeObjCstr{node::TypeNodeObjCstr::NotYet{}}};
    return Part{};
}

namespace {

using Range = std::pair<node::TypeNodeValue, node::TypeNodeValue>;

// The larger lower and the smaller upper bound; a bound without a number
// (MIN, MAX, IMPORT) gives way to one with a number. None when the ranges do
// not overlap.
std::optional<Range> intersect(const Range& a, const Range& b) {
    Range r;
    r.first = !a.first.number ? b.first : !b.first.number ? a.first : *a.first.number >= *b.first.number ? a.first : b.first;
    r.second = !a.second.number ? b.second
               : !b.second.number ? a.second
               : *a.second.number <= *b.second.number ? a.second
                                                        : b.second;
    if (r.first.number && r.second.number && *r.first.number > *r.second.number) return std::nullopt;
    return r;
}

}  // namespace

namespace {

// Two constraints of one kind that the node cannot hold together: the type
// cannot be coded as written.
Error conflict(const SpawnOrigin& origin, std::uint32_t line, const std::string& message) {
    log_at(__FILE__, line, Level::Error, message);
    return raise2(Error::UnsupportConstraintElement(origin.name), __FILE__, __LINE__);
}

Done merge_subtype(node::TypeNodeSubtypeCstr from, const SpawnOrigin& origin, node::TypeNodeSubtypeCstr& in) {
    if (in == from) return {};
    log_at(__FILE__, 141, Level::Debug,
           "In " + dq(origin.name) + ": Subtype Constraint merging: " + from.display() + " -> " + in.display());
    // With an extension marker on either side, the later constraint is the
    // type's, with its own marker (the earlier one's does not carry over);
    // Erlang's asn1 and asn1c code it so.
    if (from.extensible || in.extensible) {
        in = std::move(from);
        return {};
    }
    // A range that is already narrowed narrows further: the result is the
    // intersection of both ranges.
    auto range = from.narrowed ? *from.narrowed : std::make_pair(from.lb, from.ub);
    if (!in.narrowed) {
        in.narrowed = std::move(range);
        return {};
    }
    auto both = intersect(*in.narrowed, range);
    if (!both) {
        return Err{conflict(origin, 147,
                            "In " + dq(origin.name) + ": Subtype Constraint ranges do not overlap: " +
                                range.first.display() + ".." + range.second.display() + " and " +
                                in.narrowed->first.display() + ".." + in.narrowed->second.display())};
    }
    in.narrowed = std::move(*both);
    return {};
}

}  // namespace

Done merge(node::TypeNodeConstraint from, const SpawnOrigin& origin, node::TypeNodeConstraint& into) {
    if (from.private_tlv) into.private_tlv = true;
    if (from.private_per) into.private_per = true;
    if (from.obj_cstr) {
        if (!into.obj_cstr) into.obj_cstr = std::move(from.obj_cstr);
        else if (!(*into.obj_cstr == *from.obj_cstr))
            return Err{conflict(origin, 191, "Objective Constraint merging is not allowed")};
    }
    if (from.tag_cstr) {
        if (!into.tag_cstr) into.tag_cstr = std::move(from.tag_cstr);
        else merge_tag_cstr(*from.tag_cstr, *into.tag_cstr);
    }
    if (from.subtype_cstr) {
        if (!into.subtype_cstr) {
            into.subtype_cstr = std::move(from.subtype_cstr);
        } else {
            TESSAR_TRY(r, merge_subtype(std::move(*from.subtype_cstr), origin, *into.subtype_cstr));
        }
    }
    if (from.content_cstr) {
        if (!into.content_cstr) into.content_cstr = std::move(from.content_cstr);
        else if (!(*into.content_cstr == *from.content_cstr))
            return Err{conflict(origin, 171, "Content Constraint merging is not allowed")};
    }
    if (from.alphabet) into.alphabet = std::move(from.alphabet);
    return {};
}

}  // namespace constrain
}  // namespace tessar::syntax
