/*
 * Builds Expr nodes of each kind and assembles RuleDef entries. seq and alt share one helper that
 * sets the kind and takes the items. with_modifier attaches a repetition or lookahead to an Expr,
 * and rule copies the name, id, expression and flags into one definition.
 */
#include "tessar/tessar-parser-peg/grammar.h"

namespace tessar::peg {

Expr lit(std::string_view text) {
    Expr e;
    e.kind = ExprKind::Lit;
    e.text = std::string(text);
    return e;
}

Expr ref(std::size_t rule) {
    Expr e;
    e.kind = ExprKind::RuleRef;
    e.rule = rule;
    return e;
}

Expr term(TerminalKind kind) {
    Expr e;
    e.kind = ExprKind::Terminal;
    e.terminal = kind;
    return e;
}

Expr broken(std::string_view name) {
    Expr e;
    e.kind = ExprKind::Broken;
    e.text = std::string(name);
    return e;
}

namespace {

Expr group(ExprKind kind, std::vector<Expr> items) {
    Expr e;
    e.kind = kind;
    e.items = std::move(items);
    return e;
}

}  // namespace

Expr seq(std::vector<Expr> items) { return group(ExprKind::Seq, std::move(items)); }

// initializer_list elements are const, so they are copied into the vector, not moved.
Expr seq(std::initializer_list<Expr> items) { return seq(std::vector<Expr>(items)); }

Expr alt(std::vector<Expr> items) { return group(ExprKind::Alt, std::move(items)); }

Expr alt(std::initializer_list<Expr> items) { return alt(std::vector<Expr>(items)); }

Expr with_modifier(Expr e, Modifier m) {
    // A node that already carries a modifier is wrapped in a one-item Seq, so opt(plus(X)) gives
    // (X+)? and the inner + is not overwritten.
    if (e.modifier != Modifier::Once) {
        std::vector<Expr> one;
        one.push_back(std::move(e));
        e = seq(std::move(one));
    }
    e.modifier = m;
    return e;
}

// The name is kept as a string_view, so its text must outlive the grammar. The id is stored as
// given and is not checked against the rule's index.
RuleDef rule(std::string_view name, std::size_t id, Expr expr, RuleFlags flags) {
    RuleDef r;
    r.name = name;
    r.id = id;
    r.expr = std::move(expr);
    r.atomic = flags.atomic;
    r.silent = flags.silent;
    return r;
}

}  // namespace tessar::peg
