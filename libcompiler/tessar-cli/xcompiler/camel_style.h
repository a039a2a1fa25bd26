// Pascal-case conversion and the abbreviation tables read from
// --long-abbrs and --short-abbrs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessar_cli::camel_style {

// Abbreviation table: key text to replacement text.
using Abbreviations = std::map<std::string, std::string>;

// Whether a change between a digit and a letter ends a word.
enum class DigitBoundaries { Split, Keep };

// The words of `text`: split at "_", "-" and " " (dropped), between a
// lower-case and an upper-case letter, and before the last of a run of
// upper-case letters that a lower-case letter follows ("ABc" gives "A",
// "Bc"); with DigitBoundaries::Split also between a digit and a letter and
// after an upper-case letter that a digit follows. No word is empty.
std::vector<std::string> split_words(std::string_view text, DigitBoundaries digits);

// `word` with its first character upper case and the rest lower case.
std::string capitalised(std::string_view word);

// Splits `text` into words at "_", "-" and " " (dropped) and at case and
// digit changes, then joins the words with their first character upper case
// and the rest lower case: protocolIEs -> ProtocolIEs, id_RAN_UE -> IdRanUe,
// e1AP -> E1Ap.
std::string pascal_case(std::string_view text);

// Parses abbreviation lines: "key,value[,ignored...]" per "\n"-separated
// line; a line without "," is skipped; nothing is trimmed; a later key
// replaces an earlier one.
Abbreviations parse_abbreviations(std::string_view text);

// Reads the table at `path`. An absent path, an unreadable file or a file
// that is not UTF-8 gives an empty table without a message; otherwise the
// count is logged at Info ("<n> abbriviations loaded from <path>").
Abbreviations load_abbreviations(const std::optional<std::string>& path);

}  // namespace tessar_cli::camel_style
