#include <gtest/gtest.h>

#include "tessar/meta/attr.h"
#include "tessar/meta/json.h"
#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using testing_support::log_lines;

TEST(CodecAttrs, DuplicateAddWarnsAndKeepsOne) {
    CodecAttrs<CodecTypeAttr> a;
    attrs_add(a, CodecTypeAttr::Ext);
    auto lines = log_lines([&] { attrs_add(a, CodecTypeAttr::Ext); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[WARN] Attribute ASN1C_ATTR_EXT already exists. (attr.cpp:233)");
    EXPECT_EQ(a.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::Ext});

    CodecAttrs<CodecMemberAttr> m;
    attrs_add(m, CodecMemberAttr::GroupExt);
    lines = log_lines([&] { attrs_add(m, CodecMemberAttr::GroupExt); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[WARN] Attribute __GRPEXT__ already exists. (attr.cpp:233)");
}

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
    EXPECT_EQ(a.value(), 0x8401);
    EXPECT_EQ(debug_text(a), "CodecAttrs([HasTag, Ext, ConstrExt])");

    CodecAttrs<CodecMemberAttr> g;
    attrs_add(g, CodecMemberAttr::GroupExt);
    EXPECT_EQ(g.value(), 0);
    EXPECT_EQ(json::to_compact(to_json(CodecAttrs<CodecMemberAttr>{})), R"({"VALUE":0})");
}

TEST(CodecAttrs, FlagTables) {
    struct T {
        CodecTypeAttr f;
        const char* cname;
        std::uint16_t v;
    };
    const T types[] = {{CodecTypeAttr::Ext, "ASN1C_ATTR_EXT", 0x1},
                       {CodecTypeAttr::HasPdu, "ASN1C_ATTR_HAS_PDU", 0x8},
                       {CodecTypeAttr::CanOverLimit, "ASN_MEM_CAN_OVER_LIMIT", 0x10},
                       {CodecTypeAttr::ConstrFull, "ASN1C_ATTR_CONSTR_FULL", 0x200},
                       {CodecTypeAttr::ConstrExt, "ASN1C_ATTR_CONSTR_EXT", 0x400},
                       {CodecTypeAttr::HasImport, "ASN1C_ATTR_HAS_IMPORT", 0x4000},
                       {CodecTypeAttr::HasTag, "ASN1C_ATTR_HAS_TAG", 0x8000},
                       {CodecTypeAttr::ScalableList, "__SCALABLE_LIST__", 0},
                       {CodecTypeAttr::HasExtensionSubtypeConstraint, "__HAS_EXT_SUBTYPE_CSTR__", 0},
                       {CodecTypeAttr::FatT, "__FAT_T__", 0}};
    for (const auto& t : types) {
        EXPECT_STREQ(c_name(t.f), t.cname);
        EXPECT_EQ(c_value(t.f), t.v) << t.cname;
    }
    struct M {
        CodecMemberAttr f;
        const char* cname;
        std::uint16_t v;
    };
    const M members[] = {{CodecMemberAttr::BitOpt, "ASN_MEM_BIT_OPT", 0x1},
                         {CodecMemberAttr::CntOpt, "ASN_MEM_CNT_OPT", 0x2},
                         {CodecMemberAttr::Optional, "ASN_MEM_OPTIONAL", 0x4},
                         {CodecMemberAttr::Ext, "ASN_MEM_EXT", 0x20},
                         {CodecMemberAttr::OmmitOpt, "ASN_MEM_OMMIT_OPT", 0x100},
                         {CodecMemberAttr::DeadOpt, "ASN_MEM_DEAD_OPT", 0x200},
                         {CodecMemberAttr::NoUsing, "ASN_MEM_NO_USING", 0x400},
                         {CodecMemberAttr::GroupExt, "__GRPEXT__", 0}};
    for (const auto& m : members) {
        EXPECT_STREQ(c_name(m.f), m.cname);
        EXPECT_EQ(c_value(m.f), m.v) << m.cname;
    }
    EXPECT_STREQ(c_name(CodecTagAttr::UseL4List), "ASN_TAG_USE_L4LIST");
    EXPECT_EQ(c_value(CodecTagAttr::TagLe), 0x2);
    EXPECT_STREQ(flag_name(CodecCheckAttr::IntRangeCheck), "IntRangeCheck");
    EXPECT_STREQ(flag_name(CodecMemberAttr::GroupExt), "GroupExt");
}

}  // namespace
}  // namespace tessar::meta
