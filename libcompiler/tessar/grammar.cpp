/*
 * Builds the grammar table for the PEG engine from the rule lines of grammar.def. Each line gives
 * a name, two flags and an expression in a small notation. Reader parses that notation into an
 * engine node tree, with rule names resolved to table indexes. master_grammar reads all lines once
 * per process into a static table; build_grammar returns a copy of it and shared_grammar a
 * reference to it. The same lines give the names behind rule::name, the texts of rule_texts, and
 * the checked conversion from index to Rule.
 */
#include "tessar/grammar.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "tessar/grammar_notation.h"

namespace tessar {
namespace {

// One rule as listed in grammar.def; the flags go to the engine rule unchanged, and source is
// still unparsed notation.
struct RuleLine {
    std::string_view name;
    bool atomic;
    bool silent;
    std::string_view source;
};

// TESSAR_RULE expands each grammar.def line into one entry, in the same order as the Rule
// enumeration, so an entry's position is its rule index.
constexpr RuleLine kRuleLines[] = {
#define TESSAR_RULE(name, atomic, silent, expr) {#name, (atomic) != 0, (silent) != 0, expr},
#include "tessar/grammar.def"
#undef TESSAR_RULE
};

// Both the table and the enumeration come from the same file; the fixed count of 242 makes any
// added or removed rule show up at compile time.
static_assert(std::size(kRuleLines) == rule::count);
static_assert(rule::count == 242);

// ---------------------------------------------------------------------------
// The notation reader: a small recursive-descent parser.
//
//   choice   := sequence ("|" sequence)*
//   sequence := unary ("~" unary)*
//   unary    := ("&" | "!")? primary ("?" | "*" | "+")?
//   primary  := "(" choice ")" | "text" | CR LF | LF | TAB | TERMINAL | Name
//
// A choice or sequence of one element is that element itself, so each
// parenthesised group with an operator inside becomes one node of its own.

struct Reader {
    // src is the notation of one rule. names is borrowed and must outlive the Reader, and index
    // maps each name to its position in names.
    std::string_view src;
    const std::vector<std::string_view>& names;
    std::unordered_map<std::string_view, std::size_t> index;
    // Offset of the next unread character; take, peek and word skip spaces before reading, and
    // fail reports this offset.
    std::size_t pos = 0;

    // Throws rather than returning an error; the message carries the offset and the whole source
    // text.
    [[noreturn]] void fail(const char* what) const {
        std::string message(what);
        message.append(" at offset ").append(std::to_string(pos)).append(" in: ").append(src);
        throw std::invalid_argument(message);
    }

    void blanks() {
        while (pos < src.size() && src[pos] == ' ') ++pos;
    }

