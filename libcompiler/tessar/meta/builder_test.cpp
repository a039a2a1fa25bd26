/*
 * Checks DescBuilder from end to end. Each test assembles spawned types with the shared helpers,
 * runs build_all or a single builder's get_or_build, and then checks the descriptors: their ids,
 * member records, attributes, bounds and the lines logged on failure. A definition takes its id
 * before its members are built but is pushed after them. So a builder's own vector is in
 * post-order, while build_all's output, sorted by id, is in pre-order. The helpers below wrap
 * build_all so that a wrong outcome marks the test failed instead of reading a missing value.
 */
#include <gtest/gtest.h>

#include "tessar/meta/builder.h"
#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using namespace testing_support;
using I = CodecDescInfo;
using TS = context::TransferSyntax;

// Runs the whole build and expects success. On failure the test is marked failed and an empty
// vector comes back, so later size checks fail rather than touching an absent value.
std::vector<CodecDesc> build_ok(const std::vector<SpawnedType>& types) {
    auto r = DescBuilder::build_all(types);
    EXPECT_TRUE(r.ok());
    if (!r.ok()) return {};
    return std::move(r).value();
}

// Runs the whole build expecting an error, copying what was logged into lines when lines is given.
// An unexpected success is reported and turned into an Impossible error that matches no expected
// error, so the caller's comparison fails as well.
Error build_err(const std::vector<SpawnedType>& types, std::vector<std::string>* lines = nullptr) {
    // The result is emplaced inside the logging lambda, so it is held in an optional that outlives
    // that lambda.
    std::optional<Result<std::vector<CodecDesc>, Error>> r;
    auto l = log_lines([&] { r.emplace(DescBuilder::build_all(types)); });
    if (lines) *lines = l;
    EXPECT_FALSE(r->ok());
    if (r->ok()) return Error::Impossible("unexpected success");
    return std::move(*r).error();
}

// Looks up a descriptor by name with a linear search. A miss records a failure and returns a
// shared default descriptor, so the caller's field checks still have something to read.
const CodecDesc& find(const std::vector<CodecDesc>& d, const std::string& name) {
    for (const auto& x : d)
        if (x.name == name) return x;
    static CodecDesc none;
    ADD_FAILURE() << "no descriptor " << name;
    return none;
}

// Wraps a member list in a definition of a constructed builtin kind: SEQUENCE unless k says
// otherwise, and the tests pass SequenceOf for lists.
TypeNode seq(std::vector<TypeNodeMember> members, BuiltinKind k = BuiltinKind::Sequence) {
    auto b = builtin(k);
    b.members = std::move(members);
    return def(std::move(b));
}

// Ids are handed out in pre-order: T gets 0 before its members are visited, then a gets 1, b gets
// 2 and c gets 3. Pushes happen after the members are built, giving a, c, b, T.
TEST(DescBuilder, PreOrderIdsPostOrderPushes) {
    std::vector<SpawnedType> types{spawned(
        "T", seq({member("a", def(BuiltinKind::Integer)), member("b", seq({member("c", def(BuiltinKind::Boolean))}))}))};
    DescBuilder b(types);
    auto p = b.get_or_build("T");
    ASSERT_TRUE(p.ok());
    std::vector<std::string> pushed;
    std::vector<int> ids;
    for (const auto& d : b.descs()) {
        pushed.push_back(d.name);
        ids.push_back(d.id);
    }
    EXPECT_EQ(pushed, (std::vector<std::string>{"T::a", "T::b::c", "T::b", "T"}));
    // Each id is a pre-order rank and each vector slot a post-order rank, so T is id 0 but sits at
    // slot 3.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(b.positions().at("T"), 3u);
    EXPECT_EQ(b.positions().at("T::b::c"), 1u);

    // build_all sorts by id, so slot i holds id i and T comes first. Member refnames name inline
    // types by their path.
    auto all = build_ok(types);
    ASSERT_EQ(all.size(), 4u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].id, i);
    EXPECT_EQ(all[0].members[1].refname, "T::b");
    EXPECT_EQ(all[2].members[0].refname, "T::b::c");
    EXPECT_EQ(all[0].asn1type.first, "ASN1_TYPE_SEQUENCE");
    EXPECT_EQ(all[0].asn1type.second, 10);
}

