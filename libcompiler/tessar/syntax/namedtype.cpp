/*
 * Reads one SEQUENCE or CHOICE component from its token: a name, a type converted under the
 * module's tag default, and optional EXPORT, WHEN and EXEC clauses turned into postfix
 * expressions; it also spawns that component into a node member. EXPORT and WHEN texts that do not
 * parse are left absent without an error. For EXEC, only the first statement's failure is
 * returned; later statements that fail are dropped.
 */
#include "tessar/syntax/namedtype.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

namespace {

// Throws away the conversion error, so a clause that does not parse becomes absent instead of
// failing the whole component.
std::optional<std::vector<ExprItem>> postfix(std::string_view text) {
    auto r = expression::to_postfix(text);
    if (!r) return std::nullopt;
    return std::move(*r);
}

// A view that is empty or all whitespace comes back empty.
std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

// The token must have a name child, a type child and a clause-list child at positions 0, 1 and 2;
// if any is missing, its error is returned.
Res<NamedType> NamedType::parse(const Token& token, std::uint8_t tag_default) {
    auto name = need(token, 0);
    if (!name) return Err{std::move(name).error()};
    auto type = need(token, 1);
    if (!type) return Err{std::move(type).error()};
    auto clauses = need(token, 2);
    if (!clauses) return Err{std::move(clauses).error()};

    NamedType nt;
    nt.name = std::string(text_of(**name));
    auto def = TypeDef::from_node(**type, tag_default);
    if (!def) return Err{std::move(def).error()};
    nt.def = Box<TypeDef>::make(std::move(*def));
    nt.position = start_of(token);

    // Other clause kinds are ignored. A clause written twice keeps the later text.
    for (const Token& c : kids(**clauses)) {
        switch (rule_of(c)) {
        case Rule::ZentorQuibExport: {
            auto v = need(c, 0);
            if (!v) return Err{std::move(v).error()};
            nt.operation.export_ = postfix(text_of(**v));
            break;
        }
        case Rule::ZentorQuibWhen: {
            auto v = need(c, 0);
            if (!v) return Err{std::move(v).error()};
            nt.operation.when = postfix(text_of(**v));
            break;
        }
        case Rule::ZentorQuibExec: {
            auto stmts = need(c, 0);
            if (!stmts) return Err{std::move(stmts).error()};
            auto sub = need(**stmts, 0);
            if (!sub) return Err{std::move(sub).error()};
            // For example, "x=1; y=2;" gives "x=1" first; the loop then finds "y=2" and appends
            // it, and the trailing empty piece is skipped when `semi` becomes npos. The first
            // piece is not trimmed, and its failure is an error; empty pieces such as the one in
            // ";;" are skipped.
            std::string_view text = text_of(**sub);
            std::size_t semi = text.find(';');
            auto first = expression::to_postfix(text.substr(0, semi));
            if (!first) return Err{std::move(first).error()};
            std::vector<ExprItem> list = std::move(*first);
            while (semi != std::string_view::npos) {
                text = text.substr(semi + 1);
                semi = text.find(';');
                std::string_view piece = trim(text.substr(0, semi));
                if (piece.empty()) continue;
                if (auto stmt = expression::to_postfix(piece)) expression::append_statement(list, *stmt);
            }
            nt.operation.exec = std::move(list);
            break;
        }
        default:
            break;
        }
    }
    return nt;
}

// Errors from spawning the type are passed on unchanged. Absent clauses stay absent on the member.
Res<node::TypeNodeMember> NamedType::spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const {
    auto n = TypeDef::spawn(*def, origin, indexes);
    if (!n) return Err{std::move(n).error()};
    node::TypeNodeMember m;
    m.refer = std::move(*n);
    m.proto_name = name;
    if (operation.export_) m.operation.export_ = *operation.export_;
    if (operation.when) m.operation.when = *operation.when;
    if (operation.exec) m.operation.exec = *operation.exec;
    m.position = position;
    return m;
}

// False when there is no definition or when its tag has no number.
bool NamedType::tagged() const { return def && def->local_tag.tag_number.has_value(); }

}  // namespace tessar::syntax
