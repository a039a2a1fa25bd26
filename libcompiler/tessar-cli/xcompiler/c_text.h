// Texts that end up in generated C: identifiers made from file stems and
// string-literal pieces made from ASN.1 values.
#pragma once

#include <string>
#include <string_view>

#include "tessar-json/value.h"

namespace tessar_cli::cc {

// `text` with every character that cannot stand in a C identifier ("-",
// ".", blanks, non-ASCII characters, ...) replaced by one "_"; letters,
// digits and "_" stay. "S1AP-PDU-Contents" gives "S1AP_PDU_Contents".
std::string c_identifier(std::string_view text);

// `name` with "_" appended when it is a keyword of C11 or C++20 (`long`,
// `switch`, `class`, ...), so that a member named after one still declares
// a field; any other name is returned unchanged.
std::string not_a_keyword(std::string name);

// Whether `piece` is one C hex escape of a byte: "\x" and two hex digits.
bool is_byte_escape(std::string_view piece);

// `piece` as the inside of a C string literal: kept when it is a byte
// escape already, else every byte written as such an escape, so that no
// quote, backslash, line break or trigraph reaches the literal.
std::string literal_piece(std::string_view piece);

// Applies literal_piece to every text of the value records of a template
// context ("strdata" of every value node and "data" of every encoded form).
void escape_value_texts(tessar::json::Value& context);

}  // namespace tessar_cli::cc