TEST(DescBuilder, MemberReferencesAndAliases) {
    // A ::= SEQUENCE { x B, y C }, B ::= INTEGER (0..7), C ::= B, D ::= C
    auto bdef = builtin(BuiltinKind::Integer);
    bdef.constraint.subtype_cstr = range(value(0), value(7));
    std::vector<SpawnedType> types{spawned("A", seq({member("x", ref("B")), member("y", ref("C"))})),
                                   spawned("B", def(std::move(bdef))), spawned("C", ref("B")),
                                   spawned("D", ref("C"))};
    auto all = build_ok(types);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "A");
    EXPECT_EQ(all[1].name, "B");  // reached first through A's member
    EXPECT_EQ(all[2].name, "C");
    EXPECT_EQ(all[3].name, "D");
    EXPECT_EQ(all[0].members[0].refname, "B");
    EXPECT_EQ(all[0].members[1].refname, "C");

    // An alias points at its target's id through Valias, takes over the target's bounds and kind,
    // and records the target as a def_member. That def_member's name is the target name with its
    // first letter lowered, and it has no source position.
    const auto& c = all[2];
    EXPECT_EQ(c.info, (I::Valias{1}));
    EXPECT_TRUE(c.def_info.is<I::Vnull>());
    EXPECT_EQ(c.lb, std::optional<i128>(0));
    EXPECT_EQ(c.ub, std::optional<i128>(7));
    EXPECT_EQ(c.asn1type.first, "ASN1_TYPE_INTEGER");
    ASSERT_TRUE(c.def_member.has_value());
    EXPECT_EQ(c.def_member->refname, "B");
    EXPECT_EQ(c.def_member->name, "b");
    EXPECT_FALSE(c.def_member->comments.position.has_value());

    // Aliases chain one step at a time: D points at C's id 2, not through to B.
    const auto& d = all[3];
    EXPECT_EQ(d.info, (I::Valias{2}));
    EXPECT_EQ(d.def_member->refname, "C");
}

// A is met first but takes its id only after B and B's two inline members are built. So B is 0,
// B::y is 1, B::z is 2 and A is 3, and A copies B's member list, refnames included.
TEST(DescBuilder, AliasIdComesAfterItsTarget) {
    std::vector<SpawnedType> types{
        spawned("A", ref("B")),
        spawned("B", seq({member("y", def(BuiltinKind::Integer)), member("z", def(BuiltinKind::Null))}))};
    auto all = build_ok(types);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "B");
    EXPECT_EQ(all[3].name, "A");
    EXPECT_EQ(all[3].info, (I::Valias{0}));
    ASSERT_EQ(all[3].members.size(), 2u);
    EXPECT_EQ(all[3].members[0].refname, "B::y");
}

// A CHOICE counts its root alternatives in Vchoice and its extensions in extnum. A SEQUENCE's
// Vstru counts the optional root members (here only r1) and then the extension members (e1 and
// e2).
TEST(DescBuilder, KindsAndCounts) {
    auto choice = builtin(BuiltinKind::Choice);
    for (const char* n : {"r1", "r2", "r3"}) choice.members.push_back(member(n, def(BuiltinKind::Null)));
    // The third argument of member marks the member optional and the fourth marks it an extension.
    for (const char* n : {"e1", "e2"}) choice.members.push_back(member(n, def(BuiltinKind::Null), false, true));
    choice.has_ext = true;

    auto sequence = builtin(BuiltinKind::Sequence);
    sequence.members.push_back(member("r0", def(BuiltinKind::Null)));
    sequence.members.push_back(member("r1", def(BuiltinKind::Null), true));
    sequence.members.push_back(member("e1", def(BuiltinKind::Null), true, true));
    sequence.members.push_back(member("e2", def(BuiltinKind::Null), true, true));

    auto cstr = builtin(BuiltinKind::CharString);
    cstr.cstring_class = {"ASN_CSTYPE_IA5STRING", 3};

    std::vector<SpawnedType> types{spawned("Ch", def(std::move(choice))), spawned("Sq", def(std::move(sequence))),
                                   spawned("Cs", def(std::move(cstr))),   spawned("Bs", def(BuiltinKind::BitString)),
                                   spawned("Os", def(BuiltinKind::OctetString)), spawned("Re", def(BuiltinKind::Real)),
                                   spawned("Lst", seq({member("INTEGER", def(BuiltinKind::Integer))},
                                                      BuiltinKind::SequenceOf))};
    auto all = build_ok(types);
    const auto& ch = find(all, "Ch");
    EXPECT_EQ(ch.info, (I::Vchoice{3}));
    EXPECT_EQ(ch.extnum, 2);
    EXPECT_EQ(ch.attrs.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::Ext});
    EXPECT_EQ(ch.asn1type.second, 7);
    const auto& sq = find(all, "Sq");
    EXPECT_EQ(sq.info, (I::Vstru{1, 2}));
    // An optional root member carries Optional then BitOpt; an extension member adds Ext after
    // those two.
    EXPECT_EQ(sq.members[1].attrs.flags, (std::vector<CodecMemberAttr>{CodecMemberAttr::Optional, CodecMemberAttr::BitOpt}));
    EXPECT_EQ(sq.members[2].attrs.flags, (std::vector<CodecMemberAttr>{CodecMemberAttr::Optional, CodecMemberAttr::BitOpt,
                                                                        CodecMemberAttr::Ext}));
    EXPECT_EQ(find(all, "Cs").info, (I::Vcharstr{{"ASN_CSTYPE_IA5STRING", 3}, 2}));
    EXPECT_EQ(find(all, "Cs").asn1type.second, 1);
    EXPECT_EQ(find(all, "Bs").info, (I::Vbitstr{0, 2}));
    EXPECT_EQ(find(all, "Bs").asn1type.second, 4);
    EXPECT_EQ(find(all, "Os").info, (I::Voctstr{0, 2}));
    EXPECT_EQ(find(all, "Re").asn1type, (std::pair<std::string_view, std::uint8_t>{"ASN1_TYPE_REAL", 14}));
    // A SEQUENCE OF gets Vlist and a single element member named under the list's path.
    const auto& lst = find(all, "Lst");
    EXPECT_EQ(lst.info, (I::Vlist{false}));
    ASSERT_EQ(lst.members.size(), 1u);
    EXPECT_EQ(lst.members[0].refname, "Lst::INTEGER");
}

