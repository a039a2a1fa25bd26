/*
 * A ParsedValue holds either a reference by name or boxed ValueData. ValueData is one of four
 * forms: bytes with a bit length, an integer, a real, or a list of member values. Each member
 * holds a ParsedValue, so values nest to any depth. The accessors return null for any alternative
 * the variant does not hold.
 */
#pragma once
// The parsed form of a value text: a value name, or a value written out.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar/syntax/box.h"

namespace tessar::syntax {

// Declared early because ParsedValue holds ValueData, which holds MemberValue, which holds
// ParsedValue again.
struct ValueData;

// A value text read for its type: a value name, or a value written out.
struct ParsedValue {
    struct Reference {
        std::string name;
        bool operator==(const Reference&) const = default;
    };
    // ValueData is still incomplete at this point, so it is held through Box rather than directly
    // in the variant.
    std::variant<Reference, Box<ValueData>> v;

    static ParsedValue reference(std::string name) { return ParsedValue{Reference{std::move(name)}}; }
    static ParsedValue direct(ValueData d);

    const Reference* ref() const { return std::get_if<Reference>(&v); }
    const ValueData* data() const;
};

struct MemberValue {
    // Absent when the member was written without a name; equality compares it along with the
    // value.
    std::optional<std::string> name;
    ParsedValue value;
};

struct ValueData {
    struct Bytes {
        std::vector<std::uint8_t> data;
        // Kept next to the bytes and compared with them.
        std::size_t bitlen = 0;
    };
    using Int = tessar_log::i128;
    struct Real {
        double value = 0;
    };
    using Members = std::vector<MemberValue>;

    // A default-made ValueData holds the first alternative, empty Bytes with bitlen 0.
    std::variant<Bytes, Int, Real, Members> v;

    const Bytes* bytes() const { return std::get_if<Bytes>(&v); }
    const Int* integer() const { return std::get_if<Int>(&v); }
    const Real* real() const { return std::get_if<Real>(&v); }
    const Members* members() const { return std::get_if<Members>(&v); }
};

bool operator==(const ParsedValue& a, const ParsedValue& b);
bool operator==(const MemberValue& a, const MemberValue& b);
bool operator==(const ValueData& a, const ValueData& b);
void debug_fmt(tessar_log::DebugWriter& w, const ParsedValue& v);
void debug_fmt(tessar_log::DebugWriter& w, const MemberValue& v);
void debug_fmt(tessar_log::DebugWriter& w, const ValueData& v);

}  // namespace tessar::syntax
