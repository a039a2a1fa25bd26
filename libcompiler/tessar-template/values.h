// Value helpers of the renderer: results of expressions, truthiness,
// printing, comparison and arithmetic. Internal to the engine.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "ast.h"
#include "tessar-json/value.h"

namespace tessar::tmpl::detail {

// Thrown inside the renderer, turned into an Error at the API boundary.
struct RenderFailure {
  std::string message;
  unsigned line;
};

[[noreturn]] void fail(std::string message, unsigned line);

// The result of an expression: a reference to a value that outlives the
// expression, a value of its own, or undefined (a missing variable, key or
// index; `undef` names the expression that was not found).
struct Val {
  const json::Value* ref = nullptr;
  json::Value own;
  const Expr* undef = nullptr;
  bool stable = false;   // `ref` points into storage that stays unchanged for the whole render

  static Val borrow(const json::Value& v, bool stable) {
    Val r;
    r.ref = &v;
    r.stable = stable;
    return r;
  }
  static Val make(json::Value v) {
    Val r;
    r.own = std::move(v);
    return r;
  }
  static Val undefined(const Expr& e) {
    Val r;
    r.undef = &e;
    return r;
  }
  bool is_undefined() const { return undef != nullptr; }
  const json::Value& get() const { return ref ? *ref : own; }
  // The value itself, copied when only borrowed.
  json::Value take() && { return ref ? *ref : std::move(own); }
};

// The source form of a variable path, for "not found" messages.
std::string describe_expr(const Expr& e);
// Fails with "Variable `...` not found" when `v` is undefined.
const json::Value& defined(const Val& v, unsigned line);

const char* kind_name(const json::Value& v);
bool truthy(const Val& v);
void print(std::string& out, const json::Value& v);
bool equal(const json::Value& a, const json::Value& b);
// Ordering of two numbers or two strings: <0, 0, >0; fails otherwise.
int order(const json::Value& a, const json::Value& b, const char* op, unsigned line);
json::Value arithmetic(Op op, const json::Value& a, const json::Value& b, unsigned line);
bool contains(const json::Value& haystack, const json::Value& needle, unsigned line);

// Builtin filters and functions; `args` in parameter order, null entries
// for omitted optional arguments.
struct BuiltinEnv {
  const std::function<std::tm()>* clock;
};
Val apply_filter(const Expr& e, Val input, Val* args, const BuiltinEnv& env);
Val call_function(const Expr& e, Val* args, const BuiltinEnv& env);

}  // namespace tessar::tmpl::detail
