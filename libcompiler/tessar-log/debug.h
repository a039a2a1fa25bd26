// The one writer of debug text, in a one-line and a multi-line form.
//
// One-line:   Name { a: 1, b: "x" }   Name(1, "x")   [1, 2]
// Multi-line: each field, element or item on a line of its own, indented by
//             four blanks per level and followed by ",":
//     Name {
//         a: 1,
//     }
// Texts are written in double quotes with backslash escapes; a record without
// fields and a tuple without elements are their name alone.
//
// A type takes part by providing, findable by argument-dependent lookup,
//     void debug_fmt(tessar_log::DebugWriter& w, const T& value);
// which describes the value with the calls below; it never formats by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tessar-log/int128.h"

namespace tessar_log {

class DebugWriter {
public:
    explicit DebugWriter(std::string& out, bool pretty = false) : out_(out), pretty_(pretty) {}

    bool pretty() const { return pretty_; }
    std::string& out() { return out_; }

    // Leaf values.
    void raw(std::string_view text) { out_.append(text); }
    void quoted(std::string_view text);
    // Any integer type, 128-bit ones included, in decimal.
    template <class T>
    void number(T v) {
        static_assert(std::is_integral_v<T> || std::is_same_v<T, i128> || std::is_same_v<T, u128>);
        if constexpr (std::is_same_v<T, bool>) {
            boolean(v);
        } else if constexpr (std::is_same_v<T, i128> || std::is_signed_v<T>) {
            append_decimal(out_, static_cast<i128>(v));
        } else {
            append_decimal(out_, static_cast<u128>(v));
        }
    }
    void boolean(bool v) { out_.append(v ? "true" : "false"); }

    // Record: Name { field: value, ... }
    void begin_record(std::string_view name);
    void field(std::string_view name);  // writes the separator and "name: "
    void end_record();

    // Tuple: Name(value, ...)
    void begin_tuple(std::string_view name);
    void element();
    void end_tuple();

    // List: [value, ...]
    void begin_list();
    void item();
    void end_list();

    // Any value with a debug form.
    template <class T>
    void value(const T& v);

    // Shorthands.
    template <class T>
    void field(std::string_view name, const T& v) {
        field(name);
        value(v);
    }
    template <class T>
    void element(const T& v) {
        element();
        value(v);
    }
    template <class T>
    void item(const T& v) {
        item();
        value(v);
    }

private:
    enum class Kind : std::uint8_t { Record, Tuple, List };
    struct Frame {
        Kind kind;
        bool any;
    };
    void open(Kind kind);
    void next();
    void close(std::string_view one_line_end, std::string_view closer);
    void newline();

    std::string& out_;
    bool pretty_;
    std::vector<Frame> frames_;
};

// Appends `text` with the debug escapes, without the surrounding quotes.
void append_escaped(std::string& out, std::string_view text);

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

template <class T>
void DebugWriter::value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        boolean(v);
    } else if constexpr (std::is_integral_v<T> || std::is_same_v<T, i128> ||
                         std::is_same_v<T, u128>) {
        number(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        quoted(std::string_view(v));
    } else if constexpr (detail::is_optional<T>::value) {
        if (v) {
            begin_tuple("Some");
            element(*v);
            end_tuple();
        } else {
            raw("None");
        }
    } else if constexpr (detail::is_vector<T>::value) {
        begin_list();
        for (const auto& x : v) {
            item(x);
        }
        end_list();
    } else {
        debug_fmt(*this, v);
    }
}

// The one-line and the multi-line debug text of a value.
template <class T>
std::string debug_text(const T& v) {
    std::string s;
    DebugWriter w(s, false);
    w.value(v);
    return s;
}

template <class T>
std::string debug_pretty(const T& v) {
    std::string s;
    DebugWriter w(s, true);
    w.value(v);
    return s;
}

}  // namespace tessar_log
