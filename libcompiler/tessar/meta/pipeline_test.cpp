#include <gtest/gtest.h>

#include "tessar/meta/json.h"
#include "tessar/meta/pipeline_test_support.h"
#include "tessar/meta/test_support.h"
#include "tessar/renderer.h"

namespace tessar::meta {
namespace {

using M = context::EncodeMethod;

// The phase1 dumps of a one-type module, byte for byte.
TEST(Phase1, GoldenDumpOfANullType) {
    pipeline::Compiled c = pipeline::compile(pipeline::module("N ::= NULL"), M::Aper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    const std::string expected = R"([
  {
    "id": 0,
    "asn1type": [
      "ASN1_TYPE_NULL",
      0
    ],
    "name": "N",
    "stdoid": "ASN_APER",
    "display": "N",
    "enum_type_display": null,
    "macro_display": "N",
    "limit_name": "0",
    "attrs": {
      "VALUE": 0
    },
    "extnum": 0,
    "info": "Vnull",
    "def_info": "Vnull",
    "members": [],
    "def_member": null,
    "named_values": [],
    "fatt_member_size_hint": null,
    "table_constraint_values": [],
    "is_key": false,
    "containing": null,
    "lb": null,
    "ub": null,
    "lb_import": null,
    "ub_import": null,
    "lb_narrowed": null,
    "ub_narrowed": null,
    "as_group_ext": false,
    "tag": 0,
    "local_tag": {
      "tag_class": null,
      "tag_number": null,
      "tag_mode": null
    },
    "private": false,
    "l4list": false,
    "val_le": false,
    "tag_le": false,
    "auto_pad": false,
    "memb_vtag": null,
    "taglen": 0,
    "lenlen": 0,
    "vallen": 0,
    "enc": "AsnPerEncodeNull",
    "dec": "AsnPerDecodeNull"
  }
])";
    EXPECT_EQ(pretty_descs(c.meta->descs()), expected);
    EXPECT_EQ(pretty_values(c.meta->values()), "[]");
}

// TLV attributes written on a member whose type has its own merge into the
// type's (the member's tag and field widths, the type's member value tag):
// the member keeps them in a descriptor of its own instead of sharing the
// type's, whose CHOICE alternative would have no tag and match any input.
TEST(TlvMembers, AttributesOnAMemberOverATypeWithItsOwn) {
    pipeline::Compiled c = pipeline::compile(pipeline::module(R"(
Own ::= <V|WHEN, T|LEN-8> SEQUENCE { a <TLV> [1] INTEGER (0..255) OPTIONAL }
Int ::= <TLV, T|LEN-4> [7] INTEGER (0..255)
Rec ::= <V> CHOICE {
    p1 <TLV> [12] NULL,
    p2 <TLV, T|LEN-8, L|LEN-16> [13] Own,
    p3 Own,
    p4 Int,
    p5 <TLV> [9] Int
})"), M::Aper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    const std::string ns = "m";
    Result<Renderer> r = Renderer::create(method_code(M::Aper), ns, *c.meta);
    ASSERT_TRUE(r);
    struct Want {
        const char* member;
        std::uint8_t taglen, lenlen;
        std::uint64_t tag;
        const char* type;  // the descriptor the member refers to
    };
    const Want wants[] = {
        {"p1", 8, 8, 12, "Rec::p1"},
        {"p2", 8, 16, 13, "Rec::p2"},
        {"p3", 0, 0, 0, "Own"},  // no attributes of its own: the type's, shared
        {"p4", 4, 8, 7, "Int"},
        {"p5", 8, 8, 9, "Rec::p5"},
    };
    const CodecDesc* rec = c.meta->find_desc("Rec");
    ASSERT_NE(rec, nullptr);
    for (const Want& w : wants) {
        SCOPED_TRACE(w.member);
        const CodecTagMemb* found = nullptr;
        for (const CodecTagMemb& t : r->tag_members())
            if (t.cm.parentid == rec->id && t.cm.name == w.member) found = &t;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->taglen, w.taglen);
        EXPECT_EQ(found->lenlen, w.lenlen);
        EXPECT_EQ(found->tag, w.tag);
        const CodecDesc* type = c.meta->find_desc(w.type);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(found->cm.refid, type->id);
    }
    // the member's descriptor reads Own's members as Own does
    const CodecDesc* p2 = c.meta->find_desc("Rec::p2");
    EXPECT_EQ(p2->dec, c.meta->find_desc("Own")->dec);
    EXPECT_EQ(p2->memb_vtag, std::optional<std::uint8_t>(8));

    // A recursive reference cannot have a type of its own: the module is refused.
    pipeline::Compiled rec2 =
        pipeline::compile(pipeline::module("T ::= <V> CHOICE { a <TLV> [1] NULL, b <TLV, L|LEN-16> [2] T }"), M::Aper);
    ASSERT_TRUE(rec2.error);
    EXPECT_EQ(rec2.error->kind(), Error::Kind::UnsupportPrivateAttr);
}

// A permitted alphabet changes the coding only where a string is coded in
// PER: it is refused by the transfer syntax of the descriptor that codes the
// characters (set by the method, the module's object identifier or private
// attributes), and elsewhere the tables are those of the module without it.
TEST(PermittedAlphabet, RefusedWhereTheCharactersAreCodedInPer) {
    const std::string digits = R"( (FROM ("0".."9")))";
    const std::string plain = "M ";
    const std::string aligned = "M { joint-iso-itu-t(2) asn1(1) packed-encoding(3) basic(0) aligned(0) } ";
    auto refused = [](const char* type, const char* string_type) {
        return std::string("Type \"") + type + R"(": the permitted alphabet FROM ("0".."9") is not supported )" +
               "(PER codes the characters of " + string_type + " by it)";
    };
    struct Case {
        std::string header;  // the module's name and object identifier
        std::string body;    // % stands where the alphabet is written
        M method;
        std::string line;  // the Error line, without its place; empty when taken
    };
    const Case cases[] = {
        // strings under EPER are coded in aligned PER
        {plain, "T ::= IA5String%", M::Eper, refused("T", "IA5String")},
        {aligned, "T ::= IA5String%", M::Ber, refused("T", "IA5String")},
        {plain, "T ::= <TLV> [1] IA5String%", M::Aper, ""},
        {plain, "T ::= <TLV> [1] IA5String%", M::Eper, ""},
        // on a reference: the alias's own, and a member's for the named type
        // whose descriptor it shares
        {plain, "U ::= T%\nT ::= IA5String", M::Uper, refused("U", "IA5String")},
        {plain, "U ::= T%\nT ::= IA5String", M::Ber, ""},
        {plain, "S ::= SEQUENCE { a T% }\nT ::= PrintableString", M::Aper, refused("S", "PrintableString")},
        {plain, "S ::= SEQUENCE { a T% }\nT ::= PrintableString", M::Ber, ""},
        {plain, "S ::= SEQUENCE { a VisibleString% }", M::Uper, refused("S", "VisibleString")},
        {plain, "S ::= SEQUENCE { a VisibleString% }", M::Ber, ""},
    };
    auto text = [&](const Case& c, const std::string& alphabet) {
        std::string body = c.body;
        body.replace(body.find('%'), 1, alphabet);
        return c.header + "DEFINITIONS ::= BEGIN\n" + body + "\nEND\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c, digits) + context::encode_method_name(c.method));
        pipeline::Compiled with;
        const auto lines = testing_support::log_lines([&] { with = pipeline::compile(text(c, digits), c.method); });
        bool error_line = false, named = false;
        for (const std::string& l : lines) {
            error_line = error_line || l.rfind("[ERROR]", 0) == 0;
            named = named || (!c.line.empty() && l.rfind("[ERROR] " + c.line + " (", 0) == 0);
        }
        if (!c.line.empty()) {
            ASSERT_TRUE(with.error);
            EXPECT_EQ(*with.error, Error::UnsupportConstraintElement(R"(FROM ("0".."9"))"));
            EXPECT_TRUE(named);
            continue;
        }
        ASSERT_FALSE(with.error) << debug_text(*with.error);
        EXPECT_FALSE(error_line);
        pipeline::Compiled without = pipeline::compile(text(c, ""), c.method);
        ASSERT_FALSE(without.error) << debug_text(*without.error);
        EXPECT_EQ(pretty_descs(with.meta->descs()), pretty_descs(without.meta->descs()));
    }
}

