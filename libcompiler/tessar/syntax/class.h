#pragma once
// Information object classes, as their assignments are written.

#include <optional>
#include <string>
#include <vector>

#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct TypeDef;

struct ClassFieldSpec {
    std::string name;                   // with its "&"
    std::optional<std::string> syntax;  // the WITH SYNTAX word
    Box<TypeDef> type;                  // declared type of a fixed-type value field
};

struct ObjectClass {
    std::string name;
    std::vector<ClassFieldSpec> fields;

    // `token` is an ObjectClassAssignment token.
    static Res<ObjectClass> parse(const Token& token);
};

}  // namespace tessar::syntax
