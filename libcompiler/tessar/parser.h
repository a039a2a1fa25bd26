// The one entry through which every text is parsed, and the walkers over a
// token's children.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessar/error.h"
#include "tessar/grammar.h"
#include "tessar/tessar-parser-peg/iter.h"
#include "tessar/tessar-parser-peg/peg.h"

namespace tessar::parser {

using ParseResult = tessar::Result<peg::Tokens, peg::PegError>;

// Parses `text` from `rule` with the shared grammar. On success the sequence
// holds the start rule's token alone. A failed run is `ParseFailed` whose
// track carries the row (from 1) and column (from 0) of the most likely
// error position; `Never` gives `InvalidRule` with id 242 and no track. The
// match need not reach the end of the text unless the rule ends in EOI.
ParseResult parse(Rule rule, std::string_view text);

// The row and column of byte offset `pos` in `text`: LF starts a new row;
// every other character, blanks and tabs included, counts once, so the column
// is the character a reader sees at that place on the line.
std::pair<std::uint32_t, std::size_t> row_col(std::string_view text, std::size_t pos);

// A place as messages name it: "row[R], col[C]", double quotes included.
std::string row_col_text(std::uint32_t row, std::size_t col);

// Where a failed parse stopped: the furthest tracked progress, moved past the
// white space and comments the engine skips there, so that it names the first
// character the grammar could not take.
std::size_t error_position(std::string_view text, std::size_t furthest);

// The next child token in source order. When none is left, logs the
// sequence and fails with `UnexpectedGrammarNode` (logged where raised).
Result<peg::Token> next_node(peg::Tokens& tokens);

// As `next_node`, with the failure turned into none; the log lines remain.
std::optional<peg::Token> try_next_node(peg::Tokens& tokens);

}  // namespace tessar::parser
