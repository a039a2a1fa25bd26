// The parse tree: tokens with their rule and byte span, and sequences of
// sibling tokens consumed from the front.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tessar_log {
class DebugWriter;
}

namespace tessar::peg {

// Byte range [start, end) of the parsed text; both on character boundaries.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

class Tokens;

struct Token {
    std::optional<std::size_t> rule;       // absent only on the engine's anonymous results
    std::optional<std::string_view> name;  // the rule's name; present exactly when rule is
    std::string_view input;                // the whole parsed text (borrowed)
    Span span;
    std::vector<Token> children;  // named tokens of the rule's expression, in source order

    // The token's text. A span that breaks its invariant stops the process.
    std::string_view as_str() const;
    // The children as a sequence in source order; rule and name are dropped.
    Tokens into_inner() &&;

    bool operator==(const Token&) const = default;
};

// Siblings, held in reverse source order so that `next` takes from the back.
class Tokens {
public:
    Tokens() = default;
    Tokens(std::string_view input, Span span, std::vector<Token> parsed_reversed)
        : input(input), span(span), parsed(std::move(parsed_reversed)) {}

    static Tokens from_token(Token token);

    // The next token in source order, or nothing when none is left.
    std::optional<Token> next();
    bool empty() const { return parsed.empty(); }
    std::size_t size() const { return parsed.size(); }

    std::string_view input;
    Span span;
    std::vector<Token> parsed;  // reverse source order

    bool operator==(const Tokens&) const = default;
};

void debug_fmt(tessar_log::DebugWriter& w, const Span& span);
void debug_fmt(tessar_log::DebugWriter& w, const Token& token);
void debug_fmt(tessar_log::DebugWriter& w, const Tokens& tokens);

}  // namespace tessar::peg
