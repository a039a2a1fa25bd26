#include "tessar/syntax/constrain.h"

#include <algorithm>

#include "tessar/syntax/builtin/objectsetchoice.h"
#include "tessar/syntax/objectdef.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

void debug_fmt(tessar_log::DebugWriter& w, const Bound& v) {
    switch (v.kind) {
    case Bound::Kind::Numeric: w.begin_tuple("Numeric"); w.element(v.value); break;
    case Bound::Kind::Name: w.begin_tuple("Name"); w.element(v.text); break;
    case Bound::Kind::MinMax: w.begin_tuple("MinMax"); w.element(v.text); break;
    case Bound::Kind::String: w.begin_tuple("String"); w.element(v.text); break;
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
    if (auto v = parse_int(s)) return Bound::numeric(*v);
    return Bound::name(std::string(s));
}

Res<Bound> parse_bound(const Token& token) { return parse_bound_text(text_of(token)); }

std::optional<BoundPair> parse_element(const Token& token) {
    const Token* sub = kid(token, 0);
    if (!sub || rule_of(*sub) != Rule::SubtypeElements) return std::nullopt;
    const Token* e = kid(*sub, 0);
    if (!e) return std::nullopt;
    switch (rule_of(*e)) {
    case Rule::ValueRange: {
        const Token* lo = kid_with(*e, Rule::LowerEndpoint);
        if (!lo) {
            (void)unexpected_node(__FILE__, 73);
            return std::nullopt;
        }
        const Token* hi = kid_with(*e, Rule::UpperEndpoint);
        if (!hi) {
            (void)unexpected_node(__FILE__, 77);
            return std::nullopt;
        }
        auto l = parse_bound(*lo);
        auto u = parse_bound(*hi);
        if (!l || !u) return std::nullopt;
        return BoundPair{std::move(*l), std::move(*u)};
    }
    case Rule::SingleValue: {
        auto b = parse_bound(*e);
        if (!b) return std::nullopt;
        return BoundPair{*b, *b};
    }
    case Rule::PermittedAlphabet:
        return std::nullopt;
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
            if (!last && !kids(*tcs).empty()) return std::nullopt;
        }
        const Token* cstr = last ? kid_with(*last, Rule::Constraint) : nullptr;
        const Token* st = cstr ? kid(*cstr, 0) : nullptr;
        if (st && rule_of(*st) == Rule::SubtypeConstraint) st = kid(*st, 0);
        if (st && rule_of(*st) == Rule::ElementSizeSpecs) st = kid_with(*st, Rule::ElementSetSpecs);
        if (!st || rule_of(*st) != Rule::ElementSetSpecs) {
            (void)unexpected_node(__FILE__, 103);
            return std::nullopt;
        }
        auto c = parse_subtype(*st);
        if (!c || c->root.empty()) return std::nullopt;
        return c->root.front();
    }
    default:
        log_at(__FILE__, 120, Level::Error, "unsupport constraint element: " + pretty(*e));
        return std::nullopt;
    }
}

