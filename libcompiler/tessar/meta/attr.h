#pragma once
// Attribute flags of descriptors and members, with their C macro names and
// C bit values, and the ordered flag set that holds them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tessar-log/debug.h"

namespace tessar::meta {

enum class CodecTypeAttr : std::uint8_t {
    Ext = 0,
    HasPdu = 1,
    CanOverLimit = 2,
    ConstrFull = 3,
    ConstrExt = 4,
    HasImport = 5,
    HasTag = 6,
    ScalableList = 7,
    HasExtensionSubtypeConstraint = 8,
    FatT = 9,
};

enum class CodecMemberAttr : std::uint8_t {
    BitOpt = 0,
    CntOpt = 1,
    Optional = 2,
    Ext = 3,
    OmmitOpt = 4,
    DeadOpt = 5,
    NoUsing = 6,
    GroupExt = 7,
};

enum class CodecTagAttr : std::uint8_t {
    UseL4List = 0,
    TagLe = 1,
};

enum class CodecCheckAttr : std::uint8_t {
    NoUsing = 0,
    BitStrUnusedBitClear = 1,
    UintRangeCheck = 2,
    IntRangeCheck = 3,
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
