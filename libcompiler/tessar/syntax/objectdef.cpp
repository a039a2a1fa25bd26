#include "tessar/syntax/objectdef.h"

namespace tessar::syntax {

Res<ObjectDef> ObjectDef::parse(const Token& token) {
    auto child = need(token, 0);
    if (!child) return Err{std::move(child).error()};
    if (rule_of(**child) == Rule::DefinedObject) return ObjectDef{Reference{std::string(text_of(**child))}};
    Definition d;
    for (const Token& s : kids(**child)) d.settings.emplace_back(text_of(s));
    return ObjectDef{std::move(d)};
}

Res<ObjectAssignment> ObjectAssignment::parse(const Token& token) {
    auto name = need(token, 0);
    if (!name) return Err{std::move(name).error()};
    auto cls = need(token, 1);
    if (!cls) return Err{std::move(cls).error()};
    auto obj = need(token, 2);
    if (!obj) return Err{std::move(obj).error()};
    auto def = ObjectDef::parse(**obj);
    if (!def) return Err{std::move(def).error()};
    return ObjectAssignment{std::string(text_of(**name)), std::string(text_of(**cls)),
                            Box<ObjectDef>::make(std::move(*def))};
}

Res<ObjectSetAssignment> ObjectSetAssignment::parse(const Token& token) {
    auto name = need(token, 0);
    if (!name) return Err{std::move(name).error()};
    auto cls = need(token, 1);
    if (!cls) return Err{std::move(cls).error()};
    auto set = need(token, 2);
    if (!set) return Err{std::move(set).error()};
    auto spec = need(**set, 0);
    if (!spec) return Err{std::move(spec).error()};
    auto specs = need(**spec, 0);
    if (!specs) return Err{std::move(specs).error()};
    ObjectSetAssignment a;
    a.name = std::string(text_of(**name));
    a.class_ = std::string(text_of(**cls));
    for (const Token& part : kids(**specs)) {
        auto ess = need(part, 0);
        if (!ess) return Err{std::move(ess).error()};
        auto r = objectdef::parse_elements(a, **ess);
        if (!r) return Err{std::move(r).error()};
    }
    return a;
}

namespace objectdef {

Done parse_elements(ObjectSetAssignment& set, const Token& spec) {
    for (const Token& el : kids(spec)) {
        auto x = need(el, 0);
        if (!x) return Err{std::move(x).error()};
        if (rule_of(**x) != Rule::ObjectSetElements) {
            set.elements.push_back(
                ObjectSetElement{Box<ObjectDef>::make(ObjectDef{ObjectDef::Reference{std::string(text_of(**x))}})});
            continue;
        }
        auto y = need(**x, 0);
        if (!y) return Err{std::move(y).error()};
        if (rule_of(**y) == Rule::DefinedObjectSet) {
            auto r = need(**y, 0);
            if (!r) return Err{std::move(r).error()};
            set.elements.push_back(ObjectSetElement{ObjectSetElement::SetRef{std::string(text_of(**r))}});
        } else {
            auto d = ObjectDef::parse(**y);
            if (!d) return Err{std::move(d).error()};
            set.elements.push_back(ObjectSetElement{Box<ObjectDef>::make(std::move(*d))});
        }
    }
    return {};
}

}  // namespace objectdef
}  // namespace tessar::syntax
