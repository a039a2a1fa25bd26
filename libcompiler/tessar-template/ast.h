// The template tree: what the parser builds once per template and the
// renderer walks. Internal to the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessar-json/value.h"

namespace tessar::tmpl::detail {

struct Template;
struct Macro;

enum class Op : std::uint8_t {
  Or, And, Not, Neg, Eq, Ne, Lt, Gt, Le, Ge, In, NotIn, Concat, Add, Sub, Mul, Mod,
};

enum class ExprKind : std::uint8_t {
  Literal,    // literal
  Var,        // name
  Attr,       // lhs . name
  Index,      // lhs [ rhs ]
  Unary,      // op lhs
  Binary,     // lhs op rhs
  Filter,     // lhs | name(args)
  Call,       // builtin function name(args)
  MacroCall,  // ns::name(args), resolved to `macro` when the set is linked
  Array,      // [ args... ]
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Arg {
  std::string name;   // empty for a positional argument
  ExprPtr value;
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  Op op = Op::Add;
  unsigned line = 0;
  unsigned depth = 1;             // height of this subtree, bounded by the parser
  int builtin = -1;              // filter or function id
  json::Value literal;
  std::string name;
  std::string ns;                // MacroCall: "" or "self" for the own template, else an import alias
  ExprPtr lhs, rhs;
  std::vector<Arg> args;
  const Macro* macro = nullptr;  // MacroCall, set when the set is linked
  // Attr, Var, Index: position where the key was last found in its object
  // (a lookup hint, shared by concurrent renders, hence atomic).
  mutable std::atomic<std::uint32_t> hint{0};
};

enum class NodeKind : std::uint8_t { Text, Output, If, For, Set, SetGlobal, Include, Block, Continue };

struct Node;

struct Branch {
  ExprPtr cond;                  // null for `else`
  std::vector<Node> body;
};

struct Node {
  NodeKind kind = NodeKind::Text;
  unsigned line = 0;
  std::string text;              // Text: the text; Include: template name; Block: block name; Set: variable
  ExprPtr expr;                  // Output, Set, For (the iterable)
  std::vector<Branch> branches;  // If
  std::vector<Node> body;        // For, Block
  std::string key_var;           // For: `for key, value in map`; empty for `for item in list`
  std::string value_var;         // For: the item (or value) variable
};

struct Param {
  std::string name;
  ExprPtr fallback;              // default value, or null
};

struct Macro {
  std::string name;
  unsigned line = 0;
  std::vector<Param> params;
  std::vector<Node> body;
  const Template* owner = nullptr;
};

struct Import {
  std::string template_name;
  std::string alias;
  unsigned line = 0;
  const Template* target = nullptr;   // set when the set is linked
};

struct Template {
  std::string name;
  std::string parent;                  // `extends` target, empty when none
  unsigned parent_line = 0;
  const Template* parent_ptr = nullptr;
  std::vector<const Template*> chain;  // this template, its parent, ... up to the root; set when linked
  std::vector<Node> body;
  std::unordered_map<std::string, const Node*> blocks;   // block name -> its node in `body`
  std::map<std::string, std::unique_ptr<Macro>, std::less<>> macros;
  std::vector<Import> imports;
  std::vector<Expr*> macro_calls;      // every MacroCall in the template, for linking
};

// Builtin filters and functions, by id.
enum class Builtin : int {
  // filters
  Default, Replace, Upper, Length, Date, Abs, EscapeXml,
  // functions
  Now, Range, Throw,
};

}  // namespace tessar::tmpl::detail
