#pragma once
// Information objects and object sets, as their assignments are written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct TypeDef;
struct ModuleIndexes;

// One object's text for a field, with the field's declared type when it is a
// fixed-type value field.
struct FieldValue {
    std::string value;
    Box<TypeDef> type;
};

struct ObjectDef {
    struct Reference {
        std::string name;
    };
    struct Definition {
        std::vector<std::string> settings;
    };
    std::variant<Reference, Definition> v;

    // `token` is an Object token.
    static Res<ObjectDef> parse(const Token& token);
};

struct ObjectSetElement {
    struct SetRef {
        std::string name;
    };
    std::variant<SetRef, Box<ObjectDef>> v;
};

struct ObjectAssignment {
    std::string name;
    std::string class_;
    Box<ObjectDef> object;

    // `token` is an ObjectAssignment token.
    static Res<ObjectAssignment> parse(const Token& token);
};

struct ObjectSetAssignment {
    std::string name;
    std::string class_;
    std::vector<ObjectSetElement> elements;
    // How many of `elements` stand before the extension marker.
    std::size_t root_count = 0;

    // `token` is an ObjectSetAssignment token.
    static Res<ObjectSetAssignment> parse(const Token& token);

    // One entry per object, in element order, referenced sets in place. An
    // empty result becomes one entry with an empty text and the field's type.
    static Res<std::vector<FieldValue>> expand_field(const ObjectSetAssignment& set, std::string_view field,
                                                     const ModuleIndexes& indexes);
};

namespace objectdef {

// Appends the elements of one ElementSetSpec to `set.elements`.
Done parse_elements(ObjectSetAssignment& set, const Token& spec);

// The text that `object` (of class `cls`) writes for `field`, and the field's
// declared type; none when the object, class or field cannot be found.
std::optional<std::pair<std::string, Box<TypeDef>>> field_value(const ObjectDef& object, std::string_view cls,
                                                                std::string_view field, const ModuleIndexes& indexes);

}  // namespace objectdef
}  // namespace tessar::syntax
