/*
 * PeekableTokens adds a one-token look-ahead slot to a peg::Tokens stream: peek fills the slot
 * once, and next empties it or reads straight from the stream. peek_operator maps the peeked
 * token's rule index to its OperatorTable entry without taking the token. next_operator takes the
 * token only when that entry's precedence is at least the minimum, so a lower operator stays in
 * the slot for an outer caller.
 */
#include "tessar/tessar-parser-peg/prec.h"

namespace tessar::prec {

const peg::Token* PeekableTokens::peek() {
    if (!filled_) {
        slot_ = tokens_.next();
        filled_ = true;
    }
    // A filled but empty slot marks the end, so the stream is not read again.
    return slot_ ? &*slot_ : nullptr;
}

std::optional<peg::Token> PeekableTokens::next() {
    if (filled_) {
        filled_ = false;
        std::optional<peg::Token> t = std::move(slot_);
        slot_.reset();
        return t;
    }
    return tokens_.next();
}

std::optional<OperatorEntry> peek_operator(const OperatorTable& table, PeekableTokens& tokens) {
    const peg::Token* t = tokens.peek();
    // Anonymous tokens have no rule index and can never be operators.
    if (t == nullptr || !t->rule || table.empty()) {
        return std::nullopt;
    }
    auto it = table.find(*t->rule);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<NextOperator> next_operator(const OperatorTable& table, PeekableTokens& tokens,
                                          std::size_t min_precedence) {
    std::optional<OperatorEntry> e = peek_operator(table, tokens);
    if (!e || e->precedence < min_precedence) {
        return std::nullopt;
    }
    // The peek above found an entry, so the slot holds a token and *t is not empty.
    std::optional<peg::Token> t = tokens.next();
    return NextOperator{e->op, e->precedence, e->assoc, std::move(*t)};
}

}  // namespace tessar::prec
