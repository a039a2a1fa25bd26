/*
 * Tests the ECN private-attribute parser and what it feeds. Most cases parse a tag text with the
 * EcnTag rule, run privattr::parse with the type name "T", and compare the TLV settings in debug
 * form, and the captured log, against a table. Other tests check the PER marker, a LEN overflow
 * reached through TypeDef::from_node, and the tag constraint that privattr::tag_cstr builds from
 * TlvTags.
 */
#include "tessar/syntax/private.h"

#include <gtest/gtest.h>

#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// A text that does not parse fails the test and returns default PrivateAttrs, so later checks
// compare an empty result. The name "T" passed here is what the overflow message quotes as `type
// "T"`.
PrivateAttrs attrs_of(const std::string& ecn) {
    auto t = parse_one(Rule::EcnTag, ecn);
    EXPECT_TRUE(t.ok()) << ecn;
    if (!t) return {};
    return privattr::parse(*t, "T");
}

// Each case fixes the full debug text of `tlv`. For example, `<TLV>` alone gives taglen and lenlen
// Some(8), and `<TLV, T|LEN-2, L|LEN-1, V|ENDIAN-LITTLE>` gives Some(2), Some(1) and val_le true.
TEST(PrivateAttrs, Table) {
    struct Case {
        const char* ecn;
        const char* tlv;  // debug text, or "None"
        const char* log;  // a text the log must hold, or ""
    };
    // Ignored attributes still leave Some with a log line, while an unknown grammar rule or tag
    // name leaves None. Under `V|WHEN`, `T|LEN-1` lands in vwhen rather than taglen, and a bare
    // `V|WHEN` sets nothing.
    const Case cases[] = {
        {"<V>", "Some(TlvTags { taglen: None, lenlen: None, vallen: None, vwhen: None, nospread: false, l4list: false, "
                "union: false, val_le: false, tag_le: false, auto_pad: false })",
         ""},
        {"<TLV>", "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, nospread: false, "
                  "l4list: false, union: false, val_le: false, tag_le: false, auto_pad: false })",
         ""},
        {"<TLV, T|LEN-2, L|LEN-1, V|ENDIAN-LITTLE>",
         "Some(TlvTags { taglen: Some(2), lenlen: Some(1), vallen: None, vwhen: None, nospread: false, l4list: false, "
         "union: false, val_le: true, tag_le: false, auto_pad: false })",
         ""},
        {"<V|WHEN, T|LEN-1>", "Some(TlvTags { taglen: None, lenlen: None, vallen: None, vwhen: Some(1), nospread: false, "
                              "l4list: false, union: false, val_le: false, tag_le: false, auto_pad: false })",
         ""},
        {"<TV, L|LEN-2>", "Some(TlvTags { taglen: Some(8), lenlen: None, vallen: None, vwhen: None, nospread: false, "
                          "l4list: false, union: false, val_le: false, tag_le: false, auto_pad: false })",
         "with slave L config 2. Ignore"},
        {"<TLV, V|LEN-4, V|UNION-2>",
         "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: Some(4), vwhen: None, nospread: false, l4list: false, "
         "union: true, val_le: false, tag_le: false, auto_pad: false })",
         ""},
        {"<TLV, T>", "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, nospread: false, "
                     "l4list: false, union: false, val_le: false, tag_le: false, auto_pad: false })",
         "Attribute without value \"T\", ignore this tag"},
        {"<TLV, L|NOSPREAD>", "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, "
                              "nospread: false, l4list: false, union: false, val_le: false, tag_le: false, "
                              "auto_pad: false })",
         "NOSPREAD cause ignored at attribute: \"L\""},
        {"<TLV, L|SCALE-CMPNT, V|DN-3, T|ENDIAN-LITTLE>",
         "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, nospread: false, l4list: true, "
         "union: false, val_le: false, tag_le: true, auto_pad: true })",
         ""},
        {"<TLV, V|WHEN>", "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, nospread: false, "
                          "l4list: false, union: false, val_le: false, tag_le: false, auto_pad: false })",
         ""},
        {"<TLV, V|MI-5>", "Some(TlvTags { taglen: Some(8), lenlen: Some(8), vallen: None, vwhen: None, "
                          "nospread: false, l4list: false, union: false, val_le: false, tag_le: false, "
                          "auto_pad: false })",
         "Unsupport attribute: V|MI-5"},
        {"<TLV, V|PADDING-2>", "None", "Unknown grammar rule: "},
        {"<TLV, X|LEN-2>", "None", "Unexpected tag name: \"X\""},
        {"<XYZ>", "None", ""},
        // A LEN number that is no byte drops the TLV settings, with a line
        // naming the type.
        {"<TLV, T|LEN-300>", "None", "LEN number 300 of attribute \"T\" does not fit in a byte, type \"T\""},
    };
    // Because `logged` shows every level, an empty expected log means not even a debug line may be
    // written for that case.
    for (const auto& c : cases) {
        PrivateAttrs a;
        // The lambda assigns through a reference capture so the parsed attributes outlive the log
        // capture.
        std::string log = logged([&] { a = attrs_of(c.ecn); });
        EXPECT_EQ(tessar_log::debug_text(a.tlv), c.tlv) << c.ecn;
        // A non-empty expected text only has to appear somewhere in the output; `*c.log` is false
        // just for "".
        if (*c.log) EXPECT_TRUE(contains(log, c.log)) << c.ecn << "\n" << log;
        else EXPECT_TRUE(log.empty()) << c.ecn << "\n" << log;
    }
}