TEST(DescBuilder, EnumeratedItemsAndLimits) {
    // ENUMERATED { a, b, c(5), d } as the syntax model numbers and sorts it.
    auto e = builtin(BuiltinKind::Enumerated);
    // Root items keep their given order and numbers. The third argument of value becomes the
    // item's comment position, with no text.
    e.named_values_root = {value(0, "a", 10), value(1, "b", 13), value(2, "d", 21), value(5, "c", 16)};
    // The extension entry with neither number nor name is dropped, so x alone counts as an
    // extension. Venum{3, 1} holds the root count less one (4 items give 3) and then the extension
    // count.
    e.named_values_ext = {value(std::nullopt, std::nullopt), value(6, "x", 30)};
    auto all = build_ok({spawned("E", def(std::move(e)))});
    ASSERT_EQ(all.size(), 1u);
    std::vector<std::pair<std::string, long long>> got;
    for (const auto& nv : all[0].named_values) got.emplace_back(nv.name, static_cast<long long>(nv.value));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, long long>>{{"a", 0}, {"b", 1}, {"d", 2}, {"c", 5}, {"x", 6}}));
    EXPECT_EQ(all[0].info, (I::Venum{3, 1}));
    EXPECT_EQ(all[0].named_values[3].comments.position, std::optional<std::size_t>(16));
    EXPECT_FALSE(all[0].named_values[3].comments.text.has_value());

    // Items without a number count positions in the list built so far.
    auto bits = builtin(BuiltinKind::BitString);
    // p has no number and nothing is in the list yet, so it gets 0. r comes after p and q, so it
    // gets 2, its position, and not q's number plus one.
    bits.named_values_root = {value(std::nullopt, "p"), value(7, "q"), value(std::nullopt, "r")};
    all = build_ok({spawned("B", def(std::move(bits)))});
    EXPECT_EQ(all[0].named_values[2].value, 2);

    auto big = builtin(BuiltinKind::Enumerated);
    // 256 root items are the most that fit, since the count less one is 255.
    for (int i = 0; i < 256; ++i) big.named_values_root.push_back(value(i, "v" + std::to_string(i)));
    all = build_ok({spawned("E256", def(big))});
    EXPECT_EQ(all[0].info, (I::Venum{255, 1}));

    // A 257th item fails, and so does an ENUMERATED with no items at all. The failure is logged on
    // two lines, and both carry the error.
    big.named_values_root.push_back(value(256, "v256"));
    std::vector<std::string> lines;
    EXPECT_EQ(build_err({spawned("E257", def(big))}, &lines), Error::LargeEnumerateNotSupported("E257"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("builder.cpp:441] LargeEnumerateNotSupported(\"E257\")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] LargeEnumerateNotSupported(\"E257\")") , 0u);
    EXPECT_EQ(build_err({spawned("E0", def(BuiltinKind::Enumerated))}), Error::LargeEnumerateNotSupported("E0"));
}

