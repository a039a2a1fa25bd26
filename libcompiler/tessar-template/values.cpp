// Truthiness, printing, comparison and arithmetic of template values.
#include <cmath>

#include "values.h"

namespace tessar::tmpl::detail {

using json::Int;
using json::Kind;
using json::Value;

// Every render error leaves through here as a RenderFailure carrying the message and the template
// line; the header marks it noreturn, so callers such as `order` and `contains` may end on a call
// to it.
void fail(std::string message, unsigned line) { throw RenderFailure{std::move(message), line}; }

// Rebuilds the source form of a variable path for error messages by recursing into the left side
// of attribute and index nodes; a string-literal index on `a` gives a["k"], an integer literal
// gives a[0], and any other index expression is described recursively.
std::string describe_expr(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Var: return e.name;
    case ExprKind::Attr: return describe_expr(*e.lhs) + "." + e.name;
    case ExprKind::Index:
      if (e.rhs->kind == ExprKind::Literal) {
        std::string key;
        if (e.rhs->literal.is_string()) {
          key = "\"" + e.rhs->literal.as_string() + "\"";
        } else {
          print(key, e.rhs->literal);
        }
        return describe_expr(*e.lhs) + "[" + key + "]";
      }
      return describe_expr(*e.lhs) + "[" + describe_expr(*e.rhs) + "]";
    // Any other node kind is shown as this fixed placeholder.
    default: return "(expression)";
  }
}

const Value& defined(const Val& v, unsigned line) {
  // The message names the path recorded in `undef`, so a missing `a.b` is reported as a.b rather
  // than as a bare value.
  if (v.is_undefined()) fail("Variable `" + describe_expr(*v.undef) + "` not found", line);
  return v.get();
}

const char* kind_name(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "none";
    case Kind::Bool: return "a boolean";
    case Kind::Int: return "an integer";
    case Kind::Double: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "a list";
    case Kind::Object: return "a map";
  }
  // Reached only for a kind outside the seven cases above.
  return "a value";
}

bool truthy(const Val& v) {
  // An undefined value counts as false instead of failing; zero, 0.0, empty strings, lists and
  // maps are false too, while NaN is true because it compares unequal to 0.0.
  if (v.is_undefined()) return false;
  const Value& x = v.get();
  switch (x.kind()) {
    case Kind::Null: return false;
    case Kind::Bool: return x.as_bool();
    case Kind::Int: return x.as_int() != 0;
    case Kind::Double: return x.as_double() != 0.0;
    case Kind::String: return !x.as_string().empty();
    case Kind::Array: return !x.as_array().empty();
    case Kind::Object: return !x.as_object().empty();
  }
  return false;
}

void print(std::string& out, const Value& v) {
  switch (v.kind()) {
    // Null prints nothing and strings print raw without quotes; only lists and maps go out as
    // compact JSON.
    case Kind::Null: break;
    case Kind::Bool: out += v.as_bool() ? "true" : "false"; break;
    case Kind::Int: json::append_int(out, v.as_int()); break;
    case Kind::Double: json::append_double(out, v.as_double()); break;
    case Kind::String: out += v.as_string(); break;
    case Kind::Array:
    case Kind::Object: json::write_compact(out, v); break;
  }
}

namespace {

bool is_number(const Value& v) { return v.is_int() || v.is_double(); }

// Compares an integer with a double exactly.
int compare_int_double(Int a, double b) {
  // Returns -1, 0 or 1 as `a` is below, equal to or above `b`, and 2 when `b` is NaN and no order
  // exists.
  if (std::isnan(b)) return 2;   // unordered
  constexpr double kTwo127 = 170141183460469231731687303715884105728.0;
  // A double at or above kTwo127 is treated as greater than every integer and one below its
  // negative as smaller, so the cast below only ever sees truncated values inside that range.
  if (b >= kTwo127) return -1;
  if (b < -kTwo127) return 1;
  const double t = std::trunc(b);
  const Int bi = static_cast<Int>(t);
  if (a != bi) return a < bi ? -1 : 1;
  // Integer parts match, so the fraction decides: a=3, b=3.5 gives t=3 and b>t, so -1; a=-3,
  // b=-3.5 gives t=-3 and b<t, so 1.
  if (b > t) return -1;
  if (b < t) return 1;
  return 0;
}

int compare_numbers(const Value& a, const Value& b) {
  // The comparison result converts from bool, so this yields exactly -1, 0 or 1.
  if (a.is_int() && b.is_int()) return a.as_int() < b.as_int() ? -1 : a.as_int() > b.as_int();
  if (a.is_int()) return compare_int_double(a.as_int(), b.as_double());
  if (b.is_int()) {
    // The helper compares from the integer's side, so the sign is flipped back, except that the
    // unordered 2 must stay 2.
    int c = compare_int_double(b.as_int(), a.as_double());
    return c == 2 ? 2 : -c;
  }
  const double x = a.as_double(), y = b.as_double();
  // A NaN on either side makes the pair unordered.
  if (std::isnan(x) || std::isnan(y)) return 2;
  return x < y ? -1 : x > y;
}

}  // namespace

