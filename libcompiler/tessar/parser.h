// The one entry through which every text is parsed, and the walkers over a
// token's children.
#pragma once

#include <optional>
#include <string_view>

#include "tessar/error.h"
#include "tessar/grammar.h"
#include "tessar/tessar-parser-peg/iter.h"
#include "tessar/tessar-parser-peg/peg.h"

namespace tessar::parser {

using ParseResult = tessar::Result<peg::Tokens, peg::PegError>;

// Parses `text` from `rule` with a fresh grammar. On success the sequence
// holds the start rule's token alone. A failed run is `ParseFailed` whose
// track carries the row (from 1) and column (from 0) of the most likely
// error position; `Never` gives `InvalidRule` with id 242 and no track. The
// match need not reach the end of the text unless the rule ends in EOI.
ParseResult parse(Rule rule, std::string_view text);

// The row and column of byte offset `pos` in `text`: LF starts a new row;
// blanks and tabs are not counted; every other character counts once.
std::pair<std::uint32_t, std::size_t> row_col(std::string_view text, std::size_t pos);

// The next child token in source order. When none is left, logs the
// sequence and fails with `UnexpectedGrammarNode` (logged where raised).
Result<peg::Token> next_node(peg::Tokens& tokens);

// As `next_node`, with the failure turned into none; the log lines remain.
std::optional<peg::Token> try_next_node(peg::Tokens& tokens);

}  // namespace tessar::parser
