// Texts that end up in generated C: identifiers made from file stems and
// string-literal pieces made from ASN.1 values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"

namespace tessar_cli::cc {

// `text` with every character that cannot stand in a C identifier ("-",
// ".", blanks, "+", non-ASCII characters, ...) replaced by one "_"; letters,
// digits and "_" stay, and a text that would begin with a digit (or is
// empty) gets "_" in front. "S1AP-PDU-Contents" gives "S1AP_PDU_Contents",
// "3gpp s1ap" gives "_3gpp_s1ap". Names made from file stems go through it.
std::string c_identifier(std::string_view text);

// `text` made fit to follow a prefix inside an identifier: as c_identifier,
// but a leading digit stays ("3gpp s1ap" gives "3gpp_s1ap"). The export
// name as the renderer's namespace, which the tables and macros always
// write after a prefix (g_3gpp_s1apDescriptors, CODEC_NUM_3GPP_S1AP).
std::string identifier_tail(std::string_view text);

// The include-guard macro of a generated header: the file name made an
// identifier, upper-cased ("my mod.h" gives "MY_MOD_H", "3gpp.h" "_3GPP_H").
std::string guard_macro(std::string_view file_name);

// Whether `text` can stand as a macro or variable name in C11 and C++20:
// ASCII letters, digits and "_", not beginning with a digit, no keyword.
bool is_c_identifier(std::string_view text);

// Whether `text` can stand between the quotes of an #include "..." line:
// no double quote, backslash or control character (a line break would end
// the directive).
bool is_include_text(std::string_view text);

// `name` with "_" appended when it is a keyword of C11 or C++20 (`long`,
// `switch`, `class`, ...), so that a member named after one still declares
// a field; any other name is returned unchanged.
std::string not_a_keyword(std::string name);

// Whether `piece` is one C hex escape of a byte: "\x" and two hex digits.
bool is_byte_escape(std::string_view piece);

// `piece` as byte escapes, one per octet: kept when it is a byte escape
// already, else every byte written as such an escape, so that no quote,
// backslash, line break or trigraph reaches a string literal, and a brace
// list can be made of the escapes one by one.
std::vector<std::string> byte_escapes(std::string_view piece);

// Whether `octets` bytes fill an array of `limit_name` elements, so that a
// string literal's closing NUL has no room: C drops that NUL without a word
// (newer compilers warn), C++ refuses the literal. An array size that is no
// decimal number is a limits-file macro whose value only the C compiler
// knows, so it counts as filled.
bool fills_array(std::size_t octets, std::string_view limit_name);

// Makes the value records of a template context fit for C: every text of
// "strdata" (of every value node) and "data" (of every encoded form) becomes
// byte escapes, one per octet, and every value node with "strdata" gets
// "fills_array" (by its descriptor's "limit_name"), for which the values
// template writes the array as a brace list of octets.
void escape_value_texts(tessar::json::Value& context);

}  // namespace tessar_cli::cc
