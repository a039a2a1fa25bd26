/*
 * Unit tests pin the JSON shapes produced by the codec model converters. They cover the key order
 * of descriptor, member and named-value records, the full compact text of a default descriptor,
 * and the form of each descriptor kind. They also cover transfer-syntax and tag names, a member
 * with every optional set, the pretty layout with wide integers and escapes, and value and
 * expression records. Expected strings are compared byte for byte, so any change to key order,
 * naming or number formatting in json.cpp shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessar/meta/json.h"

namespace tessar::meta {
namespace {

using I = CodecDescInfo;
using json::to_compact;
using TS = context::TransferSyntax;

// Keys are collected in iteration order, and the key-order test relies on that order matching
// insertion order.
std::vector<std::string> keys(const json::Value& v) {
    std::vector<std::string> k;
    for (const auto& [name, _] : v.as_object()) k.push_back(name);
    return k;
}

TEST(JsonForm, DescriptorKeysInDeclarationOrder) {
    const std::vector<std::string> expected{
        "id",           "asn1type",   "name",         "stdoid",      "display",
        "enum_type_display", "macro_display", "limit_name", "attrs",   "extnum",
        "info",         "def_info",   "members",      "def_member",  "named_values",
        "fatt_member_size_hint", "table_constraint_values", "is_key", "containing", "lb",
        "ub",           "lb_import",  "ub_import",    "lb_narrowed", "ub_narrowed",
        "as_group_ext", "tag",        "local_tag",    "private",     "l4list",
        "val_le",       "tag_le",     "auto_pad",     "memb_vtag",   "taglen",
        "lenlen",       "vallen",     "enc",          "dec"};
    // Checks the expected list's own length, so an accidental edit to the names is caught before
    // the comparison.
    ASSERT_EQ(expected.size(), 39u);
    // A default descriptor is enough because every key is written even when its value is null or
    // empty.
    EXPECT_EQ(keys(to_json(CodecDesc{})), expected);

    const std::vector<std::string> member_keys{"refname", "name", "display", "macro_display", "present_display",
                                               "objkey", "attrs", "operation", "position", "text",
                                               "preprocess_type", "preprocess_offset_hint", "memb_idx",
                                               "group_ext_names", "local_tag"};
    EXPECT_EQ(keys(to_json(CodecMember{})), member_keys);
    // Named values use the same flattened position and text keys as members.
    EXPECT_EQ(keys(to_json(CodecNamedValue{})), (std::vector<std::string>{"name", "value", "display", "position", "text"}));
}

TEST(JsonForm, DefaultDescriptorCompact) {
    // Pins the defaults: absent optionals are null, the default kind is the string "Vnull", empty
    // attrs give {"VALUE":0}, and asn1type defaults to ["ASN1_TYPE_NULL",0].
    EXPECT_EQ(to_compact(to_json(CodecDesc{})),
              R"({"id":0,"asn1type":["ASN1_TYPE_NULL",0],"name":"","stdoid":null,"display":null,)"
              R"("enum_type_display":null,"macro_display":null,"limit_name":null,"attrs":{"VALUE":0},"extnum":0,)"
              R"("info":"Vnull","def_info":"Vnull","members":[],"def_member":null,"named_values":[],)"
              R"("fatt_member_size_hint":null,"table_constraint_values":[],"is_key":false,"containing":null,)"
              R"("lb":null,"ub":null,"lb_import":null,"ub_import":null,"lb_narrowed":null,"ub_narrowed":null,)"
              R"("as_group_ext":false,"tag":0,"local_tag":{"tag_class":null,"tag_number":null,"tag_mode":null},)"
              R"("private":false,"l4list":false,"val_le":false,"tag_le":false,"auto_pad":false,"memb_vtag":null,)"
              R"("taglen":0,"lenlen":0,"vallen":0,"enc":null,"dec":null})");
}

TEST(JsonForm, KindForms) {
    struct Case {
        CodecDescInfo info;
        const char* text;
    };
    const Case cases[] = {
        {I::Vbitstr{1, 3}, R"({"Vbitstr":[1,3]})"},
        {I::Voctstr{0, 2}, R"({"Voctstr":[0,2]})"},
        {I::Vcharstr{{"ASN_CSTYPE_IA5STRING", 3}, 2}, R"({"Vcharstr":[["ASN_CSTYPE_IA5STRING",3],2]})"},
        {I::Vnull{}, R"("Vnull")"},
        {I::Vbool{}, R"("Vbool")"},
        {I::Venum{255, 1}, R"({"Venum":[255,1]})"},
        {I::Vint{-4}, R"({"Vint":-4})"},
        {I::Vreal{}, R"("Vreal")"},
        {I::Vchoice{3}, R"({"Vchoice":3})"},
        {I::Vstru{1, 2}, R"({"Vstru":[1,2]})"},
        {I::Vlist{true}, R"({"Vlist":true})"},
        {I::Vopentype{}, R"("Vopentype")"},
        {I::Valias{65535}, R"({"Valias":65535})"},
        {I::Vpdustru{}, R"({"Vpdustru":[]})"},
    };
    // Data-less kinds compare against a quoted string and the others against one-key objects, with
    // Vpdustru as the exception carrying an empty array.
    for (const auto& c : cases) EXPECT_EQ(to_compact(to_json(c.info)), c.text);
}

TEST(JsonForm, TransferSyntaxTagsAndChecks) {
    EXPECT_EQ(to_compact(stdoid_json(TS::IsoItuTAsn1PerBasicAligned)), R"("ASN_APER")");
    EXPECT_EQ(to_compact(stdoid_json(TS::IsoItuTAsn1PerBasicUnaligned)), R"("ASN_UPER")");
    // Checks that the Zentor syntaxes reuse the PER method names.
    EXPECT_EQ(to_compact(stdoid_json(TS::ZentorTlv)), R"("ASN_UPER")");
    EXPECT_EQ(to_compact(stdoid_json(TS::ZentorEper)), R"("ASN_APER")");
    EXPECT_EQ(to_compact(stdoid_json(TS::IsoItuTAsn1Ber)), R"("ASN_BER")");
    EXPECT_EQ(to_compact(stdoid_json(std::nullopt)), "null");

    node::LocalTag t{node::TagClass::ContextSpecific, 3, node::TagMode::Implicit};
    EXPECT_EQ(to_compact(to_json(t)),
              R"({"tag_class":"BER_TAG_CLASS_CONTEXT_SPECIFIC","tag_number":3,"tag_mode":"BER_TAG_MODE_IMPLICIT"})");
    t = {node::TagClass::Private, 0, node::TagMode::Explicit};
    EXPECT_EQ(to_compact(to_json(t)),
              R"({"tag_class":"BER_TAG_CLASS_PRIVATE","tag_number":0,"tag_mode":"BER_TAG_MODE_EXPLICIT"})");

    // The expected text shows these five arguments landing in refname, name, preprocess_type,
    // preprocess_offset_hint and memb_idx.
    CodecMember m = CodecMember::create("R", "n", CodecCheckAttr::BitStrUnusedBitClear, "off", 7);
    m.objkey = CodecObjKey{"id-x", 12, 1};
    // The comment text holds a newline and quotes, to check that they come out escaped as \n and
    // \".
    m.comments = {41, "line one\nline \"two\""};
    m.operation.export_.push_back(ExprItem::make_identifier("len"));
    m.operation.when.push_back(ExprItem::make_number(-3));
    m.operation.exec.push_back(ExprItem::make_operator(";"));
    // The two flags must appear in insertion order, followed by VALUE, which the expected text
    // gives as 5.
    attrs_add(m.attrs, CodecMemberAttr::Optional);
    attrs_add(m.attrs, CodecMemberAttr::BitOpt);
    EXPECT_EQ(to_compact(to_json(m)),
              R"({"refname":"R","name":"n","display":null,"macro_display":null,"present_display":null,)"
              R"("objkey":["id-x",12,1],"attrs":{"ASN_MEM_OPTIONAL":1,"ASN_MEM_BIT_OPT":1,"VALUE":5},)"
              R"("operation":{"export":[{"Idendifier":"len"}],"when":[{"Number":-3}],"exec":[{"Operator":";"}]},)"
              R"("position":41,"text":"line one\nline \"two\"","preprocess_type":"BitStrUnusedBitClear",)"
              R"("preprocess_offset_hint":"off","memb_idx":7,"group_ext_names":[],)"
              R"("local_tag":{"tag_class":null,"tag_number":null,"tag_mode":null}})");
}

TEST(JsonForm, PrettyTextLayout) {
    // Empty input prints as a bare "[]" with no line breaks.
    EXPECT_EQ(pretty_descs({}), "[]");
    EXPECT_EQ(pretty_values({}), "[]");

    CodecDesc d;
    d.info = I::Vint{-4};
    // ub is 2^64 − 1 and lb is −2^100, both outside the 64-bit signed range, to check that i128
    // values print in full decimal.
    d.ub = static_cast<i128>(18446744073709551615ULL);
    d.lb = -(static_cast<i128>(1) << 100);
    attrs_add(d.attrs, CodecTypeAttr::FatT);
    d.name = "Tab\there\x01";
    const std::string text = pretty_descs({d});
    // The layout uses two spaces per nesting level: the descriptor object at two, its keys at four
    // and nested values at six.
    EXPECT_NE(text.find("\n    \"info\": {\n      \"Vint\": -4\n    },\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    \"ub\": 18446744073709551615,\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"lb\": -1267650600228229401496703205376,\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"attrs\": {\n      \"__FAT_T__\": 1,\n      \"VALUE\": 0\n    },\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"name\": \"Tab\\there\\u0001\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n    \"members\": [],\n"), std::string::npos);
    // The array opens with "[\n  {\n" and closes with "\n  }\n]", with no trailing newline.
    EXPECT_EQ(text.substr(0, 6), "[\n  {\n");
    EXPECT_EQ(text.substr(text.size() - 6), "\n  }\n]");
}

TEST(JsonForm, ValueRecords) {
    CodecValueDesc v;
    v.name = "v";
    // NaN must print as null; infinity is checked the same way below, while 0.1 prints as 0.1.
    v.valuedef.f64data = std::numeric_limits<double>::quiet_NaN();
    // An empty but present strdata must print as [] to differ from the null of an absent one.
    v.valuedef.strdata = std::vector<std::string>{};
    CodecValue part;
    // 2^70 = 1180591620717411303424, checking that a wide intdata survives inside a nested member.
    part.intdata = static_cast<i128>(1) << 70;
    v.valuedef.members.push_back(CodecValueMember{2, part});
    // The data string holds a literal backslash, which the expected text shows doubled.
    v.encode_into = CodecEncodedValue{"v", "per", {"\\x01"}};
    EXPECT_EQ(to_compact(to_json(v)),
              R"({"name":"v","display":null,"encode_into":{"name":"v","encoded_by":"per","data":["\\x01"]},)"
              R"("valuedef":{"refer":null,"desc":null,"members":[[2,{"refer":null,"desc":null,"members":[],)"
              R"("bitlen":0,"strdata":null,"intdata":1180591620717411303424,"f64data":null}]],"bitlen":0,)"
              R"("strdata":[],"intdata":null,"f64data":null}})");
    v.valuedef.f64data = std::numeric_limits<double>::infinity();
    EXPECT_NE(to_compact(to_json(v)).find(R"("f64data":null}})"), std::string::npos);
    v.valuedef.f64data = 0.1;
    EXPECT_NE(to_compact(to_json(v)).find(R"("f64data":0.1}})"), std::string::npos);

    EXPECT_EQ(to_compact(to_json(CodecExprDesc{CodecExprDesc::VarId{3, "len"}})), R"({"VarId":[3,"len"]})");
    EXPECT_EQ(to_compact(to_json(CodecExprDesc{CodecExprDesc::Value{-7}})), R"({"Value":-7})");
    EXPECT_EQ(to_compact(to_json(CodecExprDesc{CodecExprDesc::Op{"+", "ADD"}})), R"({"Op":["+","ADD"]})");
}

}  // namespace
}  // namespace tessar::meta
