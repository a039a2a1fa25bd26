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
    std::string where;                  // where the field stands: "row[R], col[C]" in double quotes
};

// One syntax word of a class and the setting text that follows it.
struct SettingPair {
    std::string word;
    std::string value;

    bool operator==(const SettingPair&) const = default;
};

struct ObjectClass {
    std::string name;
    std::vector<ClassFieldSpec> fields;

    // `token` is an ObjectClassAssignment token.
    static Res<ObjectClass> parse(const Token& token);

    // Reads an object's settings by the syntax words of the class: first the
    // words not found, each with "--", then the found ones with their text.
    static Res<std::vector<SettingPair>> parse_object(const ObjectClass& cls,
                                                      const std::vector<std::string>& settings);
    // A copy of the declared type of the first field named `field`.
    static Box<TypeDef> field_type(const ObjectClass& cls, std::string_view field);
};

}  // namespace tessar::syntax
