/*
 * Handles parameterised types. An assignment keeps its formal names and its body as unparsed text,
 * and a use keeps the actual parameter texts. DefinedParamType::expand finds the assignment by
 * name, and paramtype::expand replaces each formal in the body text, parses the result as a Type
 * and expands that TypeDef under a ReentryGuard. A use must be expanded before it is spawned;
 * spawn and parse_value on an unexpanded use only report errors.
 */
#include "tessar/syntax/paramtype.h"

#include "tessar/syntax/typedef.h"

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
    for (const Token& a : kids(**list)) {
        std::string s;
        // Every brace in the actual's text is removed, so "{INTEGER}" becomes "INTEGER".
        for (char c : text_of(a))
            if (c != '{' && c != '}') s += c;
        t->params.push_back(std::move(s));
    }
    return std::unique_ptr<TypeReference>(std::move(t));
}

Res<std::unique_ptr<TypeDef>> DefinedParamType::expand(const ModuleIndexes& indexes) {
    const ParamTypeAssignment* a = indexes.param_types ? indexes.param_types->get(name_) : nullptr;
    // An unknown name gives an empty pointer, not an error. The use then stays in place, and its
    // spawn fails later.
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

// Replaces every plain substring match, without regard to word boundaries. An empty `from` would
// match everywhere, so it leaves `s` unchanged.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    std::string out;
    std::size_t pos = 0;
    // Once the output passes the cap, the rest of the text is copied without further replacement.
    // The result is then over the cap and expand refuses it.
    while (out.size() <= kMaxExpandedBody) {
        std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += to;
        // The search resumes after the match, so text just put in is not searched again in this
        // call.
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

}  // namespace

Res<std::unique_ptr<TypeDef>> expand(const ParamTypeAssignment& a, const std::vector<std::string>& actuals,
                                     const ModuleIndexes& indexes) {
    // The log shows actuals then formals: two actuals for one formal logs "2 != 1".
    if (actuals.size() != a.params.size()) {
        log_at(__FILE__, __LINE__, Level::Error,
               "ParameterizedType expanding error: " + std::to_string(actuals.size()) + " != " +
                   std::to_string(a.params.size()));
        return Err{raise2(Error::ParameterizedTypeArgumentsNotMatch(a.body), __FILE__, __LINE__)};
    }
    std::string text = a.body;
    for (std::size_t i = 0; i < a.params.size(); ++i) {
        // Formals are replaced in order, and later formals are replaced in the text that earlier
        // actuals put in. That is how one pass's output can grow in the next.
        replace_all(text, a.params[i], actuals[i]);
        // An actual text that holds later formal names is replaced again, so
        // the text can grow by a factor per parameter; a body that outgrows
        // any real module is refused.
        if (text.size() > kMaxExpandedBody) {
            log_at(__FILE__, __LINE__, Level::Error,
                   "ParameterizedType expanding error: " + dq(a.name) + " expands beyond " +
                       std::to_string(kMaxExpandedBody) + " bytes");
            return Err{raise2(Error::ParameterizedTypeExpandTypeError(a.name), __FILE__, __LINE__)};
        }
    }
    auto parsed = parse_one(Rule::Type, text);
    // The error names the unsubstituted body, not the text that failed to parse.
    if (!parsed) return Err{raise2(Error::SyntaxAsn1ScriptParse(a.body), __FILE__, __LINE__)};
    // The body is read with no tag default, whatever the module's own tagging.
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
