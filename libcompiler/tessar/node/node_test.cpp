/*
 * Tests node records: the display texts of values, ranges and local tags, the defaults of an empty
 * constraint and of a builtin, the deep copy of nested definitions, and the record-form debug
 * texts that the debug_fmt overloads write through tessar_log::debug_text.
 */
#include <gtest/gtest.h>

#include "tessar/meta/test_support.h"
#include "tessar/node/node.h"

namespace tessar::node {
namespace {

using meta::testing_support::value;

TEST(TypeNodeDisplay, ValuesAndRanges) {
    struct Case {
        TypeNodeSubtypeCstr range;
        const char* text;
    };
    // Tracing display for ext: the bounds give 0..255, then ... for extensible and (?) for
    // additions, with no [IMPORT].
    TypeNodeSubtypeCstr ext{value(0), value(255), std::nullopt, true, true, false};
    TypeNodeSubtypeCstr imp{value(1), value(std::nullopt, "maxCount"), std::nullopt, false, false, true};
    // A value with neither name nor number shows as the largest i128, so named reads
    // lowValue(1)..170141183460469231731687303715884105727.
    TypeNodeSubtypeCstr named{value(1, "lowValue"), value(std::nullopt), std::nullopt, false, false, false};
    TypeNodeSubtypeCstr all{value(-5), value(std::nullopt, "top"), std::nullopt, true, true, true};
    const Case cases[] = {
        {ext, "0..255...(?)"},
        {imp, "1..IMPORT(maxCount)[IMPORT]"},
        {named, "lowValue(1)..170141183460469231731687303715884105727"},
        {all, "-5..IMPORT(top)...(?)[IMPORT]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.display(), c.text);

    EXPECT_EQ(value(std::nullopt).display(), "170141183460469231731687303715884105727");
    // The position is never shown.
    EXPECT_EQ(value(7, "x", 99).display(), "x(7)");
    // Negating 2^126 and then doubling reaches -2^127, the smallest i128, without ever forming
    // +2^127, which would overflow.
    const i128 min = -(static_cast<i128>(1) << 126) * 2;
    EXPECT_EQ(value(min).display(), "-170141183460469231731687303715884105728");
}

TEST(TypeNodeDisplay, LocalTag) {
    EXPECT_EQ(LocalTag::none().display(), "tag_class:None, tag_number:None, tag_mode:None");
    EXPECT_EQ((LocalTag{std::nullopt, 5, std::nullopt}).display(), "tag_class:None, tag_number:5, tag_mode:None");
    EXPECT_EQ((LocalTag{TagClass::ContextSpecific, 3, TagMode::Implicit}).display(),
              "tag_class:ContextSpecific, tag_number:3, tag_mode:Implicit");
    EXPECT_EQ((LocalTag{TagClass::Application, 0, TagMode::Explicit}).display(),
              "tag_class:Application, tag_number:0, tag_mode:Explicit");
}

TEST(TypeNodeConstraint, EmptyIsAllAbsentAndSpreads) {
    const auto c = TypeNodeConstraint::empty();
    EXPECT_FALSE(c.private_tlv);
    EXPECT_FALSE(c.private_per);
    EXPECT_TRUE(c.tag_spread);
    EXPECT_FALSE(c.obj_cstr || c.tag_cstr || c.subtype_cstr || c.content_cstr);
    TypeNodeBuiltin b;
    EXPECT_EQ(b.cstring_class, (std::pair<std::string, std::uint8_t>{"???", 255}));
}

TEST(TypeNode, CopyIsDeep) {
    TypeNodeBuiltin inner;
    inner.asn1type = BuiltinKind::Boolean;
    TypeNodeBuiltin outer;
    outer.asn1type = BuiltinKind::Sequence;
    // Member c at position 4 holds its own definition, so the copy must reach two levels down.
    outer.members.push_back(TypeNodeMember{"c", false, false, false, TypeNode{TypeNodeSub::by_def(inner), {}}, {}, 4});
    TypeNode a{TypeNodeSub::by_def(outer), {}};

    TypeNode b = a;
    // Distinct pointers show that the copy built a new TypeNodeBuiltin instead of sharing one.
    ASSERT_NE(a.sub.builtin(), b.sub.builtin());
    EXPECT_EQ(a, b);
    // Editing the inner builtin of the copy leaves the original as Boolean, and the two nodes then
    // compare unequal.
    b.sub.builtin()->members[0].refer.sub.builtin()->asn1type = BuiltinKind::Integer;
    EXPECT_EQ(a.sub.builtin()->members[0].refer.sub.builtin()->asn1type, BuiltinKind::Boolean);
    EXPECT_NE(a, b);

    // A reference carries only its name, never a definition.
    TypeNode r{TypeNodeSub::by_ref("Other"), {}};
    EXPECT_TRUE(r.sub.is_ref());
    EXPECT_EQ(r.sub.builtin(), nullptr);
    ASSERT_NE(r.sub.ref_name(), nullptr);
    EXPECT_EQ(*r.sub.ref_name(), "Other");
}

TEST(TypeNodeDebug, RecordForms) {
    TypeNodeObjCstr open{TypeNodeObjCstr::TypeCstr{{{value(1, "id-x"), "Cause"}}}};
    // The key appears as its display text and the type name is quoted.
    EXPECT_EQ(tessar_log::debug_text(open), "TypeCstr([(id-x(1), \"Cause\")])");
    TypeNodeObjCstr vals{TypeNodeObjCstr::ValueCstr{{value(1), value(2)}, true}};
    EXPECT_EQ(tessar_log::debug_text(vals), "ValueCstr([1, 2], true)");
    EXPECT_EQ(tessar_log::debug_text(TypeNodeObjCstr{TypeNodeObjCstr::NotYet{}}), "NotYet");

    TypeNodeContentCstr cc{"Inner", std::nullopt};
    EXPECT_EQ(tessar_log::debug_text(cc), "TypeNodeContentCstr { containing: Some(\"Inner\"), encoded_by: None }");

    TypeNode r{TypeNodeSub::by_ref("A\"b"), {}};
    // The writer escapes quotes inside names: A"b prints as "A\"b".
    EXPECT_EQ(tessar_log::debug_text(r.sub), "ByRef(\"A\\\"b\")");
    TypeNodeOperation op;
    EXPECT_EQ(tessar_log::debug_text(op), "TypeNodeOperation { export: [], when: [], exec: [] }");
    op.when = {ExprItem::make_identifier("a"), ExprItem::make_number(-2), ExprItem::make_operator("==")};
    // Expression items print bare by their text, whether identifier, number or operator.
    EXPECT_EQ(tessar_log::debug_text(op), "TypeNodeOperation { export: [], when: [a, -2, ==], exec: [] }");

    TypeNodeTagCstr t;
    t.memb_vtag = 1;
    t.tag_number = std::pair<std::uint8_t, i128>{8, 30};
    // local_tag.tag_number is set apart from tag_number and appears through LocalTag's display
    // text at the end of the record.
    t.local_tag.tag_number = 30;
    EXPECT_EQ(tessar_log::debug_text(t),
              "TypeNodeTagCstr { memb_vtag: Some(1), l4list: false, val_le: false, tag_le: false, auto_pad: false, "
              "lenlen: None, vallen: None, tag_number: Some((8, 30)), "
              "local_tag: tag_class:None, tag_number:30, tag_mode:None }");

    TypeNodeBuiltin b;
    b.asn1type = BuiltinKind::Enumerated;
    b.named_values_root = {value(0, "a")};
    b.constraint.subtype_cstr = TypeNodeSubtypeCstr{value(0), value(3), std::nullopt, false, false, false};
    // The range sits in the builtin's own constraint, while the outer TypeNode's constraint stays
    // empty; both are printed in full.
    EXPECT_EQ(tessar_log::debug_text(TypeNode{TypeNodeSub::by_def(b), {}}),
              "TypeNode { sub: ByDef(TypeNodeBuiltin { asn1type: Enumerated, has_ext: false, as_group_ext: false, "
              "cstring_class: (\"???\", 255), named_values_root: [a(0)], named_values_ext: [], members: [], "
              "constraint: TypeNodeConstraint { private_tlv: false, private_per: false, tag_spread: true, "
              "obj_cstr: None, tag_cstr: None, subtype_cstr: Some(0..3), content_cstr: None } }), "
              "constraint: TypeNodeConstraint { private_tlv: false, private_per: false, tag_spread: true, "
              "obj_cstr: None, tag_cstr: None, subtype_cstr: None, content_cstr: None } }");
}

}  // namespace
}  // namespace tessar::node
