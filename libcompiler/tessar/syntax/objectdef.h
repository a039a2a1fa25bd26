#pragma once
// Information objects and object sets, as their assignments are written.

#include <string>
#include <variant>
#include <vector>

#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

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

    // `token` is an ObjectSetAssignment token.
    static Res<ObjectSetAssignment> parse(const Token& token);
};

namespace objectdef {

// Appends the elements of one ElementSetSpec to `set.elements`.
Done parse_elements(ObjectSetAssignment& set, const Token& spec);

}  // namespace objectdef
}  // namespace tessar::syntax
