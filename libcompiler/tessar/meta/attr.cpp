#include "tessar/meta/attr.h"

#include "tessar/meta/logging.h"

namespace tessar::meta {

namespace {
struct Row {
    const char* name;
    const char* cname;
    std::uint16_t value;
};

constexpr Row kTypeRows[] = {
    {"Ext", "ASN1C_ATTR_EXT", 0x1},
    {"HasPdu", "ASN1C_ATTR_HAS_PDU", 0x8},
    {"CanOverLimit", "ASN_MEM_CAN_OVER_LIMIT", 0x10},
    {"ConstrFull", "ASN1C_ATTR_CONSTR_FULL", 0x200},
    {"ConstrExt", "ASN1C_ATTR_CONSTR_EXT", 0x400},
    {"HasImport", "ASN1C_ATTR_HAS_IMPORT", 0x4000},
    {"HasTag", "ASN1C_ATTR_HAS_TAG", 0x8000},
    {"ScalableList", "__SCALABLE_LIST__", 0},
    {"HasExtensionSubtypeConstraint", "__HAS_EXT_SUBTYPE_CSTR__", 0},
    {"FatT", "__FAT_T__", 0},
};

constexpr Row kMemberRows[] = {
    {"BitOpt", "ASN_MEM_BIT_OPT", 0x1},
    {"CntOpt", "ASN_MEM_CNT_OPT", 0x2},
    {"Optional", "ASN_MEM_OPTIONAL", 0x4},
    {"Ext", "ASN_MEM_EXT", 0x20},
    {"OmmitOpt", "ASN_MEM_OMMIT_OPT", 0x100},
    {"DeadOpt", "ASN_MEM_DEAD_OPT", 0x200},
    {"NoUsing", "ASN_MEM_NO_USING", 0x400},
    {"GroupExt", "__GRPEXT__", 0},
};

constexpr Row kTagRows[] = {
    {"UseL4List", "ASN_TAG_USE_L4LIST", 0x1},
    {"TagLe", "ASN_TAG_LE", 0x2},
};

constexpr const char* kCheckNames[] = {"NoUsing", "BitStrUnusedBitClear", "UintRangeCheck", "IntRangeCheck"};

template <class F, std::size_t N>
const Row& row(const Row (&rows)[N], F f) {
    return rows[static_cast<std::size_t>(f) < N ? static_cast<std::size_t>(f) : 0];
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
const char* flag_name(CodecCheckAttr f) {
    auto i = static_cast<std::size_t>(f);
    return i < 4 ? kCheckNames[i] : kCheckNames[0];
}

namespace detail {
void log_duplicate_attr(const char* cname) {
    log_at(__FILE__, 233, Level::Warn, std::string("Attribute ") + cname + " already exists.");
}
}  // namespace detail

}  // namespace tessar::meta
