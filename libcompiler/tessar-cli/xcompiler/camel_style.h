// Pascal-case conversion and the abbreviation tables read from
// --long-abbrs and --short-abbrs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessar_cli::camel_style {

// Abbreviation table: key text to replacement text.
using Abbreviations = std::map<std::string, std::string>;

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
