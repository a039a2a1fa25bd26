/*
 * Tests Renderer::create and the setters on small hand-built descriptor lists. They cover
 * dependency order and cycles, presence indexes, alias sharing of member indexes, the table chosen
 * per descriptor, and expression flattening. They also cover value-check records, failure on
 * unknown types or missing object keys, and the key order of to_json. The helpers fill only the
 * fields each test needs, and make creates a Renderer against a fixed namespace and an empty value
 * list that outlive it. The last test goes through a real compile model to check borrowing and
 * alias sharing end to end.
 */
#include "tessar/renderer.h"

#include <gtest/gtest.h>

#include "tessar/meta/mod.h"
#include "tessar/meta/test_support.h"

namespace tessar {
namespace {

using meta::CodecDesc;
using meta::CodecMember;
using meta::CodecMemberAttr;
using meta::testing_support::log_lines;
using I = meta::CodecDescInfo;
using MA = CodecMemberAttr;
using K = CodecTableMembIdx::Kind;

// display is set to the name, which is why expected records repeat it; flags are added to the
// attribute set one at a time.
CodecMember memb(std::string name, std::string refname, std::vector<MA> flags = {}) {
    CodecMember m;
    m.name = std::move(name);
    m.refname = std::move(refname);
    m.display = m.name;
    for (MA f : flags) meta::attrs_add(m.attrs, f);
    return m;
}

CodecDesc desc(std::uint16_t id, std::string name, I info, std::vector<CodecMember> members = {}) {
    CodecDesc d;
    d.id = id;
    d.name = std::move(name);
    d.info = std::move(info);
    d.members = std::move(members);
    return d;
}

std::vector<std::string> names(const std::vector<const CodecDesc*>& list) {
    std::vector<std::string> out;
    for (const CodecDesc* d : list) out.push_back(d->name);
    return out;
}

// Namespace-scope objects, so the borrowed value list and namespace outlive every Renderer that
// make creates.
const std::vector<meta::CodecValueDesc> kNoValues;
const std::string kNs = "ns";

// Reports a failed creation together with its error text.
Renderer make(const std::vector<CodecDesc>& descs, std::uint16_t method = kMethodAper) {
    Result<Renderer> r = Renderer::create(method, kNs, descs, kNoValues);
    EXPECT_TRUE(r) << debug_text(r.error());
    return std::move(r).value();
}

TEST(Renderer, DependencyOrderAndMemberTables) {
    // A ::= SEQUENCE { b B }, B ::= SEQUENCE { c C, d C }, C ::= INTEGER: B and C come after A in the table.
    std::vector<CodecDesc> descs{desc(0, "A", I::Vstru{0, 0}, {memb("b", "B")}),
                                 desc(1, "B", I::Vstru{0, 0}, {memb("c", "C"), memb("d", "C")}),
                                 desc(2, "C", I::Vint{1})};
    // The walk from A reaches B and then C; C finishes first, then B, then A.
    Renderer r = make(descs);
    EXPECT_EQ(names(r.ordered_descriptors()), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(r.ordered_map().at("A"), 2u);
    EXPECT_EQ(names(r.descriptors()), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(r.cm_members().size(), 3u);
    // B's members are laid out first because B precedes A. c sits at 0 with parent 1 and ref 2 and
    // is non-optional, so its pridx is 255; A's b lands at 2, and C has no members and keeps
    // NoMember.
    EXPECT_EQ(r.cm_members()[0], (CodecCmMemb{"c", "c", 1, 2, 0, 255}));
    EXPECT_EQ(r.cm_members()[2], (CodecCmMemb{"b", "b", 0, 1, 0, 255}));
    EXPECT_EQ(r.member_idx(), (std::vector<CodecTableMembIdx>{{K::MembIdxCm, 2}, {K::MembIdxCm, 0}, {}}));
}

TEST(Renderer, CyclesEndAndTheOneReachedSecondComesFirst) {
    // A and B name each other; walking from A, B meets A still in progress, stops there and
    // finishes first.
    std::vector<CodecDesc> descs{desc(0, "A", I::Vstru{1, 0}, {memb("b", "B", {MA::Optional, MA::BitOpt})}),
                                 desc(1, "B", I::Vstru{1, 0}, {memb("a", "A", {MA::Optional, MA::BitOpt})})};
    Renderer r = make(descs);
    EXPECT_EQ(names(r.ordered_descriptors()), (std::vector<std::string>{"B", "A"}));
}

TEST(Renderer, PresenceIndexes) {
    std::vector<CodecDesc> descs{
        desc(0, "S", I::Vstru{3, 0},
             {memb("x", "T", {MA::Optional, MA::BitOpt}), memb("y", "T"), memb("z", "T", {MA::Optional, MA::BitOpt}),
              memb("n", "T", {MA::Optional, MA::CntOpt, MA::OmmitOpt}), memb("w", "T", {MA::Optional})}),
        desc(1, "T", I::Vbool{})};
    std::optional<Renderer> r;
    // Captures the log during creation to see the Info line for the optional member with no
    // presence flag.
    std::vector<std::string> lines = log_lines([&] { r.emplace(make(descs)); });
    std::vector<std::uint16_t> pridx, attrs;
    for (const CodecCmMemb& m : r->cm_members()) {
        pridx.push_back(m.pridx);
        attrs.push_back(m.attrs);
    }
    // The BitOpt members take presence bits 0 and 1 in order; y is not optional (255), n is CntOpt
    // (254) and w has neither flag (0).
    EXPECT_EQ(pridx, (std::vector<std::uint16_t>{0, 255, 1, 254, 0}));
    // attrs is the raw flag word of each member's attribute set.
    EXPECT_EQ(attrs, (std::vector<std::uint16_t>{0x5, 0, 0x5, 0x106, 0x4}));
    EXPECT_EQ(lines, std::vector<std::string>{"[INFO] S->w is a NEVER GENERATED optional member. (renderer.cpp:435)"});
}

TEST(Renderer, AliasesShareTheirTargetsMemberIndex) {
    // S ::= SEQUENCE { a T, b T }, A1 ::= S, A2 ::= A1 (aliases carry their target's members)
    CodecDesc a1 = desc(2, "A1", I::Valias{0}, {memb("a", "T"), memb("b", "T")});
    // The alias depends only on its default member, so A1 orders after S and A2 after A1.
    a1.def_member = memb("", "S");
    CodecDesc a2 = desc(3, "A2", I::Valias{2}, {memb("a", "T"), memb("b", "T")});
    a2.def_member = memb("", "A1");
    std::vector<CodecDesc> descs{desc(0, "S", I::Vstru{0, 0}, {memb("a", "T"), memb("b", "T")}),
                                 desc(1, "T", I::Vbool{}), a1, a2};
    // Under both methods the aliases share S's entry, which is in the common table for APER and in
    // the BER table for BER.
    for (std::uint16_t method : {kMethodAper, kMethodBer}) {
        SCOPED_TRACE(method);
        Renderer r = make(descs, method);
        const K kind = method == kMethodBer ? K::MembIdxBer : K::MembIdxCm;
        EXPECT_EQ(r.member_idx()[0], (CodecTableMembIdx{kind, 0}));
        EXPECT_EQ(r.member_idx()[2], r.member_idx()[0]);
        EXPECT_EQ(r.member_idx()[3], r.member_idx()[0]);
        // Alias members add no records to either table.
        EXPECT_EQ(r.cm_members().size() + r.ber_members().size(), 2u);  // the aliases add none
        EXPECT_EQ(names(r.ordered_descriptors()), (std::vector<std::string>{"T", "S", "A1", "A2"}));
    }
}

TEST(Renderer, BerMembersForMethodCodeTwo) {
    CodecMember a = memb("a", "T", {MA::Optional, MA::BitOpt});
    a.macro_display = "C_A";
    a.local_tag.tag_class = node::TagClass::ContextSpecific;
    a.local_tag.tag_number = 3;
    // private_ sends P to the tag table even under BER.
    CodecDesc priv = desc(2, "P", I::Vstru{0, 0}, {memb("x", "T")});
    priv.private_ = true;
    std::vector<CodecDesc> descs{desc(0, "C", I::Vchoice{1}, {a}), desc(1, "T", I::Vbool{}), priv};
    Renderer r = make(descs, kMethodBer);
    ASSERT_EQ(r.ber_members().size(), 1u);
    // a is the only BitOpt optional member, so its pridx is 0; P's member goes to the tag table
    // rather than here.
    EXPECT_EQ(r.ber_members()[0], (CodecBerMemb{{"a", "a", 0, 1, 5, 0}, "C_A", a.local_tag}));
    EXPECT_EQ(r.member_idx()[0], (CodecTableMembIdx{K::MembIdxBer, 0}));
    EXPECT_EQ(r.member_idx()[2], (CodecTableMembIdx{K::MembIdxTag, 0}));  // private wins over BER
    EXPECT_TRUE(r.cm_members().empty());

    json::Value ctx = r.to_json();
    const json::Value& m = ctx.find("ber_members")->as_array()[0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.as_object()) keys.push_back(k);
    // BER records add their two keys after the six common ones.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "display", "parentid", "refid", "attrs", "pridx",
                                              "macro_display", "local_tag"}));
    EXPECT_EQ(json::to_compact(*m.find("local_tag")),
              "{\"tag_class\":\"BER_TAG_CLASS_CONTEXT_SPECIFIC\",\"tag_number\":3,\"tag_mode\":null}");
}

TEST(Renderer, TagMembersAndExpressions) {
    CodecMember x = memb("x", "T");
    x.operation.export_ = {ExprItem::make_identifier("a"), ExprItem::make_number(1), ExprItem::make_operator("&")};
    x.operation.when = {ExprItem::make_identifier("b")};
    CodecMember y = memb("y", "U");
    y.operation.exec = {ExprItem::make_identifier("a")};
    CodecDesc p = desc(0, "P", I::Vstru{0, 0}, {x, y});
    p.private_ = true;
    // memb_vtag replaces the taglen of member types that have a tag.
    p.memb_vtag = 9;
    CodecDesc t = desc(1, "T", I::Vint{2});
    t.tag_le = true;
    t.l4list = true;
    t.taglen = 2;
    t.tag = 0x1234;
    t.lenlen = 1;
    t.vallen = 4;
    CodecDesc u = desc(2, "U", I::Vint{1});  // taglen 0
    Renderer r = make({p, t, u});
    ASSERT_EQ(r.tag_members().size(), 2u);
    const CodecTagMemb& tx = r.tag_members()[0];
    // Both of T's flags are set, so both tag attribute bits are on.
    EXPECT_EQ(tx.tag_attrs, 3);
    EXPECT_EQ(tx.tag, 0x1234u);
    EXPECT_EQ(tx.taglen, 9);  // the owner's member value tag
    EXPECT_EQ(tx.lenlen, 1);
    EXPECT_EQ(tx.vallen, 4);
    // x appends three export items at 0 and one when item at 3, so its empty exec run starts at 4.
    EXPECT_EQ(std::vector<int>({tx.export_num, tx.when_num, tx.exec_num, tx.idx_export, tx.idx_when, tx.idx_exec}),
              std::vector<int>({3, 1, 0, 0, 3, 4}));
    const CodecTagMemb& ty = r.tag_members()[1];
    EXPECT_EQ(ty.taglen, 0);
    // y has a single exec item, so all three of its runs start at 4, where x left off.
    EXPECT_EQ(std::vector<int>({ty.export_num, ty.when_num, ty.exec_num, ty.idx_export, ty.idx_when, ty.idx_exec}),
              std::vector<int>({0, 0, 1, 4, 4, 4}));
    using E = meta::CodecExprDesc;
    EXPECT_EQ(r.expres(), (std::vector<E>{E{E::VarId{0, "a"}}, E{E::Value{1}}, E{E::Op{"&", "&amp;"}},
                                          E{E::VarId{1, "b"}}, E{E::VarId{0, "a"}}}));
    // Identifiers are numbered in order of first appearance; the a in y's exec reuses 0.
    EXPECT_EQ(r.vars(), (std::map<std::string, std::uint16_t>{{"a", 0}, {"b", 1}}));
}

TEST(Renderer, ValueCheckMembers) {
    CodecMember a = memb("a", "Bits");
    a.preprocess_type = meta::CodecCheckAttr::BitStrUnusedBitClear;
    a.preprocess_offset_hint = "offsetof(S, a)";
    CodecMember b = memb("b", "Int");
    b.preprocess_type = meta::CodecCheckAttr::IntRangeCheck;
    CodecMember c = memb("c", "Int");
    // NoUsing gets no value-check record, so only three are made.
    c.preprocess_type = meta::CodecCheckAttr::NoUsing;
    CodecMember d = memb("d", "E");
    d.preprocess_type = meta::CodecCheckAttr::UintRangeCheck;
    CodecDesc bits = desc(1, "Bits", I::Vbitstr{2, 3});
    bits.named_values.resize(3);
    CodecDesc in = desc(2, "Int", I::Vint{-2});
    in.lb = -5;
    CodecDesc e = desc(3, "E", I::Venum{4, 1});
    // S's first member has a check kind, so all of S's members go to the value-check table.
    Renderer r = make({desc(0, "S", I::Vstru{0, 0}, {a, b, c, d}), bits, in, e});
    ASSERT_EQ(r.ft_members().size(), 3u);
    // a has check code 1, the given offset hint, bit_width 3 from three named values, a data size
    // from the bit string's width, and both bounds absent.
    EXPECT_EQ(r.ft_members()[0], (CodecFtMemb{{"a", "a", 0, 1, 0, 255}, 1, "offsetof(S, a)", 3, "2", 65535, 65535}));
    // b has code 4, the default offset "0", and keeps its lower bound -5 while its upper bound is
    // absent.
    EXPECT_EQ(r.ft_members()[1], (CodecFtMemb{{"b", "b", 0, 2, 0, 255}, 4, "0", 0, "-2", 65535, -5}));
    EXPECT_EQ(r.ft_members()[2], (CodecFtMemb{{"d", "d", 0, 3, 0, 255}, 2, "0", 0, "1", 65535, 65535}));
    EXPECT_EQ(r.member_idx()[0], (CodecTableMembIdx{K::MembIdxFt, 0}));
}

TEST(Renderer, OpenTypeMembers) {
    CodecMember a = memb("A", "A");
    // The first member's object key makes O an open-type descriptor; the key's second field
    // becomes the IE id.
    a.objkey = meta::CodecObjKey{"id", 7, 0};
    CodecMember b = memb("B", "B");
    b.objkey = meta::CodecObjKey{"id", 9, 1};
    Renderer r = make({desc(0, "O", I::Vopentype{}, {a, b}), desc(1, "A", I::Vbool{}), desc(2, "B", I::Vnull{})});
    ASSERT_EQ(r.ot_members().size(), 2u);
    EXPECT_EQ(r.ot_members()[1], (CodecOtMemb{{"B", "B", 0, 2, 0, 255}, 9, 0, 0, 0}));

    // Without a key on b, O still uses the open-type table because of a, so b's record fails.
    b.objkey.reset();
    std::optional<Error> error;
    std::vector<std::string> lines = log_lines([&] {
        std::vector<CodecDesc> descs{desc(0, "O", I::Vopentype{}, {a, b}), desc(1, "A", I::Vbool{}),
                                     desc(2, "B", I::Vnull{})};
        Result<Renderer> f = Renderer::create(kMethodAper, kNs, descs, kNoValues);
        if (!f) error = f.error();
    });
    EXPECT_EQ(error, Error::Impossible("ot member must have ot key"));
    ASSERT_EQ(lines.size(), 1u);
    // Only the raise site logs the error.
    EXPECT_NE(lines[0].find("renderer.cpp:492] Impossible(\"ot member must have ot key\")"), std::string::npos);
}

TEST(Renderer, UnknownTypeNamesFail) {
    std::optional<Error> error;
    std::vector<std::string> lines = log_lines([&] {
        std::vector<CodecDesc> descs{desc(0, "S", I::Vstru{0, 0}, {memb("a", "Gone")})};
        Result<Renderer> f = Renderer::create(kMethodAper, kNs, descs, kNoValues);
        if (!f) error = f.error();
    });
    EXPECT_EQ(error, Error::SyntaxTypeNotFound("Gone"));
    ASSERT_EQ(lines.size(), 2u);
    // The first line comes from the ordering walk over S's members and the second from the error
    // log.
    EXPECT_NE(lines[0].find("renderer.cpp:653] SyntaxTypeNotFound(\"Gone\")"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("[ERROR] SyntaxTypeNotFound(\"Gone\") (error.cpp:", 0), 0u);
}

TEST(Renderer, SettingsAndContextKeys) {
    std::vector<CodecDesc> descs{desc(0, "A", I::Vstru{0, 0}, {memb("b", "B")}), desc(1, "B", I::Vnull{})};
    Renderer r = make(descs, kMethodUper);
    // An unknown root name changes nothing and logs nothing.
    std::vector<std::string> lines = log_lines([&] { r.set_root("Nope"); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(r.root_id(), 0);
    lines = log_lines([&] { r.set_root("B"); });
    EXPECT_EQ(r.root_id(), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"[INFO] Renderer: Set root to B, id 1 (renderer.cpp:317)"});
    r.set_fname("codec_tables.c");
    r.set_nsprefix("x_");
    r.add_userdefine_vec("inc", "a.h");
    r.add_userdefine_vec("inc", "b.h");
    r.add_userdefine_str("k", "1");
    // Both pairs with the same key are kept.
    r.add_userdefine_str("k", "2");

    json::Value ctx = r.to_json();
    std::vector<std::string> keys;
    for (const auto& [k, v] : ctx.as_object()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"method", "root_id", "fname", "namespace", "nsprefix", "descriptors",
                                              "values", "vars", "expres", "ordered_descriptors", "ordered_map",
                                              "cm_members", "ot_members", "tag_members", "ft_members",
                                              "ber_members", "member_idx", "userdefine_vec", "userdefine_str"}));
    // A has one common member at 0, and B has none.
    EXPECT_EQ(json::to_compact(*ctx.find("member_idx")), "[{\"MembIdxCm\":0},\"NoMember\"]");
    EXPECT_EQ(json::to_compact(*ctx.find("userdefine_vec")), "{\"inc\":[\"a.h\",\"b.h\"]}");
    EXPECT_EQ(json::to_compact(*ctx.find("userdefine_str")), "[[\"k\",\"1\"],[\"k\",\"2\"]]");
    EXPECT_EQ(json::to_compact(*ctx.find("cm_members")),
              "[{\"name\":\"b\",\"display\":\"b\",\"parentid\":0,\"refid\":1,\"attrs\":0,\"pridx\":255}]");
    EXPECT_EQ(*ctx.find("namespace"), json::Value("ns"));
    EXPECT_EQ(*ctx.find("nsprefix"), json::Value("x_"));
    EXPECT_EQ(*ctx.find("fname"), json::Value("codec_tables.c"));
    EXPECT_EQ(*ctx.find("method"), json::Value(0));
    // B is ordered before A because A's member refers to it.
    EXPECT_EQ(ctx.find("ordered_descriptors")->as_array()[0].find("name")->as_string(), "B");
}

TEST(Renderer, FromACompileModel) {
    using namespace meta::testing_support;
    auto seq = builtin(BuiltinKind::Sequence);
    seq.members = {member("a", ref("B")), member("b", def(BuiltinKind::Boolean), true)};
    std::vector<SpawnedType> types{spawned("A", def(std::move(seq))), spawned("B", def(BuiltinKind::Null)),
                                   spawned("C", ref("A"))};
    meta::CodecMeta m;
    // Runs the type passes to produce descriptors for A, B and C, which refers to A.
    ASSERT_TRUE(m.run_type_passes(types, context::EncodeMethod::Aper));
    Result<Renderer> r = Renderer::create(method_code(context::EncodeMethod::Aper), kNs, m);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->descriptors().size(), m.descs().size());
    // Same address, because the Renderer points into the model's list.
    EXPECT_EQ(r->descriptors()[0], &m.descs()[0]);  // borrowed, not copied
    EXPECT_EQ(r->cm_members().size(), 2u);
    EXPECT_EQ(r->cm_members()[1].pridx, 0);
    // C refers to A and so shares A's member index.
    EXPECT_EQ(r->member_idx()[m.find_desc("C")->id], r->member_idx()[m.find_desc("A")->id]);
}

}  // namespace
}  // namespace tessar