    // Consumes c only when it is the next non-space character; on a mismatch only the skipped
    // spaces are consumed. Tabs and newlines are not skipped.
    bool take(char c) {
        blanks();
        if (pos < src.size() && src[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Returns the longest run of letters, digits and underscores, which may be empty; primary
    // treats an empty word as an error.
    std::string_view word() {
        blanks();
        std::size_t start = pos;
        while (pos < src.size() &&
               (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '_'))
            ++pos;
        return src.substr(start, pos - start);
    }

    // A single alternative is returned as it is, so "A ~ B" yields a Seq node rather than an Alt
    // holding one Seq.
    peg::Expr choice() {
        peg::Expr first = sequence();
        // peek leaves the "|" in place, so the loop below consumes it as its first separator.
        if (!peek('|')) return first;
        peg::Expr alt;
        alt.kind = peg::ExprKind::Alt;
        alt.items.push_back(std::move(first));
        while (take('|')) alt.items.push_back(sequence());
        return alt;
    }

    peg::Expr sequence() {
        peg::Expr first = unary();
        if (!peek('~')) return first;
        peg::Expr seq;
        seq.kind = peg::ExprKind::Seq;
        seq.items.push_back(std::move(first));
        while (take('~')) seq.items.push_back(unary());
        return seq;
    }

    bool peek(char c) {
        blanks();
        return pos < src.size() && src[pos] == c;
    }

    // Allows either one prefix (& or !) or one suffix (?, * or +), never both. For "(A ~ B)?" the
    // modifier lands on the Seq node that the group returned.
    peg::Expr unary() {
        peg::Modifier prefix = peg::Modifier::Once;
        if (take('&'))
            prefix = peg::Modifier::PositiveLookahead;
        else if (take('!'))
            prefix = peg::Modifier::NegativeLookahead;
        peg::Expr node = primary();
        peg::Modifier suffix = peg::Modifier::Once;
        if (take('?'))
            suffix = peg::Modifier::Optional;
        else if (take('*'))
            suffix = peg::Modifier::ZeroOrMore;
        else if (take('+'))
            suffix = peg::Modifier::OneOrMore;
        if (prefix != peg::Modifier::Once && suffix != peg::Modifier::Once)
            fail("a node carries one modifier only");
        peg::Modifier mod = prefix != peg::Modifier::Once ? prefix : suffix;
        if (mod != peg::Modifier::Once) {
            if (node.modifier != peg::Modifier::Once) fail("a node carries one modifier only");
            node.modifier = mod;
        }
        return node;
    }

    // Not inlined: GCC 12 warns falsely (-Wrestrict) on the constant texts.
    [[gnu::noinline]] peg::Expr literal(std::string_view text) {
        peg::Expr n;
        n.kind = peg::ExprKind::Lit;
        n.text = text;
        return n;
    }

    // Tries, in order, a parenthesised group, a quoted literal, the words LF, TAB and CR LF, the
    // terminal names, and last a rule name, so a terminal name wins over a rule of the same name.
    peg::Expr primary() {
        if (take('(')) {
            peg::Expr inner = choice();
            if (!take(')')) fail("missing )");
            // A group must hold an operator, so "(A)" fails; each group is then a node of its own
            // that can carry its own modifier.
            if (inner.kind != peg::ExprKind::Seq && inner.kind != peg::ExprKind::Alt)
                fail("a parenthesised group holds a sequence or a choice");
            return inner;
        }
        if (take('"')) {
            // The literal runs to the next double quote, with no escapes, so it cannot contain a
            // quote; an empty pair of quotes is refused.
            std::size_t start = pos;
            std::size_t end = src.find('"', start);
            if (end == std::string_view::npos || end == start) fail("unterminated or empty literal");
            pos = end + 1;
            return literal(src.substr(start, end - start));
        }
        std::size_t at = pos;
        std::string_view w = word();
        if (w.empty()) fail("expected a node");
        if (w == "LF") return literal("\n");
        if (w == "TAB") return literal("\t");
        // CR is accepted only when LF follows, giving one two-character literal.
        if (w == "CR") {
            if (word() != "LF") fail("CR stands only before LF");
            return literal("\r\n");
        }
        static constexpr std::pair<std::string_view, peg::TerminalKind> terminals[] = {
            {"DIGIT", peg::TerminalKind::DIGIT},     {"HEXDIGIT", peg::TerminalKind::HEXDIGIT},
            {"QUOTED1", peg::TerminalKind::QUOTED1}, {"QUOTED2", peg::TerminalKind::QUOTED2},
            {"ALPHA", peg::TerminalKind::ALPHA},     {"LOWER", peg::TerminalKind::LOWER},
            {"UPPER", peg::TerminalKind::UPPER},     {"ALNUM", peg::TerminalKind::ALNUM},
            {"EOI", peg::TerminalKind::EOI},
        };
        for (auto& [tname, kind] : terminals) {
            if (w == tname) {
                peg::Expr n;
                n.kind = peg::ExprKind::Terminal;
                n.terminal = kind;
                return n;
            }
        }
        // pos goes back to where the word began, so the error offset points at the unknown name
        // rather than past it.
        auto it = index.find(w);
        if (it == index.end()) {
            pos = at;
            fail("unknown rule name");
        }
        peg::Expr n;
        n.kind = peg::ExprKind::RuleRef;
        n.rule = it->second;
        return n;
    }
};

// Names in table order, so a name's position is its rule index.
std::vector<std::string_view> rule_names() {
    std::vector<std::string_view> names;
    for (const RuleLine& line : kRuleLines) names.push_back(line.name);
    return names;
}

// The table read from grammar.def, once per process.
const peg::Grammar& master_grammar() {
    // A function-local static is initialised once even with concurrent callers; if read_expression
    // throws, the table stays unbuilt and the exception reaches that caller.
    static const peg::Grammar table = [] {
        const std::vector<std::string_view> names = rule_names();
        peg::Grammar g;
        g.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const RuleLine& line = kRuleLines[i];
            // Each rule's id is its index i, and references were resolved against the same names,
            // so every RuleRef points into this table.
            g.push_back(peg::rule(line.name, i, grammar::read_expression(line.source, names),
                                  {line.atomic, line.silent}));
        }
        return g;
    }();
    return table;
}

}  // namespace

namespace grammar {

peg::Expr read_expression(std::string_view source, const std::vector<std::string_view>& names) {
    // The index is rebuilt on every call, so any name list works; emplace ignores later
    // duplicates, so a repeated name resolves to its first position.
    Reader r{source, names, {}, 0};
    for (std::size_t i = 0; i < names.size(); ++i) r.index.emplace(names[i], i);
    peg::Expr n = r.choice();
    r.blanks();
    // Anything other than spaces after the expression fails: in "A B" the reader stops after A and
    // reports "unexpected text" at offset 2.
    if (r.pos != source.size()) r.fail("unexpected text");
    return n;
}

const std::vector<RuleText>& rule_texts() {
    // Built on first call; the string_views point into the constant table, so they stay valid for
    // the whole run.
    static const std::vector<RuleText> all = [] {
        std::vector<RuleText> v;
        for (const RuleLine& line : kRuleLines) v.push_back({line.name, line.atomic, line.silent, line.source});
        return v;
    }();
    return all;
}

}  // namespace grammar

namespace parser {

// Returns a copy of the shared table, so the caller may change it without affecting shared_grammar
// or later calls.
peg::Grammar build_grammar() { return master_grammar(); }

const peg::Grammar& shared_grammar() { return master_grammar(); }

}  // namespace parser

namespace rule {

Rule from_index(std::size_t index) {
    // A lookup from index to Rule, computed at compile time.
    static constexpr auto table = [] {
        std::array<Rule, count> t{};
        for (std::size_t i = 0; i < count; ++i) t[i] = static_cast<Rule>(i);
        return t;
    }();
    // Any index at or past count, including that of Never, aborts with a message on stderr instead
    // of producing a value outside the table.
    if (index >= count) {
        std::fprintf(stderr, "rule index %zu out of range\n", index);
        std::abort();
    }
    return table[index];
}

std::string_view name(Rule r) {
    // Never has index count, and any larger enum value lies past it too, so both print as "Never".
    std::size_t i = index(r);
    return i < count ? kRuleLines[i].name : std::string_view("Never");
}

}  // namespace rule

std::ostream& operator<<(std::ostream& os, Rule r) { return os << rule::name(r); }

}  // namespace tessar
