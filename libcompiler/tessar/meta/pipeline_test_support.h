#pragma once
// Drives source text through the syntax model and the compile model's passes,
// as a generator does, for the codec-model tests.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tessar/meta/mod.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/support.h"
#include "test_env.h"

namespace tessar::meta::pipeline {

struct Compiled {
    std::unique_ptr<CodecMeta> meta = CodecMeta::create();
    std::vector<node::SpawnedType> types;
    std::vector<syntax::SpawnedValueRecord> values;
    std::optional<Error> error;  // the first failure of any step
};

// Parses, resolves and spawns `text`, then runs add types and add values
// with `method`. Stops at the first failure and records it.
inline Compiled compile(const std::string& text, context::EncodeMethod method) {
    Compiled c;
    auto fail = [&](Error e) { c.error = std::move(e); return std::move(c); };
    auto parsed = syntax::parse_one(Rule::AsnFile, text);
    if (!parsed) return fail(Error::SyntaxAsn1FileParse("text", "Failed to parse ASN.1 file"));
    auto set = syntax::ModuleSet::from_file(*parsed);
    if (!set) return fail(set.error());
    if (auto r = set->resolve(); !r) return fail(r.error());
    if (auto r = set->spawn_types(c.types); !r) return fail(r.error());
    if (auto r = set->spawn_values(c.values); !r) return fail(r.error());
    if (auto r = c.meta->run_type_passes(c.types, method); !r) return fail(r.error());
    if (auto r = c.meta->build_values(c.values); !r) return fail(r.error());
    return c;
}

inline std::string module(const std::string& body) { return "M DEFINITIONS ::= BEGIN\n" + body + "\nEND\n"; }

inline std::string read_corpus(const std::string& name) {
    std::ifstream in(tessar_test::corpus_file(name), std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace tessar::meta::pipeline
