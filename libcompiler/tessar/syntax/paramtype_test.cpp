#include "tessar/syntax/paramtype.h"

#include <gtest/gtest.h>

#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

TEST(ParamType, ExpandsAtResolution) {
    auto set = build(module("Pair{T} ::= SEQUENCE { first T, second T }\nIntPair ::= Pair{INTEGER}\n"
                            "Q ::= Missing{INTEGER}",
                            "AUTOMATIC TAGS"));
    ASSERT_TRUE(set.resolve().ok());
    ModuleIndexes idx;
    idx.types = index_by_name(set.merged.types);
    auto n = TypeDef::spawn(*idx.type("IntPair")->def, SpawnOrigin{"IntPair", 5}, idx);
    ASSERT_TRUE(n.ok());
    const auto& m = n->sub.builtin()->members;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].refer.sub.builtin()->asn1type, node::BuiltinKind::Integer);
    EXPECT_EQ(m[1].refer.constraint.tag_cstr->local_tag, node::LocalTag::none()) << "built without a tag default";
    auto q = TypeDef::spawn(*idx.type("Q")->def, SpawnOrigin{"Q", 5}, idx);
    ASSERT_FALSE(q.ok());
    EXPECT_EQ(q.error(), Error::Impossible("DefinedParamType should have been expanded. Missing"));
}

TEST(ParamType, Failures) {
    struct Case {
        const char* body;
        Error::Kind kind;
        const char* log;
    };
    const Case cases[] = {
        {"P{T} ::= SEQUENCE { a T }\nX ::= P{INTEGER, BOOLEAN}", Error::Kind::ParameterizedTypeArgumentsNotMatch,
         "ParameterizedType expanding error: 2 != 1"},
        {"P{T} ::= SEQUENCE { a T }\nX ::= P{{1..3}}", Error::Kind::SyntaxAsn1ScriptParse, ""},
        {"P{T} ::= SEQUENCE { a Q{T} }\nQ{U} ::= SEQUENCE { b P{U} }\nX ::= P{INTEGER}",
         Error::Kind::ParameterizedTypeExpandTypeError, "expands into itself"},
        {"P{T} ::= SEQUENCE { a P{T} }\nX ::= P{INTEGER}", Error::Kind::ParameterizedTypeExpandTypeError,
         "expands into itself"},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        Done r;
        std::string log = logged([&] { r = set.resolve(); });
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error().kind(), c.kind) << c.body;
        if (*c.log) { EXPECT_TRUE(contains(log, c.log)) << log; }
    }
}

// Whole identifiers only, all formal parameters at once.
TEST(ParamType, Substitution) {
    struct Case {
        const char* body;
        std::vector<std::string> formals, actuals;
        const char* want;
    };
    const Case cases[] = {
        {"SEQUENCE { a T, b OCTET STRING }", {"T"}, {"INTEGER"}, "SEQUENCE { a INTEGER, b OCTET STRING }"},
        {"A B", {"A", "B"}, {"B", "X"}, "B X"},
        {"SEQUENCE { t T, tt TT, T-x T }", {"T"}, {"BOOLEAN"}, "SEQUENCE { t BOOLEAN, tt TT, T-x BOOLEAN }"},
        {"SEQUENCE { id C.&id ({Set}), v C.&Value ({Set}{@id}) }", {"Set", "id"}, {"MySet", "zz"},
         "SEQUENCE { zz C.&id ({MySet}), v C.&Value ({MySet}{@zz}) }"},
        {"SEQUENCE (SIZE (1..max)) OF F {{Set}}", {"Set", "max"}, {"IEs", "16"},
         "SEQUENCE (SIZE (1..16)) OF F {{IEs}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(paramtype::substitute(c.body, c.formals, c.actuals), c.want) << c.body;
}

// One outer pair of braces comes off an actual parameter, no more.
TEST(ParamType, ActualLosesOneOuterBracePair) {
    const std::pair<const char*, const char*> cases[] = {
        {"{MySet}", "MySet"},
        {" { {MySet} } ", "{MySet}"},
        {"INTEGER", "INTEGER"},
        {"SEQUENCE { a INTEGER }", "SEQUENCE { a INTEGER }"},
        {"{a} | {b}", "{a} | {b}"},
        {"{", "{"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(paramtype::strip_outer_braces(in), want) << in;

    auto set = build(module("P{T} ::= SEQUENCE { a T, b OCTET STRING }\n"
                            "X ::= P{INTEGER}\nY ::= P{SEQUENCE { x BOOLEAN }}"));
    auto s = spawn_all(set);
    ASSERT_TRUE(s.get("X") && s.get("Y"));
    const auto& y = s.get("Y")->sub.builtin()->members;
    ASSERT_EQ(y.size(), 2u);
    ASSERT_TRUE(y[0].refer.sub.builtin());
    EXPECT_EQ(y[0].refer.sub.builtin()->asn1type, node::BuiltinKind::Sequence);
    EXPECT_EQ(s.get("X")->sub.builtin()->members[1].refer.sub.builtin()->asn1type, node::BuiltinKind::OctetString);
}

}  // namespace
}  // namespace tessar::syntax
