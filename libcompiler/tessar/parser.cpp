/*
 * Runs a grammar rule over a text and wraps the single resulting token in a token sequence. On
 * failure it stamps the error's track with the row and column of where parsing stopped, first
 * moving past skippable blanks and comments. The walker helpers take child tokens one at a time;
 * when none remain, they log the sequence and fail.
 */
#include "tessar/parser.h"

#include <string>
#include <utility>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/tessar-parser-peg/pctx.h"

namespace tessar::parser {

// The log sites of a missing child token, as the log shows them.
constexpr std::uint32_t kMissingNodeLogLine = 61;
// The error for a missing child is logged at this line, after the sequence log line; the tests
// expect both values.
constexpr std::uint32_t kMissingNodeRaiseLine = 62;

std::pair<std::uint32_t, std::size_t> row_col(std::string_view text, std::size_t pos) {
    // A position past the end is clamped, so it names the end of the text.
    if (pos > text.size()) pos = text.size();
    std::uint32_t row = 1;
    std::size_t col = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++row;
            col = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++col;
        }
    }
    return {row, col};
}

std::string row_col_text(std::uint32_t row, std::size_t col) {
    return "\"row[" + std::to_string(row) + "], col[" + std::to_string(col) + "]\"";
}

std::size_t error_position(std::string_view text, std::size_t furthest) {
    // A furthest position past the end has nothing to skip, so the end of the text is returned.
    if (furthest > text.size()) return text.size();
    peg::ParseContext skip{text, furthest, true};
    // A comment left open stops the skip where it starts, which is then the
    // place to show.
    skip.skip_all();
    return skip.position;
}

ParseResult parse(Rule rule, std::string_view text) {
    peg::TokenResult run = peg::run_rule(shared_grammar(), rule::index(rule), text);
    if (!run) {
        peg::PegError error = std::move(run).error();
        // Only an error with a track gets a place; one without a track, such as InvalidRule from
        // Never, is returned unchanged.
        if (peg::Track* track = error.track()) {
            auto [row, col] = row_col(text, error_position(text, track->furthest_pos()));
            track->row = row;
            track->col = col;
        }
        return Err{std::move(error)};
    }
    peg::Token token = std::move(run).value();
    peg::Span span = token.span;
    std::vector<peg::Token> parsed;
    parsed.push_back(std::move(token));
    // The sequence spans exactly the matched token, which may stop before the end of the text.
    return peg::Tokens(text, span, std::move(parsed));
}

Result<peg::Token> next_node(peg::Tokens& tokens) {
    if (std::optional<peg::Token> t = tokens.next()) return std::move(*t);
    // The sequence is logged first and the error is then logged again where it is raised, so a
    // missing child leaves two error lines.
    tessar_log::log(__FILE__, kMissingNodeLogLine, tessar_log::Level::Error, tessar_log::debug_pretty(tokens));
    return Err{error::log_error_at(Error::UnexpectedGrammarNode(__FILE__, kMissingNodeRaiseLine), __FILE__,
                                   kMissingNodeRaiseLine)};
}

std::optional<peg::Token> try_next_node(peg::Tokens& tokens) {
    // Built on next_node, so both log lines are still written before the failure becomes nullopt.
    Result<peg::Token> r = next_node(tokens);
    if (!r) return std::nullopt;
    return std::move(r).value();
}

}  // namespace tessar::parser