// ConstrFull is set only when both bounds have a value. An extensible range with additions still
// counts as full and adds two more flags in a fixed order.
TEST(DescBuilder, BoundsAndConstraintFlags) {
    struct Case {
        TypeNodeSubtypeCstr range;
        bool constr_full;
    };
    TypeNodeSubtypeCstr ext = range(value(0), value(255));
    ext.extensible = true;
    ext.has_additions = true;
    const Case cases[] = {
        {range(value(0), value(255)), true},
        {range(value(0), value(std::nullopt)), false},
        {range(value(std::nullopt), value(0)), false},
        {ext, true},
    };
    for (const auto& c : cases) {
        auto b = builtin(BuiltinKind::Integer);
        b.constraint.subtype_cstr = c.range;
        auto all = build_ok({spawned("I", def(std::move(b)))});
        EXPECT_EQ(attrs_contains(all[0].attrs, CodecTypeAttr::ConstrFull), c.constr_full) << c.range.display();
    }
    auto b = builtin(BuiltinKind::Integer);
    b.constraint.subtype_cstr = ext;
    auto all = build_ok({spawned("I", def(std::move(b)))});
    EXPECT_EQ(all[0].attrs.flags, (std::vector<CodecTypeAttr>{CodecTypeAttr::ConstrFull,
                                                               CodecTypeAttr::HasExtensionSubtypeConstraint,
                                                               CodecTypeAttr::ConstrExt}));

    b = builtin(BuiltinKind::OctetString);
    // A bound given as a name without a number is kept as an import name with no value. A bound
    // with a number keeps only the number, even when it is also named.
    b.constraint.subtype_cstr = range(value(std::nullopt, "minLen"), value(9, "maxLen"));
    // The narrowed pair fills the separate narrowed bounds, here only the lower one.
    b.constraint.subtype_cstr->narrowed = std::pair{value(2), value(std::nullopt)};
    // A contents constraint puts the contained type's name into containing.
    b.constraint.content_cstr = TypeNodeContentCstr{"Inner", "per"};
    all = build_ok({spawned("O", def(std::move(b)))});
    EXPECT_EQ(all[0].lb_import, std::optional<std::string>("minLen"));
    EXPECT_FALSE(all[0].lb.has_value());
    EXPECT_EQ(all[0].ub, std::optional<i128>(9));
    EXPECT_FALSE(all[0].ub_import.has_value());
    EXPECT_EQ(all[0].lb_narrowed, std::optional<i128>(2));
    EXPECT_FALSE(all[0].ub_narrowed.has_value());
    EXPECT_EQ(all[0].containing, std::optional<std::string>("Inner"));
}

TEST(DescBuilder, TlvSettingsAndTags) {
    auto b = builtin(BuiltinKind::Sequence);
    TypeNodeTagCstr t;
    // The tag number is 128 bits wide, but the descriptor keeps only its low 64 bits: 2^64 +
    // 0x1234 becomes 0x1234. The first half of the pair becomes taglen.
    t.tag_number = std::pair<std::uint8_t, i128>{2, (static_cast<i128>(1) << 64) + 0x1234};
    t.lenlen = 1;
    t.vallen = 16;
    t.memb_vtag = 3;
    t.l4list = true;
    t.tag_le = true;
    b.constraint.private_tlv = true;
    b.constraint.tag_cstr = t;
    b.as_group_ext = true;
    auto m = member("a", def(BuiltinKind::Integer));
    // A member's local tag comes from the constraint on its reference, and its position becomes
    // the member's comment position.
    m.refer.constraint.tag_cstr->local_tag = {node::TagClass::ContextSpecific, 0, node::TagMode::Implicit};
    m.position = 77;
    m.group_ext = true;
    b.members.push_back(m);
    // A group extension member lists the member names of its inline group in group_ext_names.
    auto g = builtin(BuiltinKind::Sequence);
    g.as_group_ext = true;
    g.members.push_back(member("g1", def(BuiltinKind::Null)));
    g.members.push_back(member("g2", def(BuiltinKind::Null)));
    b.members.push_back(member("grp", def(std::move(g))));
    b.members.back().group_ext = true;
    b.members.back().extended = true;

    auto all = build_ok({spawned("S", def(std::move(b)))});
    const auto& s = find(all, "S");
    EXPECT_EQ(s.tag, 0x1234u);  // low 64 bits
    EXPECT_EQ(s.taglen, 2);
    EXPECT_EQ(s.lenlen, 1);
    EXPECT_EQ(s.vallen, 16);
    EXPECT_EQ(s.memb_vtag, std::optional<std::uint8_t>(3));
    EXPECT_TRUE(s.l4list && s.tag_le && !s.val_le && !s.auto_pad);
    EXPECT_TRUE(s.private_);
    EXPECT_TRUE(s.as_group_ext);
    EXPECT_EQ(s.attrs.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::HasTag});
    EXPECT_EQ(s.members[0].local_tag, (node::LocalTag{node::TagClass::ContextSpecific, 0, node::TagMode::Implicit}));
    EXPECT_EQ(s.members[0].comments.position, std::optional<std::size_t>(77));
    EXPECT_EQ(s.members[1].group_ext_names, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(s.members[1].attrs.flags, (std::vector<CodecMemberAttr>{CodecMemberAttr::Ext, CodecMemberAttr::GroupExt}));
    // The member record carries the enclosing node's tag, never the definition's.
    const auto& a = find(all, "S::a");
    EXPECT_EQ(a.local_tag, node::LocalTag::none());
    EXPECT_EQ(a.tag, 0u);
}

