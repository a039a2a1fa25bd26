/*
 * Compiles small modules with pipeline::compile and checks the value descriptors that build_values
 * leaves in the model: integers through aliases, strings with their byte texts and integer form,
 * components paired with member indexes, and expected encodings attached by name. One test calls
 * build_value directly with hand-built ParsedValue trees, for a component written as a name and
 * for an unknown component. The failure table captures the log and checks that each error is
 * raised at the place the code gives, then logged again as the last line.
 */
#include <gtest/gtest.h>

#include "tessar/meta/pipeline_test_support.h"
#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using pipeline::compile;
using pipeline::module;
using testing_support::log_lines;
using M = context::EncodeMethod;
using Texts = std::vector<std::string>;

// Keeps a hand-built ParsedValue alive while build_value reads it.
struct ParsedValueHolder {
    syntax::ParsedValue value;
};

// Returns null when no value has that name, which each caller asserts before use.
const CodecValueDesc* value_named(const CodecMeta& meta, const std::string& name) {
    for (const CodecValueDesc& v : meta.values()) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

TEST(Values, TypedValuesAndValuesWithTypesWrittenInPlace) {
    pipeline::Compiled c = compile(module("T ::= INTEGER (0..255)\n"
                                          "A ::= T\n"
                                          "t T ::= 5\n"
                                          "a A ::= 6\n"
                                          "v INTEGER ::= 7\n"),
                                   M::Aper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    ASSERT_EQ(c.meta->values().size(), 2u);  // v has no named type: no part of the model
    ASSERT_NE(value_named(*c.meta, "t"), nullptr);
    ASSERT_NE(value_named(*c.meta, "a"), nullptr);
    const CodecValueDesc& t = *value_named(*c.meta, "t");
    EXPECT_EQ(t.name, "t");
    EXPECT_EQ(t.display, "t");
    EXPECT_FALSE(t.encode_into);
    EXPECT_EQ(t.valuedef.intdata, i128(5));
    ASSERT_TRUE(t.valuedef.desc);
    EXPECT_EQ(t.valuedef.desc->name, "T");
    EXPECT_EQ(t.valuedef.desc->enc, "AsnPerEncodeIntAperByteMore");
    // Through an alias: the final target's descriptor, shown under the alias name.
    const CodecValueDesc& a = *value_named(*c.meta, "a");
    ASSERT_TRUE(a.valuedef.desc);
    EXPECT_EQ(a.valuedef.desc->name, "T");
    EXPECT_EQ(a.valuedef.desc->display, "A");
}

TEST(Values, StringsKeepBytesAndSmallOnesAnInteger) {
    pipeline::Compiled c = compile(module("O2 ::= OCTET STRING (SIZE(2))\n"
                                          "O12 ::= OCTET STRING (SIZE(1..2))\n"
                                          "B4 ::= BIT STRING (SIZE(4))\n"
                                          "B12 ::= BIT STRING (SIZE(12))\n"
                                          "o2 O2 ::= '0102'H\n"
                                          "o12 O12 ::= '0102'H\n"
                                          "b4 B4 ::= '1010'B\n"
                                          "b12 B12 ::= '101010111100'B\n"),
                                   M::Uper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    const CodecValueDesc* o2 = value_named(*c.meta, "o2");
    ASSERT_NE(o2, nullptr);
    // SIZE(2) is 16 bits: 0x01 0x02 fold to 0x0102 = 258 with no shift.
    EXPECT_EQ(o2->valuedef.intdata, i128(258));
    EXPECT_EQ(o2->valuedef.strdata, (Texts{"\\x01", "\\x02"}));
    EXPECT_EQ(o2->valuedef.bitlen, 16u);
    const CodecValueDesc* o12 = value_named(*c.meta, "o12");
    ASSERT_NE(o12, nullptr);
    // SIZE(1..2) is not a fixed size, so there is no integer form, though the bytes are kept.
    EXPECT_FALSE(o12->valuedef.intdata);
    EXPECT_EQ(o12->valuedef.strdata, (Texts{"\\x01", "\\x02"}));
    const CodecValueDesc* b4 = value_named(*c.meta, "b4");
    ASSERT_NE(b4, nullptr);
    // '1010'B is held as the byte 0xa0; 4 bits round up to 8, and 0xa0 >> 4 = 10.
    EXPECT_EQ(b4->valuedef.intdata, i128(10));
    EXPECT_EQ(b4->valuedef.bitlen, 4u);
    EXPECT_EQ(b4->valuedef.strdata, (Texts{"\\xa0"}));
    const CodecValueDesc* b12 = value_named(*c.meta, "b12");
    ASSERT_NE(b12, nullptr);
    // Twelve bits are held as 0xAB 0xC0; they fold to 0xABC0, and the shift of 4 leaves 0xABC.
    EXPECT_EQ(b12->valuedef.intdata, i128(0xABC));
}

TEST(Values, ComponentsPairWithTheirMembers) {
    pipeline::Compiled c = compile(module("S ::= SEQUENCE { a INTEGER (0..7), b BOOLEAN, c L OPTIONAL }\n"
                                          "L ::= SEQUENCE (SIZE(1..4)) OF INTEGER (0..9)\n"
                                          "s S ::= { a 5, b TRUE, c { 1, 2 } }\n"),
                                   M::Aper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    ASSERT_EQ(c.meta->values().size(), 1u);
    const CodecValue& s = c.meta->values()[0].valuedef;
    ASSERT_EQ(s.members.size(), 3u);
    // Indexes come from matching component names to members, not from the written order.
    EXPECT_EQ(s.members[0].index, 0u);
    EXPECT_EQ(s.members[0].value.intdata, i128(5));
    // A member's descriptor is named parent::member.
    EXPECT_EQ(s.members[0].value.desc->name, "S::a");
    EXPECT_EQ(s.members[1].index, 1u);
    ASSERT_TRUE(s.members[1].value.desc);
    EXPECT_EQ(s.members[2].index, 2u);
    const CodecValue& list = s.members[2].value;
    ASSERT_EQ(list.members.size(), 2u);
    EXPECT_EQ(list.members[1].index, 0u);  // elements name the list's one member
    EXPECT_EQ(list.members[1].value.intdata, i128(2));
}

TEST(Values, ExpectedEncodingAttachesToTheValueOfTheSameName) {
    pipeline::Compiled c = compile(module("MyPdu ::= SEQUENCE { a INTEGER (0..7) }\n"
                                          "msg MyPdu ::= { a 1 }\n"
                                          "msg OCTET STRING (CONTAINING MyPdu ENCODED BY aper) ::= '0102'H\n"),
                                   M::Aper);
    ASSERT_FALSE(c.error) << debug_text(*c.error);
    // The CONTAINING value is matched by name to the typed msg and adds no entry of its own.
    ASSERT_EQ(c.meta->values().size(), 1u);
    const CodecValueDesc& msg = c.meta->values()[0];
    ASSERT_TRUE(msg.encode_into);
    EXPECT_EQ(*msg.encode_into, (CodecEncodedValue{"msg", "aper", {"\\x01", "\\x02"}}));
}

TEST(Values, AComponentWrittenAsAValueNameKeepsTheName) {
    pipeline::Compiled c = compile(module("S ::= SEQUENCE { a INTEGER (0..7), b BOOLEAN }"), M::Aper);
    ASSERT_FALSE(c.error);
    std::vector<syntax::MemberValue> members;
    // a is written as the name k, which build_value keeps in refer without looking it up, so no
    // descriptor is set.
    members.push_back({std::string("a"), syntax::ParsedValue::reference("k")});
    members.push_back({std::string("b"), syntax::ParsedValue::direct(syntax::ValueData{syntax::ValueData::Int{1}})});
    const ParsedValueHolder v{syntax::ParsedValue::direct(syntax::ValueData{std::move(members)})};
    Result<CodecValue> s = c.meta->build_value(c.meta->index().at("S"), v.value);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->members.size(), 2u);
    EXPECT_EQ(s->members[0].value.refer, "k");
    EXPECT_FALSE(s->members[0].value.desc);
    EXPECT_EQ(s->members[1].value.intdata, i128(1));
    // A position one past the last descriptor raises CodecMetaBroken, since the value is direct
    // and not a name.
    EXPECT_EQ(c.meta->build_value(c.meta->descs().size(), v.value).error(), Error::CodecMetaBroken());

    // A component that the type lacks.
    std::vector<syntax::MemberValue> other;
    other.push_back({std::string("z"), syntax::ParsedValue::direct(syntax::ValueData{syntax::ValueData::Int{1}})});
    const ParsedValueHolder bad{syntax::ParsedValue::direct(syntax::ValueData{std::move(other)})};
    std::optional<Error> error;
    std::vector<std::string> lines = log_lines([&] {
        Result<CodecValue> r = c.meta->build_value(c.meta->index().at("S"), bad.value);
        if (!r) error = r.error();
    });
    EXPECT_EQ(error, Error::SyntaxMemberNotFound("S", "z"));
    // Two lines: the raise with place 492, then its repeat without a place.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("value.cpp:492] SyntaxMemberNotFound(\"S\", \"z\")"), std::string::npos);
}

// One compile that must fail, with the error it must give and the log lines that show where it was
// raised.
struct Failure {
    const char* what;
    std::string text;
    Error error;
    const char* place;  // "file:line] " of the raise line, empty when the error is logged once
    const char* named = "";  // an Error line before the raise that names what failed
};

TEST(Values, Failures) {
    // Places: 350 for an encoding with no typed value, 58 from raise_twice, and only "value.cpp:"
    // where the raise uses __LINE__.
    const std::vector<Failure> cases = {
        {"encoded value without a value", module("T ::= INTEGER\norphan OCTET STRING (CONTAINING T ENCODED BY aper) ::= '01'H"),
         Error::SyntaxValueNotFound("orphan"), "value.cpp:350] "},
        {"whole value is a name", module("T ::= INTEGER\nk T ::= 3\nv T ::= k"), Error::UnsupportReferencedValue(),
         "value.cpp:", "[ERROR] Value \"v\" is written as the name of another value (\"k\"); write the value itself"},
        {"encoded value written as a name",
         module("T ::= INTEGER\nmsg T ::= 3\nraw OCTET STRING ::= '01'H\n"
                "msg OCTET STRING (CONTAINING T ENCODED BY aper) ::= raw"),
         Error::UnsupportReferencedValue(), "value.cpp:58] ",
         "[ERROR] Value \"msg\" is written as the name of another value (\"raw\"); write the value itself"},
    };
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.what);
        std::optional<Error> error;
        // The whole compile runs under capture, so lines from every pass are seen.
        std::vector<std::string> lines = log_lines([&] { error = compile(f.text, M::Aper).error; });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, f.error) << debug_text(*error);
        const std::string shown = debug_text(f.error);
        bool raised = false;
        for (const auto& l : lines) {
            // A raise line holds the code's place and the error's debug text, followed by an
            // error.cpp location.
            raised |= l.find(f.place) != std::string::npos && l.find("] " + shown + " (error.cpp:") != std::string::npos;
        }
        EXPECT_TRUE(raised) << ::testing::PrintToString(lines);
        if (*f.named) {
            bool named = false;
            // The naming line must start a log line, hence rfind at 0.
            for (const auto& l : lines) named |= l.rfind(f.named, 0) == 0;
            EXPECT_TRUE(named) << ::testing::PrintToString(lines);
        }
        ASSERT_FALSE(lines.empty());
        // Each failing path ends in error::log_error, so the last line is the repeat of the error
        // without a place.
        EXPECT_EQ(lines.back().rfind("[ERROR] " + shown + " (error.cpp:", 0), 0u) << lines.back();
    }
}

}  // namespace
}  // namespace tessar::meta
