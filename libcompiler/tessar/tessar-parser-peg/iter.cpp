/*
 * Gives tokens their text and splits them into sibling sequences. as_str checks the span against
 * UTF-8 character boundaries before slicing. into_inner reverses a token's children so that
 * Tokens::next, which pops from the back, hands them out in source order. The debug_fmt overloads
 * print spans, tokens and sequences, with token text cut to 32 characters.
 */
#include "tessar/tessar-parser-peg/iter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tessar-log/debug.h"

namespace tessar::peg {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. For "é" (bytes C3 A9), position 1 is not a
// boundary, while the end of the text always is.
bool is_boundary(std::string_view s, std::size_t pos) {
    return pos == s.size() ||
           (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80);
}

// The first `n` characters (not bytes) of `s`.
std::string_view first_chars(std::string_view s, std::size_t n) {
    // Each pass steps over one lead byte and its continuation bytes. For "aé!" and n = 2, i moves
    // to 1 and then to 3, giving "aé".
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < s.size() && chars < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
        ++chars;
    }
    return s.substr(0, i);
}

}  // namespace

std::string_view Token::as_str() const {
    // A reversed span, an end past the text or a cut inside a character stops the process instead
    // of returning a broken slice.
    if (span.start > span.end || span.end > input.size() || !is_boundary(input, span.start) ||
        !is_boundary(input, span.end)) {
        std::fprintf(stderr, "token span %zu..%zu is not a slice of its text\n", span.start,
                     span.end);
        std::abort();
    }
    return input.substr(span.start, span.end - span.start);
}

Tokens Token::into_inner() && {
    // Consumes the token. After reversing, the first child sits at the back, where next takes it.
    // The span is kept, while rule and name are dropped.
    std::reverse(children.begin(), children.end());
    return Tokens(input, span, std::move(children));
}

Tokens Tokens::from_token(Token token) {
    // Input and span are read before the move, because the token is moved into the vector next.
    std::string_view input = token.input;
    Span span = token.span;
    std::vector<Token> one;
    one.push_back(std::move(token));
    return Tokens(input, span, std::move(one));
}

std::optional<Token> Tokens::next() {
    if (parsed.empty()) {
        return std::nullopt;
    }
    // The last element is the next one in source order, and it is moved out before being removed.
    std::optional<Token> t(std::move(parsed.back()));
    parsed.pop_back();
    return t;
}

void debug_fmt(tessar_log::DebugWriter& w, const Span& span) {
    w.begin_record("Span");
    w.field("start", span.start);
    w.field("end", span.end);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const Token& token) {
    w.begin_record("Token");
    // Tokens with no rule print a fixed placeholder. Text goes through as_str, so a bad span
    // aborts even while only logging.
    w.field("rule", token.name ? *token.name : std::string_view("ananymous"));
    w.field("text", first_chars(token.as_str(), 32));
    // Printed as "start..end" text instead of the Span record used for Tokens.
    w.field("span", std::to_string(token.span.start) + ".." + std::to_string(token.span.end));
    w.field("children", token.children);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const Tokens& tokens) {
    w.begin_record("Tokens");
    w.field("input", tokens.input);
    w.field("span", tokens.span);
    w.field("parsed", tokens.parsed);
    w.end_record();
}

}  // namespace tessar::peg
