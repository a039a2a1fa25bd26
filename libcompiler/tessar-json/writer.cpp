// Text forms of a value: pretty and compact.
#include <charconv>
#include <cmath>

#include "tessar-json/value.h"

namespace tessar::json {

// Writes the decimal text of v, with digits produced from the right into a stack buffer; 48 chars
// hold the 39 digits of a 128-bit magnitude plus the sign.
void append_int(std::string& out, Int v) {
  // Work on the magnitude as unsigned so the most negative value is exact.
  unsigned __int128 mag = v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                                : static_cast<unsigned __int128>(v);
  char buf[48];
  char* end = buf + sizeof buf;
  char* p = end;
  // Peel off 19 digits at a time so the inner loop runs on 64-bit numbers.
  constexpr std::uint64_t kChunk = 10000000000000000000ull;   // 10^19
  // Each pass takes the low 19 digits as a 64-bit number. Example: 10^38 takes two passes of
  // nineteen zeros each and leaves mag at 1.
  while (mag >= kChunk) {
    std::uint64_t low = static_cast<std::uint64_t>(mag % kChunk);
    mag /= kChunk;
    // Exactly 19 digits are written, leading zeros included, because any chunk below the top one
    // is a full group: 10^19 gives low 0, which must still emit 19 zeros.
    for (int i = 0; i < 19; ++i) {
      *--p = static_cast<char>('0' + low % 10);
      low /= 10;
    }
  }
  std::uint64_t rest = static_cast<std::uint64_t>(mag);
  // The do-while writes at least one digit, so zero prints as 0, and the top chunk gets no leading
  // zeros.
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (v < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string int_to_string(Int v) {
  std::string s;
  append_int(s, v);
  return s;
}

// Non-finite doubles become null because JSON has no NaN or infinity. std::to_chars without a
// format gives the shortest text that reads back to the same double, so 1.0 gives 1 and 1e300
// gives 1e+300.
void append_double(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;   // start of the pending unescaped run
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes from 0x20 up, except quote and backslash, stay in the pending run, including 0x7F and
    // every byte of multi-byte UTF-8. The run is copied in one append when an escape or the end is
    // reached.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

namespace {

void write_scalar(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += v.as_bool() ? "true" : "false"; break;
    case Kind::Int: append_int(out, v.as_int()); break;
    case Kind::Double: append_double(out, v.as_double()); break;
    case Kind::String: append_string(out, v.as_string()); break;
    // Arrays and objects write nothing here, because pretty and compact handle them before calling
    // this.
    default: break;
  }
}

// The indent is two spaces per depth level.
void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Empty containers stay on one line as [] or {}. Otherwise each member goes on its own line at
// depth+1, the comma comes before the line break, and the closer returns to depth.
void pretty(std::string& out, const Value& v, int depth) {
  if (const Array* a = v.if_array()) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const Value& e : *a) {
      if (!first) out += ',';
      first = false;
      newline(out, depth + 1);
      pretty(out, e, depth + 1);
    }
    newline(out, depth);
    out += ']';
  } else if (const Object* o = v.if_object()) {
    if (o->empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const Member& m : *o) {
      if (!first) out += ',';
      first = false;
      newline(out, depth + 1);
      append_string(out, m.first);
      out += ": ";
      pretty(out, m.second, depth + 1);
    }
    newline(out, depth);
    out += '}';
  } else {
    write_scalar(out, v);
  }
}

// This is the same walk as pretty, with no whitespace at all and a bare colon after each key.
void compact(std::string& out, const Value& v) {
  if (const Array* a = v.if_array()) {
    out += '[';
    bool first = true;
    for (const Value& e : *a) {
      if (!first) out += ',';
      first = false;
      compact(out, e);
    }
    out += ']';
  } else if (const Object* o = v.if_object()) {
    out += '{';
    bool first = true;
    for (const Member& m : *o) {
      if (!first) out += ',';
      first = false;
      append_string(out, m.first);
      out += ':';
      compact(out, m.second);
    }
    out += '}';
  } else {
    write_scalar(out, v);
  }
}

}  // namespace

// The top-level value starts at depth 0, so its closing bracket has no indent.
void write_pretty(std::string& out, const Value& v) { pretty(out, v, 0); }
void write_compact(std::string& out, const Value& v) { compact(out, v); }

std::string to_pretty(const Value& v) {
  std::string s;
  write_pretty(s, v);
  return s;
}

std::string to_compact(const Value& v) {
  std::string s;
  write_compact(s, v);
  return s;
}

}  // namespace tessar::json
