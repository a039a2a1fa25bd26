// What changed between the old and the new descriptor of one type name: the
// findings of the version comparison, with their fixed level, rule code and
// report texts (diff_rules.def), and the rules that detect them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessar/meta/desc.h"

namespace tessar_cli::diff {

using tessar::meta::CodecDesc;
using tessar::meta::CodecNamedValue;
using tessar_log::i128;

enum class DiffLevel : std::uint8_t { Info, Warning, Error };

// "info", "warning", "error".
std::string_view level_name(DiffLevel level);

// The payloads a finding kind carries besides its member and value.
struct NoPayload {
    bool operator==(const NoPayload&) const = default;
};
// An absent bound is 0.
struct Bounds {
    i128 old_bound = 0;
    i128 new_bound = 0;
    bool operator==(const Bounds&) const = default;
};
struct ValueLists {
    std::vector<i128> old_values;
    std::vector<i128> new_values;
    bool operator==(const ValueLists&) const = default;
};
struct NameLists {
    std::vector<std::string> old_names;
    std::vector<std::string> new_names;
    bool operator==(const NameLists&) const = default;
};
struct TypeNames {
    std::string old_type;
    std::string new_type;
    bool operator==(const TypeNames&) const = default;
};
// 0-based member positions.
struct Positions {
    std::size_t old_position = 0;
    std::size_t new_position = 0;
    bool operator==(const Positions&) const = default;
};
struct Count {
    std::size_t count = 0;
    bool operator==(const Count&) const = default;
};
struct Flag {
    bool flag = false;
    bool operator==(const Flag&) const = default;
};
using DiffPayload = std::variant<NoPayload, Bounds, ValueLists, NameLists, TypeNames, Positions, Count, Flag>;

enum class DiffKind : std::uint8_t {
#define TESSAR_DIFF_KIND(kind, level, payload, code, detail, hint) kind,
#include "xcompiler/diff_rules.def"
#undef TESSAR_DIFF_KIND
};

inline constexpr std::size_t kDiffKindCount = 0
#define TESSAR_DIFF_KIND(kind, level, payload, code, detail, hint) +1
#include "xcompiler/diff_rules.def"
#undef TESSAR_DIFF_KIND
    ;

// One row of diff_rules.def.
struct DiffRule {
    const char* kind_name;
    DiffLevel level;
    std::size_t payload_index;  // index of the payload's type in DiffPayload
    std::string_view code;
    std::string_view detail;
    std::string_view hint;
};
const DiffRule& rule_of(DiffKind kind);

// One difference between the two versions of a type.
struct DiffFinding {
    std::optional<i128> value;  // the named number or bit the finding concerns
    DiffKind kind = DiffKind::TypeAdded;
    DiffPayload payload;
    // The member, the named value's name, or for TypeAdded, TypeRemoved and
    // AsnTypeChanged the type's own name.
    std::optional<std::string> member;

    DiffLevel level() const { return rule_of(kind).level; }

    bool operator==(const DiffFinding&) const = default;
};

// The kind's detail text with the finding's values filled in: numbers in
// decimal, lists in square brackets with ", " between items and each name in
// double quotes.
std::string detail_text(const DiffFinding& finding);

// Appends the findings of the pair, in the order the rules detect them.
void compare_types(const CodecDesc& old_desc, const CodecDesc& new_desc, std::vector<DiffFinding>& findings);

}  // namespace tessar_cli::diff