bool equal(const Value& a, const Value& b) {
  // Numbers compare by value across kinds, so 1 equals 1.0, and NaN equals nothing, not even
  // itself; past this point differing kinds are unequal, so true never equals 1.
  if (is_number(a) && is_number(b)) return compare_numbers(a, b) == 0;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return a.as_bool() == b.as_bool();
    case Kind::String: return a.as_string() == b.as_string();
    case Kind::Array: {
      const json::Array& x = a.as_array();
      const json::Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!equal(x[i], y[i])) return false;
      return true;
    }
    case Kind::Object: {
      const json::Object& x = a.as_object();
      const json::Object& y = b.as_object();
      if (x.size() != y.size()) return false;
      // Map equality ignores key order: equal sizes plus every key of `x` found in `y` with an
      // equal value.
      for (const json::Member& m : x) {
        const Value* other = y.find(m.first);
        if (!other || !equal(m.second, *other)) return false;
      }
      return true;
    }
    default: return false;
  }
}

int order(const Value& a, const Value& b, const char* op, unsigned line) {
  if (is_number(a) && is_number(b)) {
    int c = compare_numbers(a, b);
    // An unordered result (a NaN operand) skips the return and falls into the failure below, as do
    // mixed kinds such as a number against a string.
    if (c != 2) return c;
  } else if (a.is_string() && b.is_string()) {
    // Byte-wise std::string comparison; only the sign of the result is meaningful, its magnitude
    // is not normalized to -1 or 1.
    return a.as_string().compare(b.as_string());
  }
  fail(std::string("Cannot compare ") + kind_name(a) + " with " + kind_name(b) + " by `" + op + "`", line);
}

Value arithmetic(Op op, const Value& a, const Value& b, unsigned line) {
  static constexpr const char* kNames[] = {"+", "-", "*", "%"};
  // Any operator other than Add, Sub and Mul is named "%", matching the default branches below.
  const char* name = kNames[op == Op::Add ? 0 : op == Op::Sub ? 1 : op == Op::Mul ? 2 : 3];
  if (!is_number(a) || !is_number(b))
    fail(std::string("Cannot apply `") + name + "` to " + kind_name(a) + " and " + kind_name(b), line);
  // Only two integers stay integers; one integer mixed with a double falls through to double
  // arithmetic.
  if (a.is_int() && b.is_int()) {
    const Int x = a.as_int(), y = b.as_int();
    Int r = 0;
    bool overflow = false;
    switch (op) {
      case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
      case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
      case Op::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
      default:
        if (y == 0) fail("Division by zero in `%`", line);
        // The remainder takes the sign of the dividend: -7 % 2 gives -1 and 7 % -2 gives 1.
        r = y == -1 ? 0 : x % y;   // the smallest value % -1 would trap
        break;
    }
    if (overflow) fail(std::string("Integer overflow in `") + name + "`", line);
    return r;
  }
  // Mixed operands convert the integer, e.g. 7 % 2.5 becomes fmod(7.0, 2.5) = 2.0.
  const double x = a.is_int() ? static_cast<double>(a.as_int()) : a.as_double();
  const double y = b.is_int() ? static_cast<double>(b.as_int()) : b.as_double();
  switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    case Op::Mul: return x * y;
    default:
      // The equality test also catches -0.0 as a zero divisor.
      if (y == 0.0) fail("Division by zero in `%`", line);
      return std::fmod(x, y);
  }
}

bool contains(const Value& haystack, const Value& needle, unsigned line) {
  // On a map `in` tests key membership, so the needle must be a string.
  if (const json::Object* o = haystack.if_object()) {
    if (!needle.is_string()) fail(std::string("Cannot look up ") + kind_name(needle) + " as a key with `in`", line);
    return o->contains(needle.as_string());
  }
  if (const json::Array* a = haystack.if_array()) {
    // List search uses `equal`, so 1 is found in a list holding 1.0.
    for (const Value& e : *a)
      if (equal(e, needle)) return true;
    return false;
  }
  if (const std::string* s = haystack.if_string()) {
    if (!needle.is_string()) fail(std::string("Cannot look for ") + kind_name(needle) + " in a string", line);
    // Substring search; an empty needle string is found in every string.
    return s->find(needle.as_string()) != std::string::npos;
  }
  // Numbers, booleans and null as the right side of `in` always fail here.
  fail(std::string("Cannot use `in` on ") + kind_name(haystack), line);
}

}  // namespace tessar::tmpl::detail
