#include "tessar/syntax/class.h"

#include "tessar/syntax/typedef.h"

#include <cctype>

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

namespace tessar::syntax {

namespace {

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '&';
}

// The first place at or after `from` where `word` stands as a whole word:
// "SUCCESSFUL OUTCOME" is not found inside "UNSUCCESSFUL OUTCOME".
std::size_t find_word(std::string_view text, std::string_view word, std::size_t from) {
    if (word.empty()) return std::string_view::npos;
    for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool starts = at == 0 || !word_char(text[at - 1]) || !word_char(word.front());
        const bool ends = end == text.size() || !word_char(text[end]) || !word_char(word.back());
        if (starts && ends) return at;
    }
    return std::string_view::npos;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

Res<std::vector<SettingPair>> ObjectClass::parse_object(const ObjectClass& cls,
                                                        const std::vector<std::string>& settings) {
    std::string text;
    for (const auto& s : settings) {
        if (!text.empty()) text += ' ';
        text += s;
    }
    std::vector<SettingPair> out;
    std::vector<std::pair<std::string, std::size_t>> found;  // word, where it starts
    std::size_t pos = 0;
    for (const auto& f : cls.fields) {
        if (!f.syntax) return Err{raise(Error::ClassFieldParse(cls.name), __FILE__, __LINE__)};
        std::size_t at = find_word(text, *f.syntax, pos);
        if (at == std::string::npos) {
            out.push_back(SettingPair{*f.syntax, "--"});
            continue;
        }
        found.emplace_back(*f.syntax, at);
        pos = at + f.syntax->size();
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::size_t from = found[i].second + found[i].first.size();
        const std::size_t to = i + 1 < found.size() ? found[i + 1].second : text.size();
        out.push_back(SettingPair{found[i].first, trimmed(std::string_view(text).substr(from, to - from))});
    }
    return out;
}

Box<TypeDef> ObjectClass::field_type(const ObjectClass& cls, std::string_view field) {
    for (const auto& f : cls.fields)
        if (f.name == field) return f.type;
    return {};
}

}  // namespace tessar::syntax