// `per` reflects PERALIGN: ALIGN gives true, NONALIGN or a bare PER gives false, and PER with
// another attribute gives none. Neither an earlier unknown marker nor TLV stops PER from being
// read, and TLV presence is checked separately.
TEST(PrivateAttrs, PerMarker) {
    struct Case {
        const char* ecn;
        std::optional<bool> per;
        bool tlv;
    };
    const Case cases[] = {
        {"<PER|PERALIGN-ALIGN>", true, false},
        {"<PER|PERALIGN-NONALIGN>", false, false},
        {"<PER>", false, false},
        {"<PER|DISPLAY-SHOW>", std::nullopt, false},
        {"<XYZ, PER|PERALIGN-ALIGN>", true, false},
        {"<TLV, PER|PERALIGN-ALIGN>", true, true},
        {"<TLV>", std::nullopt, true},
    };
    for (const auto& c : cases) {
        PrivateAttrs a = attrs_of(c.ecn);
        EXPECT_EQ(a.per, c.per) << c.ecn;
        EXPECT_EQ(a.tlv.has_value(), c.tlv) << c.ecn;
    }
}

// A V|LEN of 256 does not fit in a byte. The TypeDef still gets private attributes but without TLV
// settings, and the error quotes the whole type text, which from_node passes as the name.
TEST(PrivateAttrs, TlvLenOverflowOnAType) {
    std::string log = logged([] {
        auto def = type_of("<TLV, V|LEN-256> [1] INTEGER");
        // ASSERT failures here return only from the lambda, so the log checks below still run.
        ASSERT_TRUE(def.ok());
        ASSERT_TRUE(def->private_.has_value());
        EXPECT_FALSE(def->private_->tlv.has_value());
    });
    EXPECT_TRUE(contains(log, "[ERROR]")) << log;
    EXPECT_TRUE(contains(log, "type \"<TLV, V|LEN-256> [1] INTEGER\"")) << log;
}

// taglen becomes the width in tag_number, paired with the tag value. vwhen becomes memb_vtag,
// val_le is copied, and the local tag stays none.
TEST(PrivateAttrs, TagConstraint) {
    TlvTags t;
    t.taglen = 2;
    t.vwhen = 1;
    t.val_le = true;
    auto c = privattr::tag_cstr(t, i128{7});
    EXPECT_EQ(c.tag_number, std::make_pair(std::uint8_t{2}, i128{7}));
    EXPECT_EQ(c.memb_vtag, std::uint8_t{1});
    EXPECT_TRUE(c.val_le);
    EXPECT_EQ(c.local_tag, node::LocalTag::none());
    // Default TlvTags has no taglen, so a tag value of 7 has no width and is only logged.
    std::string log = logged([] { (void)privattr::tag_cstr(TlvTags{}, i128{7}); });
    EXPECT_TRUE(contains(log, "TAG value is 7 but not T|LEN found")) << log;
}

}  // namespace
}  // namespace tessar::syntax
