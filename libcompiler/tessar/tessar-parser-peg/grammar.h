// A grammar held as data: a table of rule definitions whose expressions are
// trees of `Expr` nodes. A rule is addressed by its index in the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessar::peg {

enum class ExprKind : std::uint8_t {
    Seq = 0,       // items tried one after the other
    Alt = 1,       // ordered choice over items
    Terminal = 2,  // built-in terminal `terminal`
    Broken = 3,    // never matches; `text` is its name
    RuleRef = 4,   // the rule at index `rule`
    Lit = 5,       // the bytes of `text`, case-sensitive
};

enum class Modifier : std::uint8_t {
    Once = 0,               // X
    PositiveLookahead = 1,  // &X
    NegativeLookahead = 2,  // !X
    OneOrMore = 3,          // X+
    Optional = 4,           // X?
    ZeroOrMore = 5,         // X*
};

// Built-in terminals. The one-character classes are ASCII only.
enum class TerminalKind : std::uint8_t {
    DIGIT = 0,
    HEXDIGIT = 1,
    QUOTED1 = 2,  // '...' up to and including the next single quote
    QUOTED2 = 3,  // "..." up to and including the next double quote
    ALPHA = 4,
    LOWER = 5,
    UPPER = 6,
    ALNUM = 7,
    EOI = 8,  // only at the end of the text
};

struct Expr {
    ExprKind kind = ExprKind::Seq;
    Modifier modifier = Modifier::Once;
    TerminalKind terminal = TerminalKind::EOI;  // Terminal
    std::size_t rule = 0;                        // RuleRef
    std::string text;                            // Lit: the literal; Broken: the name
    std::vector<Expr> items;                     // Seq, Alt
};

struct RuleDef {
    std::string_view name;  // static text; tokens and the parse track carry it
    std::size_t id = 0;     // equal to the rule's index in the grammar
    Expr expr;
    bool atomic = false;  // no implicit skipping inside, not tracked
    bool silent = false;  // no token of its own, not tracked
};

// Read-only while a text is parsed; may be built once per process and shared.
using Grammar = std::vector<RuleDef>;

// ---- Builders for writing a grammar as data ---------------------------------
//
//   A ~ B ~ C   seq({A, B, C})        "x"       lit("x")
//   A | B | C   alt({A, B, C})        Name      ref(Rule::Name) / ref(index)
//   X?  X*  X+  opt(X) star(X) plus(X)
//   &X  !X      and_ahead(X) not_ahead(X)
//   DIGIT ...   term(TerminalKind::DIGIT)
//
// A modifier applied to a node that already carries one wraps it in a sequence
// of one element first, as parentheses would.

Expr lit(std::string_view text);
Expr ref(std::size_t rule);
Expr term(TerminalKind kind);
Expr broken(std::string_view name);
Expr seq(std::initializer_list<Expr> items);
Expr seq(std::vector<Expr> items);
Expr alt(std::initializer_list<Expr> items);
Expr alt(std::vector<Expr> items);
Expr with_modifier(Expr e, Modifier m);
inline Expr opt(Expr e) { return with_modifier(std::move(e), Modifier::Optional); }
inline Expr star(Expr e) { return with_modifier(std::move(e), Modifier::ZeroOrMore); }
inline Expr plus(Expr e) { return with_modifier(std::move(e), Modifier::OneOrMore); }
inline Expr and_ahead(Expr e) { return with_modifier(std::move(e), Modifier::PositiveLookahead); }
inline Expr not_ahead(Expr e) { return with_modifier(std::move(e), Modifier::NegativeLookahead); }

struct RuleFlags {
    bool atomic = false;
    bool silent = false;
};
RuleDef rule(std::string_view name, std::size_t id, Expr expr, RuleFlags flags = {});

}  // namespace tessar::peg
