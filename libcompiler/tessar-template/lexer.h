// Splits a template text into text runs, tag delimiters and the tokens of
// the expressions inside tags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"

namespace tessar::tmpl::detail {

enum class Tok : unsigned char {
  Text,       // literal text between tags (already trimmed by "-" markers)
  VarOpen,    // {{
  VarClose,   // }}
  StmtOpen,   // {%
  StmtClose,  // %}
  Ident,
  Int,
  Str,
  Punct,      // . , ( ) [ ] | ~ + - * % / == != < > <= >= = ::
  End,
};

struct Token {
  Tok kind = Tok::End;
  unsigned line = 0;
  std::string text;      // Text, Ident, Str (unescaped), Punct
  json::Int number = 0;  // Int
};

struct LexError {
  std::string message;
  unsigned line;
};

// Tokens of `source`, ending with an End token; throws LexError.
std::vector<Token> lex(std::string_view source);

}  // namespace tessar::tmpl::detail
