// Operator look-ahead over a token sequence, for precedence climbing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "tessar/tessar-parser-peg/iter.h"

namespace tessar::prec {

struct OperatorEntry {
    std::size_t op = 0;          // a rule index
    std::size_t precedence = 0;
    std::uint8_t assoc = 0;      // 0 or 1; the evaluator gives the meaning
    bool operator==(const OperatorEntry&) const = default;
};

// Rule index -> operator entry.
using OperatorTable = std::unordered_map<std::size_t, OperatorEntry>;

// A token sequence with a one-token look-ahead slot. The slot holds nothing
// (not yet peeked), the end, or one token.
class PeekableTokens {
public:
    explicit PeekableTokens(peg::Tokens tokens) : tokens_(std::move(tokens)) {}

    // The next token without taking it; null at the end.
    const peg::Token* peek();
    // Takes the next token.
    std::optional<peg::Token> next();

private:
    peg::Tokens tokens_;
    bool filled_ = false;            // slot holds the end or a token
    std::optional<peg::Token> slot_;  // empty with filled_: the end
};

struct NextOperator {
    std::size_t op = 0;
    std::size_t precedence = 0;
    std::uint8_t assoc = 0;
    peg::Token token;
};

// The operator entry of the next token, which stays in the slot.
std::optional<OperatorEntry> peek_operator(const OperatorTable& table, PeekableTokens& tokens);
// Takes the next token if it is an operator of at least `min_precedence`.
std::optional<NextOperator> next_operator(const OperatorTable& table, PeekableTokens& tokens,
                                          std::size_t min_precedence);

}  // namespace tessar::prec
