/*
 * Builds small modules and checks that resolve expands a parameterised type into a SEQUENCE with
 * the actual put in. A use with no assignment survives resolution and fails only when spawned.
 * Each expansion failure must give its own error kind and, where one is given, a log line.
 */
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
    // The body was built without a tag default, so the member has no local tag even under
    // AUTOMATIC TAGS.
    EXPECT_EQ(m[1].refer.constraint.tag_cstr->local_tag, node::LocalTag::none()) << "built without a tag default";
    auto q = TypeDef::spawn(*idx.type("Q")->def, SpawnOrigin{"Q", 5}, idx);
    // Missing has no assignment, so expand left the use in place and spawn reports it.
    ASSERT_FALSE(q.ok());
    EXPECT_EQ(q.error(), Error::Impossible("DefinedParamType should have been expanded. Missing"));
}

TEST(ParamType, Failures) {
    struct Case {
        const char* body;
        Error::Kind kind;
        const char* log;
    };
    // In the second case the formal T also matches inside "OCTET STRING", which then no longer
    // parses. In the last case the A grows eightfold with each formal and passes the 1 MiB cap at
    // G.
    const Case cases[] = {
        {"P{T} ::= SEQUENCE { a T }\nX ::= P{INTEGER, BOOLEAN}", Error::Kind::ParameterizedTypeArgumentsNotMatch,
         "ParameterizedType expanding error: 2 != 1"},
        {"P{T} ::= SEQUENCE { a T, b OCTET STRING }\nX ::= P{INTEGER}", Error::Kind::SyntaxAsn1ScriptParse, ""},
        {"P{T} ::= SEQUENCE { a P{T} }\nX ::= P{INTEGER}", Error::Kind::ParameterizedTypeExpandTypeError,
         "expands into itself"},
        // Each actual names the next formal eight times over.
        {"P{A, B, C, D, E, F, G, H} ::= SEQUENCE { a A }\n"
         "X ::= P{BBBBBBBB, CCCCCCCC, DDDDDDDD, EEEEEEEE, FFFFFFFF, GGGGGGGG, HHHHHHHH, INTEGER}",
         Error::Kind::ParameterizedTypeExpandTypeError, "expands beyond"},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        Done r;
        std::string log = logged([&] { r = set.resolve(); });
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error().kind(), c.kind) << c.body;
        // An empty log text means only the error kind is checked.
        if (*c.log) { EXPECT_TRUE(contains(log, c.log)) << log; }
    }
}

}  // namespace
}  // namespace tessar::syntax
