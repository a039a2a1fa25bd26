#include "tessar/syntax/paramtype.h"

#include "tessar/syntax/typedef.h"

#include <cctype>

namespace tessar::syntax {

Res<ParamTypeAssignment> ParamTypeAssignment::parse(const Token& token) {
    auto inner = need(token, 0);
    if (!inner) return Err{std::move(inner).error()};
    auto name = need(**inner, 0);
    if (!name) return Err{std::move(name).error()};
    auto list = need(**inner, 1);
    if (!list) return Err{std::move(list).error()};
    auto type = need(**inner, 2);
    if (!type) return Err{std::move(type).error()};
    ParamTypeAssignment a;
    a.name = std::string(text_of(**name));
    a.body = std::string(text_of(**type));
    for (const Token& p : kids(**list))
        if (!kids(p).empty()) a.params.emplace_back(text_of(kids(p).back()));
    return a;
}

Res<std::unique_ptr<TypeReference>> DefinedParamType::from_node(const Token& token) {
    auto name = need(token, 0);
    if (!name) return Err{std::move(name).error()};
    auto list = need(token, 1);
    if (!list) return Err{std::move(list).error()};
    auto t = std::make_unique<DefinedParamType>();
    t->name_ = std::string(text_of(**name));
    for (const Token& a : kids(**list)) t->params.push_back(paramtype::strip_outer_braces(text_of(a)));
    return std::unique_ptr<TypeReference>(std::move(t));
}

Res<std::unique_ptr<TypeDef>> DefinedParamType::expand(const ModuleIndexes& indexes) {
    const ParamTypeAssignment* a = indexes.param_types ? indexes.param_types->get(name_) : nullptr;
    if (!a) return std::unique_ptr<TypeDef>();
    return paramtype::expand(*a, params, indexes);
}

Res<node::TypeNode> DefinedParamType::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return Err{Error::Impossible("DefinedParamType should have been expanded. " + name_)};
}

std::optional<ParsedValue> DefinedParamType::parse_value(std::string_view, const ModuleIndexes&) const {
    (void)raise2(Error::NotImplemented("Unsupport DefinedParamType's Value"), __FILE__, __LINE__);
    return std::nullopt;
}

namespace paramtype {

namespace {

constexpr std::size_t kMaxExpandedBody = std::size_t{1} << 20;

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The end of the identifier that starts at `at`: letters and digits, with
// single hyphens between them.
std::size_t ident_end(std::string_view s, std::size_t at) {
    std::size_t e = at + 1;
    while (e < s.size()) {
        if (ident_char(s[e])) ++e;
        else if (s[e] == '-' && e + 1 < s.size() && ident_char(s[e + 1])) e += 2;
        else break;
    }
    return e;
}

}  // namespace

std::string strip_outer_braces(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::string(t);
    // Only when the first brace closes at the very end: "{a} | {b}" stays.
    std::size_t depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '{') ++depth;
        else if (t[i] == '}' && --depth == 0 && i + 1 != t.size()) return std::string(t);
    }
    if (depth != 0) return std::string(t);
    std::string_view in = t.substr(1, t.size() - 2);
    while (!in.empty() && std::isspace(static_cast<unsigned char>(in.front()))) in.remove_prefix(1);
    while (!in.empty() && std::isspace(static_cast<unsigned char>(in.back()))) in.remove_suffix(1);
    return std::string(in);
}

std::string substitute(std::string_view body, const std::vector<std::string>& formals,
                       const std::vector<std::string>& actuals) {
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size() && out.size() <= kMaxExpandedBody) {
        if (!ident_start(body[i])) {
            out += body[i++];
            continue;
        }
        const std::size_t e = ident_end(body, i);
        if (i > 0 && body[i - 1] == '&') {  // a field reference, never a parameter
            out.append(body.substr(i, e - i));
            i = e;
            continue;
        }
        std::string_view word = body.substr(i, e - i);
        const std::string* repl = nullptr;
        for (std::size_t k = 0; k < formals.size() && k < actuals.size(); ++k)
            if (formals[k] == word) {
                repl = &actuals[k];
                break;
            }
        if (repl) out += *repl;
        else out.append(word);
        i = e;
    }
    if (i < body.size()) out.append(body.substr(i));
    return out;
}

Res<std::unique_ptr<TypeDef>> expand(const ParamTypeAssignment& a, const std::vector<std::string>& actuals,
                                     const ModuleIndexes& indexes) {
    if (actuals.size() != a.params.size()) {
        log_at(__FILE__, __LINE__, Level::Error,
               "ParameterizedType expanding error: " + std::to_string(actuals.size()) + " != " +
                   std::to_string(a.params.size()));
        return Err{raise2(Error::ParameterizedTypeArgumentsNotMatch(a.body), __FILE__, __LINE__)};
    }
    auto text = substitute(a.body, a.params, actuals);
    if (text.size() > kMaxExpandedBody) {
        log_at(__FILE__, __LINE__, Level::Error,
               "ParameterizedType expanding error: " + dq(a.name) + " expands beyond " +
                   std::to_string(kMaxExpandedBody) + " bytes");
        return Err{raise2(Error::ParameterizedTypeExpandTypeError(a.name), __FILE__, __LINE__)};
    }
    auto parsed = parse_one(Rule::Type, text);
    if (!parsed) return Err{raise2(Error::SyntaxAsn1ScriptParse(a.body), __FILE__, __LINE__)};
    auto def = TypeDef::from_node(*parsed, kTagsNotGiven);
    if (!def) return Err{std::move(def).error()};
    auto out = std::make_unique<TypeDef>(std::move(*def));
    // The body of a parameterised type may use another one; a use that comes
    // back to this assignment ends instead of expanding without end.
    ReentryGuard guard(ReentryGuard::Kind::Type, "{}" + a.name);
    if (!guard.entered()) {
        log_at(__FILE__, __LINE__, Level::Error, "Parameterised type " + dq(a.name) + " expands into itself");
        return Err{raise2(Error::ParameterizedTypeExpandTypeError(a.name), __FILE__, __LINE__)};
    }
    auto r = TypeDef::expand(*out, indexes);
    if (!r) return Err{std::move(r).error()};
    return out;
}

}  // namespace paramtype
}  // namespace tessar::syntax
