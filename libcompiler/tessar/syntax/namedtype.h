#pragma once
// One named component of a SEQUENCE or CHOICE, with its EXPORT, WHEN and
// EXEC clauses and its place in the source text.

#include <optional>
#include <string>
#include <vector>

#include "tessar/expression.h"
#include "tessar/node/node.h"
#include "tessar/syntax/assignment.h"
#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct ModuleIndexes;

// The three clauses; absent when not written or when the text did not parse.
struct NamedOperation {
    std::optional<std::vector<ExprItem>> export_;
    std::optional<std::vector<ExprItem>> when;
    std::optional<std::vector<ExprItem>> exec;
};

struct NamedType {
    std::string name;
    NamedOperation operation;
    Box<TypeDef> def;
    std::size_t position = 0;

    // `token` is a NamedType token.
    static Res<NamedType> parse(const Token& token, std::uint8_t tag_default);
    Res<node::TypeNodeMember> spawn(const SpawnOrigin& origin, const ModuleIndexes& indexes) const;
    // The type carries a tag number.
    bool tagged() const;
};

}  // namespace tessar::syntax