// Only a value constraint whose flag is set marks the referenced named type as a key. The same
// constraint with the flag clear leaves Criticality unmarked.
TEST(DescBuilder, KeyValueConstraintMarksTheReferencedType) {
    auto m = member("id", ref("ProtocolIE-ID"));
    m.refer.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::ValueCstr{{value(1)}, true}};
    auto n = member("crit", ref("Criticality"));
    n.refer.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::ValueCstr{{value(1)}, false}};
    auto crit = builtin(BuiltinKind::Enumerated);
    crit.named_values_root = {value(0, "reject")};
    auto all = build_ok({spawned("Field", seq({m, n})), spawned("ProtocolIE-ID", def(BuiltinKind::Integer)),
                         spawned("Criticality", def(std::move(crit)))});
    EXPECT_TRUE(find(all, "ProtocolIE-ID").is_key);
    EXPECT_FALSE(find(all, "Criticality").is_key);
}

TEST(DescBuilder, OpenTypes) {
    // An open type is a reference to "*" carrying a type constraint, and each entry pairs a key
    // value with the name of the type it selects.
    TypeNode value_field = ref("*");
    value_field.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{
        {value(1, "id-Cause"), "Cause"},
        {value(2, "id-ue"), "id-RAN-UE-ID"},
        {value(3, "id-none"), "--"},
        {value(4, "id-anon"), "Anonymous"},
    }}};
    std::vector<SpawnedType> types{spawned("IE", seq({member("value", value_field)})),
                                   spawned("Cause", def(BuiltinKind::Integer)),
                                   spawned("id-RAN-UE-ID", def(BuiltinKind::Integer))};
    std::vector<CodecDesc> all;
    // The Anonymous entry is warned about in four lines and gets no member. The "--" entry also
    // gets no member, and no warning.
    auto lines = log_lines([&] { all = build_ok(types); });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[WARN] Anonymous type constraint is not supported yet (builder.cpp:219)");
    EXPECT_EQ(lines[1], "[WARN] >> Open type name: \"IE::value\" (builder.cpp:220)");
    EXPECT_EQ(lines[2], "[WARN] >> Type constraint: \"Anonymous\" (builder.cpp:221)");
    EXPECT_EQ(lines[3], "[WARN] >> This type constraint will not be generated (builder.cpp:222)");

    const auto& ot = find(all, "IE::value");
    EXPECT_EQ(ot.info, (I::Vopentype{}));
    EXPECT_EQ(ot.asn1type, (std::pair<std::string_view, std::uint8_t>{"ASN1_TYPE_OPENTYPE", 16}));
    EXPECT_EQ(ot.attrs.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::HasPdu});
    ASSERT_EQ(ot.members.size(), 2u);
    // An alternative's name comes from the type name with a leading "id-" removed and the first
    // letter lowered, so id-RAN-UE-ID gives rAN-UE-ID. objkey holds the id name, its number and
    // the entry's position in the object set.
    EXPECT_EQ(ot.members[0].name, "cause");
    EXPECT_EQ(ot.members[0].refname, "Cause");
    EXPECT_EQ(ot.members[0].objkey, (CodecObjKey{"id-Cause", 1, 0}));
    EXPECT_EQ(ot.members[1].name, "rAN-UE-ID");
    EXPECT_EQ(ot.members[1].objkey, (CodecObjKey{"id-ue", 2, 1}));
    EXPECT_TRUE(ot.members[1].attrs.flags.empty());
    // IE's member refers to the open type by its path; IE::value took id 1 before Cause took id 2.
    EXPECT_EQ(find(all, "IE").members[0].refname, "IE::value");
    // Referenced object types are built as named types of their own, in spawn order.
    EXPECT_EQ(find(all, "Cause").id, 2);

    // "id-" alone gives an empty name, and "Xid-id-Y" gives xY.
    EXPECT_EQ(CodecMember::for_object("id-", "k", 0, 0).name, "");
    EXPECT_EQ(CodecMember::for_object("Xid-id-Y", "k", 0, 0).name, "xY");

    // An unresolved object set gives no members.
    TypeNode pending = ref("*");
    pending.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::NotYet{}};
    all = build_ok({spawned("P", pending)});
    EXPECT_TRUE(all[0].members.empty());
}

