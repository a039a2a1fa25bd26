/*
 * Integer parsing, a cycle guard over process-wide static state, token child access and a one-rule
 * parse entry for the syntax model. ReentryGuard instances share one set of active keys and one
 * stack, so they must be destroyed in reverse order of construction, as scoped locals are.
 */
#include "tessar/syntax/support.h"

#include <set>
#include <utility>

namespace tessar::syntax {

// The error kind from integer::parse_number is dropped; callers see only none.
std::optional<i128> parse_int(std::string_view text) {
    auto r = integer::parse_number(text);
    if (!r) return std::nullopt;
    return *r;
}

std::string i128_dec(i128 v) { return integer::to_string(v); }

namespace {

// Names being walked, by kind; nesting deeper than the limit counts as a
// cycle, so that no walk can exhaust the stack.
constexpr std::size_t kMaxWalkDepth = 256;
// Active (kind, name) keys for all guards in the process, kept in function-local statics with no
// locking.
std::multiset<std::pair<int, std::string>, std::less<>>& walking() {
    static std::multiset<std::pair<int, std::string>, std::less<>> names;
    return names;
}
// Iterators into walking(), innermost last, so a destructor erases exactly the entry its own
// constructor inserted.
std::vector<std::multiset<std::pair<int, std::string>, std::less<>>::iterator>& walk_stack() {
    static std::vector<std::multiset<std::pair<int, std::string>, std::less<>>::iterator> s;
    return s;
}

}  // namespace

// A guard is refused when its key is already active or 256 guards are open. A refused guard
// changes nothing and its destructor does nothing.
ReentryGuard::ReentryGuard(Kind kind, std::string_view name) {
    auto key = std::make_pair(static_cast<int>(kind), std::string(name));
    if (walking().count(key) || walk_stack().size() >= kMaxWalkDepth) return;
    walk_stack().push_back(walking().insert(std::move(key)));
    entered_ = true;
}

// Pops the newest entry, which is this guard's only while guards end in reverse order of entry.
ReentryGuard::~ReentryGuard() {
    if (!entered_) return;
    walking().erase(walk_stack().back());
    walk_stack().pop_back();
}

// A token without a rule, or with an index past rule::count, maps to Rule::Never.
Rule rule_of(const Token& t) {
    if (!t.rule || *t.rule >= rule::count) return Rule::Never;
    return rule::from_index(*t.rule);
}

const Token* kid(const Token& t, std::size_t i) { return i < t.children.size() ? &t.children[i] : nullptr; }

const Token* kid_with(const Token& t, Rule r) {
    for (const Token& c : t.children)
        if (rule_of(c) == r) return &c;
    return nullptr;
}

// A present child is returned directly.
Res<const Token*> need(const Token& t, std::size_t i) {
    if (i < t.children.size()) return &t.children[i];
    // Missing: report it as the parse walker does, from an exhausted sequence.
    peg::Tokens rest(t.input, t.span, {});
    // An empty sequence normally yields the parser's own missing-node error. Should it yield a
    // node anyway, an unexpected-node error is raised instead.
    auto r = parser::next_node(rest);
    if (r) return Err{unexpected_node(__FILE__, __LINE__)};
    return Err{std::move(r).error()};
}

std::string pretty(const Token& t) { return tessar_log::debug_pretty(t); }

// Only the first token of the parse is returned; a parse that yields none fails with
// unexpect_rule.
Parsed parse_one(Rule rule, std::string_view text) {
    auto r = parser::parse(rule, text);
    if (!r) return Err{std::move(r).error()};
    auto tok = r->next();
    if (!tok) return Err{peg::PegError::unexpect_rule()};
    return std::move(*tok);
}

}  // namespace tessar::syntax
