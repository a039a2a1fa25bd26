#pragma once
// Attribute flags of descriptors and members, with their C macro names and
// C bit values (all from attr.def), and the ordered flag set that holds them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tessar-log/debug.h"

namespace tessar::meta {

// The four flag enumerations, generated from attr.def in its order.
enum class CodecTypeAttr : std::uint8_t {
#define CODEC_TYPE_ATTR(flag, macro, value) flag,
#include "tessar/meta/attr.def"
};

enum class CodecMemberAttr : std::uint8_t {
#define CODEC_MEMBER_ATTR(flag, macro, value) flag,
#include "tessar/meta/attr.def"
};

enum class CodecTagAttr : std::uint8_t {
#define CODEC_TAG_ATTR(flag, macro, value) flag,
#include "tessar/meta/attr.def"
};

enum class CodecCheckAttr : std::uint8_t {
#define CODEC_CHECK_ATTR(flag) flag,
#include "tessar/meta/attr.def"
};

// C macro name, C bit value and enumerator name of each flag.
const char* c_name(CodecTypeAttr f);
const char* c_name(CodecMemberAttr f);
const char* c_name(CodecTagAttr f);
std::uint16_t c_value(CodecTypeAttr f);
std::uint16_t c_value(CodecMemberAttr f);
std::uint16_t c_value(CodecTagAttr f);
const char* flag_name(CodecTypeAttr f);
const char* flag_name(CodecMemberAttr f);
const char* flag_name(CodecTagAttr f);
const char* flag_name(CodecCheckAttr f);

// Ordered set of flags in insertion order. Membership is by the flag itself:
// flags that share the C value 0 are still different members.
template <class F>
struct CodecAttrs {
    std::vector<F> flags;

    bool contains(F f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }
    // OR of the C values of all flags.
    std::uint16_t value() const {
        std::uint16_t v = 0;
        for (F f : flags) v = static_cast<std::uint16_t>(v | c_value(f));
        return v;
    }
    bool operator==(const CodecAttrs&) const = default;
};

namespace detail {
void log_duplicate_attr(const char* cname);
}

// Appends `flag` unless the set holds it already; a duplicate is logged at
// Warn and otherwise ignored.
template <class F>
void attrs_add(CodecAttrs<F>& set, F flag) {
    if (set.contains(flag)) {
        detail::log_duplicate_attr(c_name(flag));
        return;
    }
    set.flags.push_back(flag);
}

template <class F>
bool attrs_contains(const CodecAttrs<F>& set, F flag) {
    return set.contains(flag);
}

// "CodecAttrs([Ext, HasTag])"
template <class F>
void debug_fmt(tessar_log::DebugWriter& w, const CodecAttrs<F>& set) {
    w.begin_tuple("CodecAttrs");
    w.element();
    w.begin_list();
    for (F f : set.flags) {
        w.item();
        w.raw(flag_name(f));
    }
    w.end_list();
    w.end_tuple();
}

template <class F>
std::string debug_text(const CodecAttrs<F>& set) {
    return tessar_log::debug_text(set);
}

}  // namespace tessar::meta
