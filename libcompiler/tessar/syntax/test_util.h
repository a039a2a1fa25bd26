#pragma once
// Helpers shared by the syntax model's tests.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tessar-log/log.h"
#include "test_env.h"
#include "tessar/syntax/module.h"

namespace tessar::syntax::test {

// Builds a module set from source text; fails the test when it does not parse.
inline ModuleSet build(const std::string& text) {
    auto parsed = parse_one(Rule::AsnFile, text);
    EXPECT_TRUE(parsed.ok()) << "source does not parse";
    if (!parsed) return ModuleSet::create();
    auto set = ModuleSet::from_file(*parsed);
    EXPECT_TRUE(set.ok()) << (set.ok() ? "" : debug_text(set.error()));
    if (!set) return ModuleSet::create();
    return std::move(*set);
}

inline std::string module(const std::string& body, const std::string& head = "") {
    return "M DEFINITIONS " + head + " ::= BEGIN\n" + body + "\nEND\n";
}

// Reads a type text into a TypeDef.
inline Res<TypeDef> type_of(const std::string& text, std::uint8_t tag_default = kTagsNotGiven) {
    auto parsed = parse_one(Rule::Type, text);
    if (!parsed) return Err{Error::Impossible("type text does not parse: " + text)};
    return TypeDef::from_node(*parsed, tag_default);
}

// Captures what the log writes to standard output while `f` runs, with
// every level shown.
template <class F>
std::string logged(F&& f) {
    tessar_log::set_level(tessar_log::Level::Debug);
    testing::internal::CaptureStdout();
    f();
    std::string out = testing::internal::GetCapturedStdout();
    tessar_log::set_level(tessar_log::Level::Fatal);
    return out;
}

inline bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

// Resolves and spawns the types of a set; the records by name.
struct Spawned {
    std::vector<node::SpawnedType> types;
    const node::TypeNode* get(const std::string& name) const {
        for (const auto& t : types)
            if (t.name == name) return &t.node;
        return nullptr;
    }
};

inline Spawned spawn_all(ModuleSet& set) {
    Spawned s;
    auto r = set.resolve();
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : debug_text(r.error()));
    auto t = set.spawn_types(s.types);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : debug_text(t.error()));
    return s;
}

inline std::string read_corpus(const std::string& name) {
    std::ifstream in(tessar_test::corpus_file(name), std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace tessar::syntax::test
