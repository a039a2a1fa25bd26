#pragma once
// The constraint written after a type, as the syntax model keeps it: value or
// size ranges, a contents constraint, or a table constraint.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tessar/node/node.h"
#include "tessar/syntax/assignment.h"
#include "tessar/syntax/box.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct ModuleIndexes;
class Builtin;

// One end of a range as written.
struct Bound {
    enum class Kind : std::uint8_t { Numeric, Name, MinMax, String, Set, Alphabet };
    Kind kind = Kind::MinMax;
    i128 value = 0;    // Numeric
    // Name: a value name or an IMPORT clause; MinMax: "MIN" or "MAX";
    // String: a character string value, the octets between its double quotes;
    // Set: a name written where a value set or type stands, which stands for
    // all its values (both ends of its range); Alphabet: a permitted alphabet
    // as written, "FROM (...)" (both ends).
    std::string text;

    static Bound numeric(i128 v) { return Bound{Kind::Numeric, v, {}}; }
    static Bound name(std::string t) { return Bound{Kind::Name, 0, std::move(t)}; }
    static Bound min_max(std::string t) { return Bound{Kind::MinMax, 0, std::move(t)}; }
    static Bound string(std::string t) { return Bound{Kind::String, 0, std::move(t)}; }
    static Bound set(std::string t) { return Bound{Kind::Set, 0, std::move(t)}; }
    static Bound alphabet(std::string t) { return Bound{Kind::Alphabet, 0, std::move(t)}; }

    bool operator==(const Bound&) const = default;
};

struct BoundPair {
    Bound lower;
    Bound upper;

    bool operator==(const BoundPair&) const = default;
};

struct Constraint {
    std::vector<BoundPair> root;
    std::vector<BoundPair> additions;
    std::vector<std::pair<ValueAssignment, std::string>> object_types;
    std::vector<ValueAssignment> object_values;
    std::optional<std::string> object_set;
    std::optional<std::string> component;
    std::optional<std::string> encoded_by;
    Box<TypeDef> containing;
    bool extensible = false;
    bool is_key = false;
};

// The type that a constraint applies to, as its bounds need it: the name of
// the type being spawned, for messages, and the definition at the end of the
// constrained type's references, whose named numbers or items name values of
// its own (none when there is no definition to reach).
struct Governing {
    std::string type;
    const Builtin* definition = nullptr;
};

void debug_fmt(tessar_log::DebugWriter& w, const Bound& v);
void debug_fmt(tessar_log::DebugWriter& w, const BoundPair& v);

namespace constrain {

// `token` is an ElementSetSpecs token.
Res<Constraint> parse_subtype(const Token& token);
// `token` is a GeneralConstraint token.
Res<Constraint> parse_general(const Token& token);
// `token` is a RootElementSetSpec or AdditionalElementSetSpec token.
Res<std::vector<BoundPair>> parse_element_set(const Token& token);
// `token` is an Elements token. None for an element that gives no range
// (FROM, WITH COMPONENTS with presence words only); an element that cannot be
// read fails.
Res<std::optional<BoundPair>> parse_element(const Token& token);
Res<Bound> parse_bound(const Token& token);
Res<Bound> parse_bound_text(std::string_view text);

// Resolves a table constraint against its object set for the class field
// `field`: the type that replaces the class field type. Fills
// `object_types` (an open type) or `object_values` (a value field) and `is_key`.
Res<TypeDef> resolve(Constraint& constraint, const std::string& field, const ModuleIndexes& indexes);

// Node parts of a constraint. A part that the model can hold but whose names
// cannot be resolved fails, naming the type and the bound: a constraint is
// never left out of the node in silence.
Res<std::optional<node::TypeNodeSubtypeCstr>> subtype_cstr(const Constraint& c, const Governing& governing,
                                                           const ModuleIndexes& indexes);
Res<node::TypeNodeValue> resolve_bound(const std::string& text, const Governing& governing,
                                       const ModuleIndexes& indexes);
Res<std::optional<node::TypeNodeContentCstr>> content_cstr(const Constraint& c, const SpawnOrigin& origin,
                                                           const ModuleIndexes& indexes);
// The permitted alphabet that PER would code the characters by; none for one
// that PER does not see.
std::optional<node::TypeNodeAlphabet> alphabet(const Constraint& c, const Governing& governing);
Res<std::optional<node::TypeNodeObjCstr>> obj_cstr(const Constraint& c, const std::string& type,
                                                   const ModuleIndexes& indexes);

// Merges the node constraint `from` into `into` (one level of a reference
// chain; `from` is the nearer one, whose permitted alphabet is kept).
// Constraints that cannot stand together fail.
Done merge(node::TypeNodeConstraint from, const SpawnOrigin& origin, node::TypeNodeConstraint& into);

}  // namespace constrain
}  // namespace tessar::syntax
