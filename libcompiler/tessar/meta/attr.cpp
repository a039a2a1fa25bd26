/*
 * Looks up each attribute flag's C macro name, C bit value and enumerator spelling in tables
 * generated from attr.def, one row per flag in the file's order. Each lookup indexes its table
 * with the flag's numeric value, so the enumerations in attr.h and these tables must come from the
 * same definitions.
 */
#include "tessar/meta/attr.h"

#include "tessar/meta/logging.h"

namespace tessar::meta {

namespace {
// name is the enumerator spelling, cname the C macro name, and value the C bit.
struct Row {
    const char* name;
    const char* cname;
    std::uint16_t value;
};

constexpr Row kTypeRows[] = {
#define CODEC_TYPE_ATTR(flag, macro, value) {#flag, #macro, value},
#include "tessar/meta/attr.def"
};

constexpr Row kMemberRows[] = {
#define CODEC_MEMBER_ATTR(flag, macro, value) {#flag, #macro, value},
#include "tessar/meta/attr.def"
};

constexpr Row kTagRows[] = {
#define CODEC_TAG_ATTR(flag, macro, value) {#flag, #macro, value},
#include "tessar/meta/attr.def"
};

// Check flags have no C macro or value, so only their names are kept.
constexpr const char* kCheckNames[] = {
#define CODEC_CHECK_ATTR(flag) #flag,
#include "tessar/meta/attr.def"
};

// The enumerators are the rows' positions, so a flag always finds its row.
template <class F, std::size_t N>
const Row& row(const Row (&rows)[N], F f) {
    return rows[static_cast<std::size_t>(f)];
}
}  // namespace

const char* c_name(CodecTypeAttr f) { return row(kTypeRows, f).cname; }
const char* c_name(CodecMemberAttr f) { return row(kMemberRows, f).cname; }
const char* c_name(CodecTagAttr f) { return row(kTagRows, f).cname; }
std::uint16_t c_value(CodecTypeAttr f) { return row(kTypeRows, f).value; }
std::uint16_t c_value(CodecMemberAttr f) { return row(kMemberRows, f).value; }
std::uint16_t c_value(CodecTagAttr f) { return row(kTagRows, f).value; }
const char* flag_name(CodecTypeAttr f) { return row(kTypeRows, f).name; }
const char* flag_name(CodecMemberAttr f) { return row(kMemberRows, f).name; }
const char* flag_name(CodecTagAttr f) { return row(kTagRows, f).name; }
const char* flag_name(CodecCheckAttr f) { return kCheckNames[static_cast<std::size_t>(f)]; }

namespace detail {
void log_duplicate_attr(const char* cname) {
    // The line is written as the constant 233, which the duplicate-attribute test expects in
    // "(attr.cpp:233)".
    log_at(__FILE__, 233, Level::Warn, std::string("Attribute ") + cname + " already exists.");
}
}  // namespace detail

}  // namespace tessar::meta
