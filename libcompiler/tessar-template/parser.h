// Parses one template text into its tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ast.h"

namespace tessar::tmpl::detail {

struct ParseError {
  std::string message;
  unsigned line;
};

// Limits that keep hostile templates from exhausting the stack.
inline constexpr unsigned kMaxNesting = 200;        // nested statements
inline constexpr unsigned kMaxExprDepth = 400;      // height of an expression tree

// Throws ParseError.
std::unique_ptr<Template> parse_template(std::string name, std::string_view source);

// Builtin filter or function id by name, or -1.
int find_filter(std::string_view name);
int find_function(std::string_view name);

}  // namespace tessar::tmpl::detail
