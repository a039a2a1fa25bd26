// Errors of the template engine: a message with the template and line where
// it arose, plus the chain of includes and macro calls that led there.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessar::tmpl {

struct Location {
  std::string template_name;
  unsigned line = 0;
};

struct Error {
  std::string message;
  std::string template_name;   // template where the failure arose
  unsigned line = 0;           // 1-based; 0 when no line applies (a file load)
  std::vector<Location> trace; // callers, innermost first

  // One line naming the template, the line and the cause, then the callers:
  //   template "x.j2", line 3: Variable `foo` not found (included from "y.j2", line 9)
  std::string describe() const;
};

// The engine's name, for the caller's failure text.
inline constexpr const char* kEngineName = "tessar-template";

// The text the compiler's render glue puts in its render failure: the
// engine's name, ": ", then describe().
std::string failure_text(const Error& error);

// A value or an error.
template <class T>
class Result {
public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(data_); }
  const T& value() const { return std::get<0>(data_); }
  const Error& error() const { return std::get<1>(data_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

private:
  std::variant<T, Error> data_;
};

}  // namespace tessar::tmpl
