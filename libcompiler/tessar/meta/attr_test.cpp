/*
 * Tests how the flag set handles duplicates and zero-valued flags, its C value, and its debug and
 * JSON forms, and checks every flag's C name and value against the macros of the runtime's C
 * headers.
 */
#include <gtest/gtest.h>

#include "asn_codec_types.h"
#include "asn_tlv_dec.h"
#include "tessar/meta/attr.h"
#include "tessar/meta/json.h"
#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using testing_support::log_lines;

TEST(CodecAttrs, DuplicateAddWarnsAndKeepsOne) {
    CodecAttrs<CodecTypeAttr> a;
    attrs_add(a, CodecTypeAttr::Ext);
    // Only the second add is captured; it must warn once and leave a single flag in the set.
    auto lines = log_lines([&] { attrs_add(a, CodecTypeAttr::Ext); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[WARN] Attribute ASN1C_ATTR_EXT already exists. (attr.cpp:233)");
    EXPECT_EQ(a.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::Ext});

    CodecAttrs<CodecMemberAttr> m;
    attrs_add(m, CodecMemberAttr::GroupExt);
    lines = log_lines([&] { attrs_add(m, CodecMemberAttr::GroupExt); });
    ASSERT_EQ(lines.size(), 1u);
    // The warning names the C macro, not the enumerator.
    EXPECT_EQ(lines[0], "[WARN] Attribute __GRPEXT__ already exists. (attr.cpp:233)");
}

// Both flags have the C value 0, yet the set keeps them as two members; the JSON lists each with 1
// beside the OR'd VALUE.
TEST(CodecAttrs, ZeroValuedFlagsAreDistinct) {
    CodecAttrs<CodecTypeAttr> a;
    attrs_add(a, CodecTypeAttr::HasExtensionSubtypeConstraint);
    EXPECT_FALSE(attrs_contains(a, CodecTypeAttr::ScalableList));
    auto lines = log_lines([&] { attrs_add(a, CodecTypeAttr::ScalableList); });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(attrs_contains(a, CodecTypeAttr::ScalableList));
    EXPECT_TRUE(attrs_contains(a, CodecTypeAttr::HasExtensionSubtypeConstraint));
    EXPECT_FALSE(attrs_contains(a, CodecTypeAttr::FatT));
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(json::to_compact(to_json(a)),
              R"({"__HAS_EXT_SUBTYPE_CSTR__":1,"__SCALABLE_LIST__":1,"VALUE":0})");
}

TEST(CodecAttrs, AttributeWordAndOrder) {
    CodecAttrs<CodecTypeAttr> a;
    attrs_add(a, CodecTypeAttr::HasTag);
    attrs_add(a, CodecTypeAttr::Ext);
    attrs_add(a, CodecTypeAttr::ConstrExt);
    // 0x8401 is the OR of the three flags' C values, and the debug text keeps insertion order.
    EXPECT_EQ(a.value(), 0x8401);
    EXPECT_EQ(debug_text(a), "CodecAttrs([HasTag, Ext, ConstrExt])");

    CodecAttrs<CodecMemberAttr> g;
    attrs_add(g, CodecMemberAttr::GroupExt);
    EXPECT_EQ(g.value(), 0);
    // An empty set serialises to just its VALUE of 0.
    EXPECT_EQ(json::to_compact(to_json(CodecAttrs<CodecMemberAttr>{})), R"({"VALUE":0})");
}

// The flags' C names and values are a contract with liborvane: each row
// names the header's macro, so a value changed on either side alone fails.
TEST(CodecAttrs, FlagTablesAreLiborvanes) {
    struct T {
        CodecTypeAttr f;
        const char* cname;
        std::uint16_t v;
    };
// #macro yields the macro's name, and the bare macro yields its value from the included headers.
#define ROW(flag, macro) {flag, #macro, macro}
    using TA = CodecTypeAttr;
    const T types[] = {ROW(TA::Ext, ASN1C_ATTR_EXT),
                       ROW(TA::HasPdu, ASN1C_ATTR_HAS_PDU),
                       ROW(TA::CanOverLimit, ASN_MEM_CAN_OVER_LIMIT),
                       ROW(TA::ConstrFull, ASN1C_ATTR_CONSTR_FULL),
                       ROW(TA::ConstrExt, ASN1C_ATTR_CONSTR_EXT),
                       ROW(TA::HasImport, ASN1C_ATTR_HAS_IMPORT),
                       ROW(TA::HasTag, ASN1C_ATTR_HAS_TAG),
                       ROW(TA::ScalableList, __SCALABLE_LIST__),
                       ROW(TA::HasExtensionSubtypeConstraint, __HAS_EXT_SUBTYPE_CSTR__),
                       ROW(TA::FatT, __FAT_T__)};
    for (const auto& t : types) {
        // SCOPED_TRACE labels each failure with the row's macro name.
        SCOPED_TRACE(t.cname);
        EXPECT_STREQ(c_name(t.f), t.cname);
        EXPECT_EQ(c_value(t.f), t.v);
    }
    struct M {
        CodecMemberAttr f;
        const char* cname;
        std::uint16_t v;
    };
    using MA = CodecMemberAttr;
    const M members[] = {ROW(MA::BitOpt, ASN_MEM_BIT_OPT),     ROW(MA::CntOpt, ASN_MEM_CNT_OPT),
                         ROW(MA::Optional, ASN_MEM_OPTIONAL),  ROW(MA::Ext, ASN_MEM_EXT),
                         ROW(MA::OmmitOpt, ASN_MEM_OMMIT_OPT), ROW(MA::DeadOpt, ASN_MEM_DEAD_OPT),
                         ROW(MA::NoUsing, ASN_MEM_NO_USING),   ROW(MA::GroupExt, __GRPEXT__)};
#undef ROW
    for (const auto& m : members) {
        SCOPED_TRACE(m.cname);
        EXPECT_STREQ(c_name(m.f), m.cname);
        EXPECT_EQ(c_value(m.f), m.v);
    }
    // The tag flags are the TLV member's tagAttrs bits under the model's names.
    EXPECT_STREQ(c_name(CodecTagAttr::UseL4List), "ASN_TAG_USE_L4LIST");
    // The model's name and the TLV header's bit are spelled differently, so the name is checked as
    // a string and the value against ASN_TLV_LEN_HANDED.
    EXPECT_EQ(c_value(CodecTagAttr::UseL4List), ASN_TLV_LEN_HANDED);
    EXPECT_STREQ(c_name(CodecTagAttr::TagLe), "ASN_TAG_LE");
    EXPECT_EQ(c_value(CodecTagAttr::TagLe), ASN_TLV_TAG_LE);
    // Check flags have only an enumerator name.
    EXPECT_STREQ(flag_name(CodecCheckAttr::IntRangeCheck), "IntRangeCheck");
    EXPECT_STREQ(flag_name(CodecMemberAttr::GroupExt), "GroupExt");
}

}  // namespace
}  // namespace tessar::meta
