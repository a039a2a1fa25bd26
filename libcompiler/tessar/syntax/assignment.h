#pragma once
// Type and value assignments, and what spawning hands to TypeDef::spawn.

#include <cstdint>
#include <string>

#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::node {
struct TypeNode;
}

namespace tessar::syntax {

struct TypeDef;
struct ModuleIndexes;

// Transfer syntax byte of an assignment whose module names none.
inline constexpr std::uint8_t kNoTransferSyntax = 5;

struct SpawnOrigin {
    std::string name;
    std::uint8_t transfer_syntax = kNoTransferSyntax;
};

struct TypeAssignment {
    std::string name;
    Box<TypeDef> def;
    std::uint8_t transfer_syntax = kNoTransferSyntax;

    // `token` is a TypeAssignment token.
    static Res<TypeAssignment> parse(const Token& token, std::uint8_t tag_default);
};

struct ValueAssignment {
    std::string name;
    std::string value;  // source text, read for its type when spawned
    Box<TypeDef> def;

    // `token` is a ValueAssignment token.
    static Res<ValueAssignment> parse(const Token& token);
};

}  // namespace tessar::syntax