Res<std::vector<BoundPair>> parse_element_set(const Token& token) {
    auto spec = need(token, 0);
    if (!spec) return Err{std::move(spec).error()};
    std::vector<BoundPair> out;
    for (const Token& el : kids(**spec)) {
        if (rule_of(el) != Rule::Elements) continue;
        if (auto p = parse_element(el)) out.push_back(std::move(*p));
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
// string type's being its size.
bool is_string_range(const BoundPair& p) {
    return p.lower.kind == Bound::Kind::String || p.upper.kind == Bound::Kind::String;
}

}  // namespace

std::optional<node::TypeNodeSubtypeCstr> subtype_cstr(const Constraint& c, const ModuleIndexes& indexes) {
    std::vector<const BoundPair*> root;
    for (const auto& p : c.root)
        if (!is_string_range(p)) root.push_back(&p);
    const bool additions =
        std::any_of(c.additions.begin(), c.additions.end(), [](const BoundPair& p) { return !is_string_range(p); });
    if (root.empty() && !additions) return std::nullopt;
    node::TypeNodeSubtypeCstr s;
    i128 lo_min = kI128Max;
    i128 hi_max = kI128Min;
    for (const BoundPair* p : root) {
        if (p->lower.kind == Bound::Kind::Numeric && p->lower.value < lo_min) lo_min = p->lower.value;
        if (p->upper.kind == Bound::Kind::Numeric && p->upper.value > hi_max) hi_max = p->upper.value;
    }
    auto pick = [&](const Bound* b, i128 running) -> std::optional<node::TypeNodeValue> {
        node::TypeNodeValue v;
        if (!b) return v;
        switch (b->kind) {
        case Bound::Kind::Numeric: v.number = running; return v;
        case Bound::Kind::Name: {
            auto r = resolve_bound(b->text, indexes);
            if (!r) return std::nullopt;
            return std::move(*r);
        }
        case Bound::Kind::MinMax:
        case Bound::Kind::String: return v;
        }
        return v;
    };
    const BoundPair* last = root.empty() ? nullptr : root.back();
    auto lb = pick(last ? &last->lower : nullptr, lo_min);
    if (!lb) return std::nullopt;
    auto ub = pick(last ? &last->upper : nullptr, hi_max);
    if (!ub) return std::nullopt;
    s.lb = std::move(*lb);
    s.ub = std::move(*ub);
    s.extensible = c.extensible;
    s.has_additions = additions;
    s.import = (s.lb.name && !s.lb.number) || (s.ub.name && !s.ub.number);
    return s;
}

Res<node::TypeNodeValue> resolve_bound(const std::string& text, const ModuleIndexes& indexes) {
    if (auto p = parse_one(Rule::ZentorQuibSizeSpecs, text)) {
        std::string var(text_of(*p));
        if (const Token* v = kid_with(*p, Rule::ZentorQuibVar)) var = std::string(text_of(*v));
        log_at(__FILE__, 352, Level::Debug, "IMPORT variable: " + dq(var));
        node::TypeNodeValue out;
        out.name = var;
        return out;
    }
    const ValueAssignment* va = indexes.value(text);
    if (!va) return Err{raise2(Error::SyntaxValueNotFound(text), __FILE__, 364)};
    auto n = va->def->builtin.builtin().build_value(va->value, indexes);
    if (!n) return Err{std::move(n).error()};
    node::TypeNodeValue out;
    out.number = *n;
    out.name = text;
    return out;
}

std::optional<node::TypeNodeContentCstr> content_cstr(const Constraint& c, const SpawnOrigin& origin,
                                                      const ModuleIndexes& indexes) {
    if (!c.containing) return node::TypeNodeContentCstr{std::nullopt, c.encoded_by};
    auto n = c.containing->builtin.builtin().spawn(origin, indexes);
    if (!n) return std::nullopt;
    if (const auto* b = n->sub.builtin()) {
        log_at(__FILE__, 495, Level::Warn,
               "Nested type with ContentsConstraint not supported. " + tessar_log::debug_pretty(*b));
        return std::nullopt;
    }
    return node::TypeNodeContentCstr{*n->sub.ref_name(), c.encoded_by};
}

namespace {

std::optional<node::TypeNodeValue> key_value(const ValueAssignment& va, const ModuleIndexes& indexes) {
    if (!va.def) return std::nullopt;
    auto n = va.def->builtin.builtin().build_value(va.value, indexes);
    if (!n) return std::nullopt;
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

std::optional<node::TypeNodeObjCstr> obj_cstr(const Constraint& c, const ModuleIndexes& indexes) {
    if (!c.object_types.empty()) {
        node::TypeNodeObjCstr::TypeCstr t;
        for (const auto& [key, type_name] : c.object_types) {
            auto v = key_value(key, indexes);
            if (!v) continue;
            t.objects.emplace_back(std::move(*v), type_name);
        }
        return node::TypeNodeObjCstr{std::move(t)};
    }
    if (!c.object_values.empty()) {
        node::TypeNodeObjCstr::ValueCstr t;
        for (const auto& va : c.object_values)
            if (auto v = key_value(va, indexes)) t.values.push_back(std::move(*v));
        t.is_key = c.is_key;
        return node::TypeNodeObjCstr{std::move(t)};
    }
    if (c.object_set) return node::TypeNodeObjCstr{node::TypeNodeObjCstr::NotYet{}};
    return std::nullopt;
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

void merge(node::TypeNodeConstraint from, const SpawnOrigin& origin, node::TypeNodeConstraint& into) {
    if (from.private_tlv) into.private_tlv = true;
    if (from.private_per) into.private_per = true;
    if (from.obj_cstr) {
        if (!into.obj_cstr) into.obj_cstr = std::move(from.obj_cstr);
        else if (!(*into.obj_cstr == *from.obj_cstr))
            log_at(__FILE__, 191, Level::Error, "Objective Constraint merging is not allowed");
    }
    if (from.tag_cstr) {
        if (!into.tag_cstr) into.tag_cstr = std::move(from.tag_cstr);
        else merge_tag_cstr(*from.tag_cstr, *into.tag_cstr);
    }
    if (from.subtype_cstr) {
        if (!into.subtype_cstr) {
            into.subtype_cstr = std::move(from.subtype_cstr);
        } else if (!(*into.subtype_cstr == *from.subtype_cstr)) {
            auto& in = *into.subtype_cstr;
            log_at(__FILE__, 141, Level::Debug,
                   "In " + dq(origin.name) + ": Subtype Constraint merging: " + from.subtype_cstr->display() +
                       " -> " + in.display());
            // A range that is already narrowed narrows further: the result
            // is the intersection of both ranges.
            auto range = from.subtype_cstr->narrowed
                             ? *from.subtype_cstr->narrowed
                             : std::make_pair(from.subtype_cstr->lb, from.subtype_cstr->ub);
            if (in.narrowed) {
                auto both = intersect(*in.narrowed, range);
                if (both) {
                    in.narrowed = std::move(*both);
                } else {
                    log_at(__FILE__, 147, Level::Error,
                           "In " + dq(origin.name) + ": Subtype Constraint ranges do not overlap: " +
                               range.first.display() + ".." + range.second.display() + " and " +
                               in.narrowed->first.display() + ".." + in.narrowed->second.display());
                }
            } else {
                in.narrowed = std::move(range);
            }
        }
    }
    if (from.content_cstr) {
        if (!into.content_cstr) into.content_cstr = std::move(from.content_cstr);
        else if (!(*into.content_cstr == *from.content_cstr))
            log_at(__FILE__, 171, Level::Error, "Content Constraint merging is not allowed");
    }
}

}  // namespace constrain
}  // namespace tessar::syntax