// Fault mend: one type under several ids of one object set would give the
// alternatives one name; shared names are taken from the ids instead, and a
// name still shared gets the object's position.
TEST(DescBuilder, OpenTypeAlternativesOfOneTypeUnderSeveralIds) {
    // An entry whose type appears under more than one id takes its name from the id instead. UE-ID
    // under id-UE-ID and id-UE-ID-2 gives uE-ID and uE-ID-2, and Cause gives cause and extra.
    TypeNode value_field = ref("*");
    value_field.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{
        {value(0, "id-UE-ID"), "UE-ID"},
        {value(1, "id-Cause"), "Cause"},
        {value(2, "id-UE-ID-2"), "UE-ID"},
        {value(3, "id-Old"), "Old"},
        {value(4, "id-Old"), "Old"},
        {value(5, "id-Extra"), "Cause"},
        {value(6, "id-More"), "Extra"},
    }}};
    auto all = build_ok({spawned("IE", seq({member("value", value_field)})), spawned("UE-ID", def(BuiltinKind::Integer)),
                         spawned("Cause", def(BuiltinKind::Integer)), spawned("Old", def(BuiltinKind::Null)),
                         spawned("Extra", def(BuiltinKind::Null))});
    std::vector<std::string> names, refnames;
    for (const auto& m : find(all, "IE::value").members) {
        names.push_back(m.name);
        refnames.push_back(m.refname);
    }
    // Names still equal after that get a hyphen and the entry's position. Both Old entries give
    // old, so they become old-3 and old-4. Cause under id-Extra and Extra under id-More both give
    // extra, so they become extra-5 and extra-6. Refnames keep the type names.
    EXPECT_EQ(names, (std::vector<std::string>{"uE-ID", "cause", "uE-ID-2", "old-3", "old-4", "extra-5", "extra-6"}));
    EXPECT_EQ(refnames, (std::vector<std::string>{"UE-ID", "Cause", "UE-ID", "Old", "Old", "Cause", "Extra"}));
}

TEST(DescBuilder, OpenTypeFailures) {
    // A bare open type with no object constraint is refused with a logged error.
    TypeNode bare = ref("*");
    std::vector<std::string> lines;
    EXPECT_EQ(build_err({spawned("Bare", bare)}, &lines), Error::OpenTypeConstraintIsNotTypeConstraint("Bare"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("builder.cpp:127] OpenTypeConstraintIsNotTypeConstraint(\"Bare\")"), std::string::npos);

    // A value constraint on an open type gives an Impossible error that quotes the constraint's
    // display text, and nothing is logged.
    TypeNode v = ref("*");
    v.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::ValueCstr{{value(1)}, false}};
    EXPECT_EQ(build_err({spawned("V", v)}, &lines),
              Error::Impossible("type V: unexpected constraint: ValueCstr([1], false)"));
    EXPECT_TRUE(lines.empty());

    // A key value without a name fails at one logged check. A named key without a number fails at
    // a different check, and e.line() tells the two apart.
    TypeNode nokey = ref("*");
    nokey.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{{value(1), "Cause"}}}};
    Error e = build_err({spawned("K", nokey), spawned("Cause", def(BuiltinKind::Null))}, &lines);
    EXPECT_EQ(e.line(), 200u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("builder.cpp:200] UnexpectedGrammarNode("), std::string::npos);
    nokey.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{{value(std::nullopt, "id-k"), "Cause"}}}};
    e = build_err({spawned("K", nokey), spawned("Cause", def(BuiltinKind::Null))});
    EXPECT_EQ(e.line(), 202u);
}

