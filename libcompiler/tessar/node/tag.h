#pragma once
// The tag of a type as written in brackets before it, each part optional.

#include <cstdint>
#include <optional>
#include <string>

#include "tessar-log/int128.h"

namespace tessar::node {

using tessar_log::i128;

enum class TagClass : std::uint8_t { Universal = 0, Application = 1, ContextSpecific = 2, Private = 3 };
enum class TagMode : std::uint8_t { Explicit = 0, Implicit = 1 };

const char* tag_class_name(TagClass c);
const char* tag_mode_name(TagMode m);

struct LocalTag {
    std::optional<TagClass> tag_class;
    std::optional<i128> tag_number;
    std::optional<TagMode> tag_mode;

    // All three parts absent: a type without a written tag.
    static LocalTag none() { return {}; }

    // "tag_class:ContextSpecific, tag_number:3, tag_mode:Implicit"
    std::string display() const;

    bool operator==(const LocalTag&) const = default;
};

}  // namespace tessar::node
