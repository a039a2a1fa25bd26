/*
 * Builds the one-line record form Name { field: value, ... } by appending to a single string, and
 * renders a bool, an optional as Some(x) or None, and a vector as [a, b]; values are pasted in
 * exactly as given, with no quoting.
 */
#pragma once
// Small helpers for the one-line record form of debug texts:
// Name { field: value, field: value }.

#include <optional>
#include <string>
#include <vector>

namespace tessar::node {

class DebugRecord {
public:
    explicit DebugRecord(std::string name) : s_(std::move(name)) {}
    DebugRecord& field(const char* name, const std::string& value) {
        // The first field opens the brace and each later field adds a comma, so fields appear in
        // the order they are added.
        s_ += first_ ? " { " : ", ";
        first_ = false;
        s_ += name;
        s_ += ": ";
        s_ += value;
        return *this;
    }
    // If no field was added, the brace was never opened, so none is closed: DebugRecord("X").str()
    // is just "X".
    std::string str() const { return first_ ? s_ : s_ + " }"; }

private:
    std::string s_;
    bool first_ = true;
};

inline std::string debug_bool(bool b) { return b ? "true" : "false"; }

template <class T, class F>
std::string debug_opt(const std::optional<T>& v, F f) {
    return v ? "Some(" + f(*v) + ")" : std::string("None");
}

template <class T, class F>
std::string debug_list(const std::vector<T>& v, F f) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        s += f(v[i]);
    }
    return s + "]";
}

}  // namespace tessar::node