TEST(DescBuilder, UnknownAndStrayNames) {
    std::vector<std::string> lines;
    // A reference to a type that was never spawned fails with SyntaxTypeNotFound and is logged
    // twice; the second line starts with [ERROR].
    EXPECT_EQ(build_err({spawned("A", seq({member("x", ref("Missing"))}))}, &lines),
              Error::SyntaxTypeNotFound("Missing"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("builder.cpp:109] SyntaxTypeNotFound(\"Missing\")"), std::string::npos);
    EXPECT_EQ(lines[1].find("[ERROR] SyntaxTypeNotFound(\"Missing\")"), 0u);

    std::vector<SpawnedType> types{spawned("A", seq({member("x", def(BuiltinKind::Null))}))};
    DescBuilder b(types);
    ASSERT_TRUE(b.get_or_build("A").ok());
    std::optional<Result<std::size_t, Error>> r;
    // Inline member types are recorded under their path in positions but not in the name index
    // that get_or_build searches. So asking for A::x fails even after it was built.
    lines = log_lines([&] { r.emplace(b.get_or_build("A::x")); });
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->error(), Error::Impossible("A::x not in hash table"));
    EXPECT_NE(lines.at(0).find("builder.cpp:102]"), std::string::npos);
}

TEST(DescBuilder, TransferSyntaxOfNamedAndInlineTypes) {
    // An aligned-PER module's SEQUENCE with an inline INTEGER: the member type
    // takes the enclosing type's transfer syntax, not the command line's.
    std::vector<SpawnedType> types{
        spawned("P", seq({member("i", def(BuiltinKind::Integer)), member("o", ref("Q"))}), 0),
        spawned("Q", seq({member("j", def(BuiltinKind::Integer))}), 1),
        spawned("N", seq({member("k", def(BuiltinKind::Integer))}))};
    auto all = build_ok(types);
    EXPECT_EQ(find(all, "P").stdoid, TS::IsoItuTAsn1PerBasicAligned);
    EXPECT_EQ(find(all, "P::i").stdoid, TS::IsoItuTAsn1PerBasicAligned);
    // Q keeps its own syntax even though it is reached through P's member o; only inline types
    // inherit.
    EXPECT_EQ(find(all, "Q").stdoid, TS::IsoItuTAsn1PerBasicUnaligned);
    EXPECT_EQ(find(all, "Q::j").stdoid, TS::IsoItuTAsn1PerBasicUnaligned);
    EXPECT_FALSE(find(all, "N").stdoid.has_value());
    EXPECT_FALSE(find(all, "N::k").stdoid.has_value());

    // An open type written as a member follows the same rule.
    TypeNode ot = ref("*");
    ot.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::NotYet{}};
    all = build_ok({spawned("W", seq({member("v", ot)}), 0)});
    EXPECT_EQ(find(all, "W::v").stdoid, TS::IsoItuTAsn1PerBasicAligned);
}

// Each cycle stops with an Impossible error naming the type where the cycle was entered, instead
// of using the BUILDING marker as a position. A ::= B, B ::= A therefore names A.
TEST(DescBuilder, RecursiveTypeFailsInsteadOfIndexingTheMarker) {
    std::vector<std::string> lines;
    // R ::= SEQUENCE { next R OPTIONAL }
    EXPECT_EQ(build_err({spawned("R", seq({member("next", ref("R"), true)}))}, &lines),
              Error::Impossible("type R refers to itself recursively"));
    ASSERT_EQ(lines.size(), 1u);
    // A ::= B, B ::= A
    EXPECT_EQ(build_err({spawned("A", ref("B")), spawned("B", ref("A"))}),
              Error::Impossible("type A refers to itself recursively"));
    // S ::= S
    EXPECT_EQ(build_err({spawned("S", ref("S"))}), Error::Impossible("type S refers to itself recursively"));
}

