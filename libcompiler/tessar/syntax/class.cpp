#include "tessar/syntax/class.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

Res<ObjectClass> ObjectClass::parse(const Token& token) {
    auto name = need(token, 0);
    if (!name) return Err{std::move(name).error()};
    auto oc = need(token, 1);
    if (!oc) return Err{std::move(oc).error()};
    auto defn = need(**oc, 0);
    if (!defn) return Err{std::move(defn).error()};
    auto list = need(**defn, 0);
    if (!list) return Err{std::move(list).error()};
    ObjectClass c;
    c.name = std::string(text_of(**name));
    for (const Token& spec : kids(**list)) {
        auto f = need(spec, 0);
        if (!f) return Err{std::move(f).error()};
        auto ref = need(**f, 0);
        if (!ref) return Err{std::move(ref).error()};
        ClassFieldSpec field;
        field.name = std::string(text_of(**ref));
        if (rule_of(**f) == Rule::FixedTypeValueFieldSpec) {
            auto t = need(**f, 1);
            if (!t) return Err{std::move(t).error()};
            auto def = TypeDef::from_node(**t, kTagsNotGiven);
            if (!def) return Err{std::move(def).error()};
            field.type = Box<TypeDef>::make(std::move(*def));
        }
        c.fields.push_back(std::move(field));
    }
    if (const Token* with = kid(**defn, 1)) {
        auto syn = need(*with, 0);
        if (!syn) return Err{std::move(syn).error()};
        for (const Token& tg : kids(**syn)) {
            auto tok = need(tg, 0);
            if (!tok) return Err{std::move(tok).error()};
            const Token* req = *tok;
            if (rule_of(*req) == Rule::OptionalGroup) {
                auto item = need(*req, 0);
                if (!item) return Err{std::move(item).error()};
                auto first = need(**item, 0);
                if (!first) return Err{std::move(first).error()};
                req = *first;
            }
            auto word = need(*req, 0);
            if (!word) return Err{std::move(word).error()};
            auto prim = need(*req, 1);
            if (!prim) return Err{std::move(prim).error()};
            for (auto& field : c.fields)
                if (field.name == text_of(**prim)) field.syntax = std::string(text_of(**word));
        }
    }
    return c;
}

}  // namespace tessar::syntax
