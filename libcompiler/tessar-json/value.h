// The JSON value tree shared by the codec model's dumps and the template
// engine: null, bool, 128-bit integer, double, text, array, and an object that
// keeps its members in insertion order with a hashed index for lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessar::json {

using Int = __int128;

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

// An object: members in insertion order. Lookup by key goes through a small
// open-addressing table built once the object has more than a few members, so
// descriptor-sized objects (dozens of keys) are found without a linear scan.
class Object {
public:
  Object() = default;
  Object(std::initializer_list<Member> members);
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  std::size_t size() const;
  bool empty() const;

  // The value under `key`, or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // As find, trying position `hint` first and updating it to where the key
  // was found: objects of one shape keep their keys at the same positions,
  // so a caller that looks the same key up in many of them rarely hashes.
  const Value* find(std::string_view key, std::uint32_t& hint) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Sets `key` to `value`: a new key goes to the end, an existing key keeps
  // its position and gets the new value. Returns the stored value.
  Value& set(std::string key, Value value);
  // The value under `key`, appending null first when it is missing.
  Value& operator[](std::string_view key);
  // Removes `key`; returns whether it was present. Later members keep order.
  bool erase(std::string_view key);

  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;

  bool operator==(const Object& other) const;

private:
  static constexpr std::size_t kLinearLimit = 8;
  std::ptrdiff_t index_of(std::string_view key) const;
  void rebuild_index();
  void index_insert(std::uint32_t position);
  void copy_slots(const Object& other);

  std::vector<Member> members_;
  // The hashed index, absent while members are few: element 0 holds the
  // number of slots n (a power of two), elements 1..n the slots, each 0 when
  // empty, else key hash << 32 | (member position + 1). One pointer keeps
  // Object, and so every Value, small.
  std::unique_ptr<std::uint64_t[]> slots_;
  std::size_t slot_count() const { return slots_ ? static_cast<std::size_t>(slots_[0]) : 0; }
};

enum class Kind : std::uint8_t { Null, Bool, Int, Double, String, Array, Object };

class Value {
public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int v) : data_(Int(v)) {}
  Value(long v) : data_(Int(v)) {}
  Value(long long v) : data_(Int(v)) {}
  Value(unsigned v) : data_(Int(v)) {}
  Value(unsigned long v) : data_(Int(v)) {}
  Value(unsigned long long v) : data_(Int(v)) {}
  Value(Int v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_double() const { return kind() == Kind::Double; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Unchecked accessors: the caller has tested the kind.
  bool as_bool() const { return *std::get_if<bool>(&data_); }
  Int as_int() const { return *std::get_if<Int>(&data_); }
  double as_double() const { return *std::get_if<double>(&data_); }
  const std::string& as_string() const { return *std::get_if<std::string>(&data_); }
  std::string& as_string() { return *std::get_if<std::string>(&data_); }
  const Array& as_array() const { return *std::get_if<Array>(&data_); }
  Array& as_array() { return *std::get_if<Array>(&data_); }
  const Object& as_object() const { return *std::get_if<Object>(&data_); }
  Object& as_object() { return *std::get_if<Object>(&data_); }

  // Checked accessors: nullptr when the value is of another kind.
  const bool* if_bool() const { return std::get_if<bool>(&data_); }
  const Int* if_int() const { return std::get_if<Int>(&data_); }
  const double* if_double() const { return std::get_if<double>(&data_); }
  const std::string* if_string() const { return std::get_if<std::string>(&data_); }
  const Array* if_array() const { return std::get_if<Array>(&data_); }
  Array* if_array() { return std::get_if<Array>(&data_); }
  const Object* if_object() const { return std::get_if<Object>(&data_); }
  Object* if_object() { return std::get_if<Object>(&data_); }

  // Member of an object, or nullptr when this is no object or lacks the key.
  const Value* find(std::string_view key) const {
    const Object* o = if_object();
    return o ? o->find(key) : nullptr;
  }

  bool operator==(const Value& other) const { return data_ == other.data_; }

private:
  std::variant<std::monostate, bool, Int, double, std::string, Array, Object> data_;
};

// Defined here, where Value is complete.
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline std::vector<Member>::const_iterator Object::begin() const { return members_.begin(); }
inline std::vector<Member>::const_iterator Object::end() const { return members_.end(); }

// Decimal text of a 128-bit integer, with a leading "-" when negative.
std::string int_to_string(Int v);
void append_int(std::string& out, Int v);
// Shortest text that reads back as the same double; "null" for NaN and
// infinities.
void append_double(std::string& out, double v);
// A string literal: quotes, with \" \\ \b \t \n \f \r escaped, other control
// characters as \u00xx, everything else (UTF-8 included) unchanged.
void append_string(std::string& out, std::string_view s);

// Pretty layout: two-space indentation, one element or member per line,
// `"key": value`, "[]" and "{}" for empty containers, no final line break.
std::string to_pretty(const Value& v);
void write_pretty(std::string& out, const Value& v);
// Compact layout: no white space at all.
std::string to_compact(const Value& v);
void write_compact(std::string& out, const Value& v);

}  // namespace tessar::json