// Every 3GPP module of the corpus goes through every pass and the renderer.
class CorpusPasses : public ::testing::TestWithParam<std::tuple<const char*, M>> {};

TEST_P(CorpusPasses, EveryPassSucceeds) {
    const auto [file, method] = GetParam();
    TESSAR_NEED_CORPUS_FILE(file);
    const std::string text = pipeline::read_corpus(file);
    pipeline::Compiled c = pipeline::compile(text, method);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    ASSERT_FALSE(c.meta->descs().empty());
    for (const CodecDesc& d : c.meta->descs()) {
        EXPECT_TRUE(d.enc && d.dec) << d.name;
        EXPECT_TRUE(d.stdoid) << d.name;
    }
    const std::string ns = "corpus";
    Result<Renderer> r = Renderer::create(method_code(method), ns, *c.meta);
    ASSERT_TRUE(r) << debug_text(r.error());
    EXPECT_EQ(r->ordered_descriptors().size(), c.meta->descs().size());
    // Every descriptor comes after the types of its members.
    for (std::size_t i = 0; i < r->ordered_descriptors().size(); ++i) {
        const CodecDesc* d = r->ordered_descriptors()[i];
        if (d->info.is<CodecDescInfo::Valias>()) continue;
        for (const CodecMember& m : d->members) {
            auto pos = r->ordered_map().find(m.refname);
            ASSERT_NE(pos, r->ordered_map().end()) << m.refname;
            if (m.refname != d->name) EXPECT_LE(pos->second, i) << d->name << " before " << m.refname;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPasses,
                         ::testing::Combine(::testing::Values("rrc_8_6_0.asn", "s1ap_14_4_0.asn", "lpp_14_3_0.asn"),
                                            ::testing::Values(M::Aper, M::Uper)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find('_'));
                             return name + (std::get<1>(info.param) == M::Aper ? "Aper" : "Uper");
                         });

}  // namespace
}  // namespace tessar::meta
