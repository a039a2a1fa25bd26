// The CSV of the version comparison: records of the report and the three
// columns of an ignore file. Fields are separated by commas; a field is
// quoted only when it holds a comma, a double quote, CR or LF, with inner
// quotes doubled; every record ends with one LF.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessar_cli::csv {

// The UTF-8 byte-order mark that opens a report; it is written as the first
// characters of the first header field.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends one record.
void append_record(std::string& out, std::initializer_list<std::string_view> fields);

// A data row of an ignore file: type name, member name, rule code.
using ThreeColumns = std::array<std::string, 3>;

// The data rows of `text`, the first record (the header) skipped, or none
// when a data row has other than three fields, has another number of fields
// than the header, or is malformed (a quote inside an unquoted field, text
// after a closing quote, a quote left open). A leading byte-order mark is
// skipped; LF, CRLF and CR end records; empty lines are no records.
std::optional<std::vector<ThreeColumns>> read_three_columns(std::string_view text);

}  // namespace tessar_cli::csv
