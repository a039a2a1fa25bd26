// Builtin filters and functions.
#include <cstdio>
#include <ctime>

#include "values.h"

namespace tessar::tmpl::detail {

using json::Int;
using json::Value;

namespace {

// Returns the defined value behind `v`; an undefined value is handled by `defined` at the
// expression's line.
const Value& need(const Expr& e, Val& v, const char* what) {
  const Value& x = defined(v, e.line);
  (void)what;
  return x;
}

// This is the shared type check of the builtins. The failure text names the builtin, the role of
// the value (for example "`from`") and the kind actually found.
const std::string& need_string(const Expr& e, Val& v, const char* what) {
  const Value& x = need(e, v, what);
  if (!x.is_string())
    fail("`" + e.name + "` needs a string as " + what + ", not " + kind_name(x), e.line);
  return x.as_string();
}

Int need_int(const Expr& e, Val& v, const char* what) {
  const Value& x = need(e, v, what);
  if (!x.is_int()) fail("`" + e.name + "` needs an integer as " + what + ", not " + kind_name(x), e.line);
  return x.as_int();
}

// When the environment carries a clock that is set and non-empty, its time is used instead of the
// system's. Otherwise the current local time comes from localtime_r.
std::tm local_now(const BuiltinEnv& env) {
  if (env.clock && *env.clock) return (*env.clock)();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Zero-pads to at least `width` digits: 7 with width 2 gives "07", while 12345 with width 4 stays
// "12345".
void append_num(std::string& out, long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, v);
  out += buf;
}

// "YYYY-MM-DD" optionally followed by "THH:MM:SS" (anything after that is
// ignored), as `now()` gives it.
bool parse_datetime(const std::string& s, std::tm& tm) {
  // `used` receives the offset where the date part ended, so the optional time part is read from
  // just after the separator character.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  if (std::sscanf(s.c_str(), "%d-%d-%d%n", &y, &mo, &d, &used) != 3) return false;
  // A 'T' or a space after the date starts the time part. Any other trailing text is ignored and
  // the time stays 00:00:00, so a date followed by "x" parses as midnight.
  if (static_cast<std::size_t>(used) < s.size() && (s[used] == 'T' || s[used] == ' ')) {
    if (std::sscanf(s.c_str() + used + 1, "%d:%d:%d", &h, &mi, &sec) != 3) return false;
  }
  // Each field is checked only against its own range, and the year is not limited.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 60)
    return false;
  tm = std::tm{};
  // struct tm counts years from 1900 and months from 0, hence the offsets here and the matching
  // +1900 and +1 in format_date.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = sec;
  return true;
}

std::string format_date(const Expr& e, const std::tm& tm, const std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // A '%' at the very end reads as '\0' and falls into the error branch, which then shows the
    // directive as an empty "%".
    const char d = i + 1 < format.size() ? format[++i] : '\0';
    switch (d) {
      case 'Y': append_num(out, tm.tm_year + 1900L, 4); break;
      case 'm': append_num(out, tm.tm_mon + 1L, 2); break;
      case 'd': append_num(out, tm.tm_mday, 2); break;
      case 'H': append_num(out, tm.tm_hour, 2); break;
      case 'M': append_num(out, tm.tm_min, 2); break;
      case 'S': append_num(out, tm.tm_sec, 2); break;
      case '%': out += '%'; break;
      default:
        fail(std::string("`date` does not know the format directive \"%") + (d ? std::string(1, d) : "") + "\"",
             e.line);
    }
  }
  return out;
}

// Counts code points by skipping UTF-8 continuation bytes (top bits 10). For example "né" is 3
// bytes but has length 2. The bytes are not validated.
std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// Dispatches on the builtin id the parser stored. `args` is already in parameter order from
// bind_builtin, so args[0] of `replace` is `from` even when the call gave it by name. A null slot
// value marks an omitted optional argument.
Val apply_filter(const Expr& e, Val input, Val* args, const BuiltinEnv&) {
  switch (static_cast<Builtin>(e.builtin)) {
    case Builtin::Default:
      // Only undefined and null fall back to the argument; false, 0 and "" are kept as they are.
      if (input.is_undefined() || input.get().is_null()) return std::move(args[0]);
      return input;
    case Builtin::Replace: {
      const std::string& s = need_string(e, input, "input");
      const std::string& from = need_string(e, args[0], "`from`");
      const std::string& to = need_string(e, args[1], "`to`");
      // An empty `from` would match at every position, so the input is returned unchanged.
      if (from.empty()) return input;
      std::string out;
      std::size_t at = 0;
      // Scans left to right without overlapping matches: "aaa" with from "aa" and to "b" gives
      // "ba".
      for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(s, at, hit - at);
        out += to;
      }
      out.append(s, at, std::string::npos);
      return Val::make(std::move(out));
    }
    case Builtin::Upper: {
      // Only ASCII letters change; every other byte, including those of multi-byte UTF-8
      // sequences, passes through unchanged.
      std::string s = need_string(e, input, "input");
      for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return Val::make(std::move(s));
    }
    case Builtin::Length: {
      const Value& v = need(e, input, "input");
      if (const std::string* s = v.if_string()) return Val::make(static_cast<Int>(utf8_length(*s)));
      if (const json::Array* a = v.if_array()) return Val::make(static_cast<Int>(a->size()));
      if (const json::Object* o = v.if_object()) return Val::make(static_cast<Int>(o->size()));
      fail(std::string("`length` needs a string, list or map, not ") + kind_name(v), e.line);
    }
    case Builtin::Date: {
      const Value& v = need(e, input, "input");
      std::tm tm{};
      if (v.is_int()) {
        // The round-trip cast rejects integers that do not fit in time_t. A failing localtime_r is
        // reported with the same message.
        const std::time_t t = static_cast<std::time_t>(v.as_int());
        if (static_cast<Int>(t) != v.as_int() || !localtime_r(&t, &tm)) fail("`date` got a time out of range", e.line);
      } else if (!v.is_string() || !parse_datetime(v.as_string(), tm)) {
        fail("`date` needs a date text such as now() gives, or seconds since 1970", e.line);
      }
      // A null slot means `format` was omitted, so the ISO-style date is the default.
      const std::string format = e.args[0].value ? need_string(e, args[0], "`format`") : std::string("%Y-%m-%d");
      return Val::make(format_date(e, tm, format));
    }
    case Builtin::Abs: {
      const Value& v = need(e, input, "input");
      if (v.is_int()) {
        const Int x = v.as_int();
        // Negating the most negative integer cannot be represented, and __builtin_sub_overflow
        // reports that case instead of wrapping.
        if (x < 0) {
          Int r;
          if (__builtin_sub_overflow(static_cast<Int>(0), x, &r)) fail("Integer overflow in `abs`", e.line);
          return Val::make(r);
        }
        return input;
      }
      if (v.is_double()) return Val::make(v.as_double() < 0 ? -v.as_double() : v.as_double());
      fail(std::string("`abs` needs a number, not ") + kind_name(v), e.line);
    }
    case Builtin::EscapeXml: {
      const Value& v = need(e, input, "input");
      std::string text;
      // A value that is not a string is printed first, so a number or a list is escaped as its
      // printed text.
      print(text, v);
      std::string out;
      out.reserve(text.size());
      for (char c : text) {
        switch (c) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += "&quot;"; break;
          case '\'': out += "&apos;"; break;
          default: out += c;
        }
      }
      return Val::make(std::move(out));
    }
    default: break;
  }
  fail("Unknown filter `" + e.name + "`", e.line);
}