// Each narrow count is checked against its 8-bit field, and 256 fails for each one. 255 root
// alternatives still build.
TEST(DescBuilder, NarrowFieldsThatDoNotFitFail) {
    auto choice = builtin(BuiltinKind::Choice);
    for (int i = 0; i < 256; ++i) choice.members.push_back(member("m" + std::to_string(i), ref("N")));
    std::vector<std::string> lines;
    EXPECT_EQ(build_err({spawned("C", def(choice)), spawned("N", def(BuiltinKind::Null))}, &lines),
              Error::Impossible("type C: 256 root alternatives do not fit in 8 bits"));
    EXPECT_EQ(lines.size(), 1u);
    choice.members.pop_back();
    EXPECT_EQ(build_ok({spawned("C", def(choice)), spawned("N", def(BuiltinKind::Null))})[0].info, (I::Vchoice{255}));

    auto sequence = builtin(BuiltinKind::Sequence);
    for (int i = 0; i < 256; ++i) sequence.members.push_back(member("m" + std::to_string(i), ref("N"), false, true));
    EXPECT_EQ(build_err({spawned("S", def(sequence)), spawned("N", def(BuiltinKind::Null))}),
              Error::Impossible("type S: 256 extension members do not fit in 8 bits"));
    // Turning the extensions into optional root members moves the overflow to the optional count.
    for (auto& m : sequence.members) m.extended = false, m.optional = true;
    EXPECT_EQ(build_err({spawned("S", def(sequence)), spawned("N", def(BuiltinKind::Null))}),
              Error::Impossible("type S: 256 optional root members do not fit in 8 bits"));

    // Object key numbers must fit in 16 bits. 70000 fails with an error naming the key, its number
    // and its position; 65535 passes.
    TypeNode ot = ref("*");
    ot.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{{value(70000, "id-big"), "N"}}}};
    EXPECT_EQ(build_err({spawned("O", ot), spawned("N", def(BuiltinKind::Null))}),
              Error::Impossible("type O: object key id-big (70000) at position 0 does not fit in 16 bits"));
    ot.constraint.obj_cstr = TypeNodeObjCstr{TypeNodeObjCstr::TypeCstr{{{value(65535, "id-top"), "N"}}}};
    EXPECT_EQ(build_ok({spawned("O", ot), spawned("N", def(BuiltinKind::Null))})[0].members[0].objkey,
              (CodecObjKey{"id-top", 65535, 0}));
}

TEST(DescBuilder, MoreThan65536DescriptorsFail) {
    // One SEQUENCE with 65536 inline members needs 65537 ids; the last one
    // handed out would be 65536, which no 16-bit id holds.
    auto big = builtin(BuiltinKind::Sequence);
    big.members.reserve(65536);
    for (int i = 0; i < 65535; ++i) big.members.push_back(member("m" + std::to_string(i), def(BuiltinKind::Null)));
    // This member would take id 65536: Big holds 0 and the 65535 members before this one hold 1 to
    // 65535.
    big.members.push_back(member("one-more", def(BuiltinKind::Null)));
    std::vector<SpawnedType> types;
    types.push_back(spawned("Big", def(std::move(big))));
    EXPECT_EQ(build_err(types),
              Error::Impossible("type Big::one-more: more than 65536 descriptors, ids do not fit in 16 bits"));
}

TEST(DescBuilder, DeepReferenceChainsStopCleanly) {
    std::vector<SpawnedType> types;
    // Each type is an alias of the next, so building the first recurses 5000 levels before
    // reaching the definition, and it hits the depth limit.
    for (int i = 0; i < 5000; ++i) types.push_back(spawned("T" + std::to_string(i), ref("T" + std::to_string(i + 1))));
    types.push_back(spawned("T5000", def(BuiltinKind::Null)));
    Error e = build_err(types);
    EXPECT_NE(e.text().find("types nest too deeply"), std::string::npos);

    // The remaining types run from T4700 to T5000, which makes 301 descriptors. The definition
    // T5000 takes id 0 and each alias takes its id after its target, so T4700 ends with id 300 and
    // points at T4701's id 299.
    types.erase(types.begin(), types.begin() + 4700);  // a chain of 300 still builds
    auto all = build_ok(types);
    EXPECT_EQ(all.size(), 301u);
    EXPECT_EQ(all.back().info, (I::Valias{299}));

    // Nesting written inline is bounded the same way.
    TypeNode nested = def(BuiltinKind::Null);
    // Each round wraps the previous node as the only member of a new SEQUENCE, giving 1200 levels
    // of inline nesting.
    for (int i = 0; i < 1200; ++i) {
        auto b = builtin(BuiltinKind::Sequence);
        b.members.push_back(member("m", std::move(nested)));
        nested = def(std::move(b));
    }
    types.clear();
    types.push_back(spawned("Deep", std::move(nested)));
    e = build_err(types);
    EXPECT_NE(e.text().find("types nest too deeply"), std::string::npos);
}

}  // namespace
}  // namespace tessar::meta