Val call_function(const Expr& e, Val* args, const BuiltinEnv& env) {
  switch (static_cast<Builtin>(e.builtin)) {
    case Builtin::Now: {
      const std::tm tm = local_now(env);
      return Val::make(format_date(e, tm, "%Y-%m-%dT%H:%M:%S"));
    }
    case Builtin::Range: {
      // Both arguments must be integers; range(5) yields 0 through 4, and range(5, 2) yields 2, 3,
      // 4, because `end` comes first.
      const Int end = need_int(e, args[0], "`end`");
      const Int start = e.args[1].value ? need_int(e, args[1], "`start`") : 0;
      constexpr Int kMaxList = Int(1) << 24;
      Int span = 0;
      // When end <= start the list is simply empty. Otherwise the difference must not overflow and
      // must be at most 2^24 elements before the list is built.
      if (end > start && (__builtin_sub_overflow(end, start, &span) || span > kMaxList))
        fail("`range` too long for a list", e.line);
      json::Array list;
      for (Int i = start; i < end; ++i) list.emplace_back(i);
      return Val::make(std::move(list));
    }
    case Builtin::Throw: {
      Val& m = args[0];
      std::string text;
      // The message may have any type and is printed as text; `fail` does not return, so this case
      // never yields a value.
      print(text, defined(m, e.line));
      fail(std::move(text), e.line);
    }
    default: break;
  }
  fail("Unknown function `" + e.name + "`", e.line);
}

}  // namespace tessar::tmpl::detail
