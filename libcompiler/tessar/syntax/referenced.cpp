/*
 * Resolves a type written as a name through ModuleIndexes when values are built or parsed, handing
 * the work to the assigned type's builtin. A ReentryGuard keyed by name plus value text stops
 * reference cycles. Spawning produces only a by-reference node with no constraint, leaving
 * resolution to TypeDef::spawn.
 */
#include "tessar/syntax/referenced.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

std::unique_ptr<TypeReference> Referenced::from_node(const Token& token) {
    return std::make_unique<Referenced>(std::string(text_of(token)));
}

// For name A and text 5 the key is "A\n5". The same name reached with another text gets another
// key, so only a repeat of both counts as reentry.
std::string Referenced::walk_key(std::string_view text) const {
    std::string key = name_;
    key += '\n';
    key += text;
    return key;
}

// Looks up the assignment, then delegates while the guard is held. The guard is released on
// return, so sibling walks with the same key later are allowed.
Res<i128> Referenced::build_value(std::string_view text, const ModuleIndexes& indexes) const {
    const TypeAssignment* ta = indexes.type(name_);
    if (!ta) return Err{raise2(Error::SyntaxTypeNotFound(name_), __FILE__, __LINE__)};
    // A chain of references that comes back to this name with the same text
    // ends here; a nested value has a shorter text and goes on.
    ReentryGuard guard(ReentryGuard::Kind::Type, walk_key(text));
    if (!guard.entered()) {
        log_at(__FILE__, __LINE__, Level::Error, "Type " + dq(name_) + " refers to itself through its own definition");
        return Err{raise2(Error::SyntaxTypeNotFound(name_), __FILE__, __LINE__)};
    }
    return ta->def->builtin.builtin().build_value(text, indexes);
}

// Origin and indexes are unused; the constraint is left empty here and gathered by TypeDef::spawn.
Res<node::TypeNode> Referenced::spawn(const SpawnOrigin&, const ModuleIndexes&) const {
    return node::TypeNode{node::TypeNodeSub::by_ref(name_), node::TypeNodeConstraint::empty()};
}

// Mirrors build_value, but each failure is logged and turned into none instead of an error.
std::optional<ParsedValue> Referenced::parse_value(std::string_view text, const ModuleIndexes& indexes) const {
    const TypeAssignment* ta = indexes.type(name_);
    if (!ta) {
        log_at(__FILE__, __LINE__, Level::Error, "Type " + name_ + " not found");
        return std::nullopt;
    }
    ReentryGuard guard(ReentryGuard::Kind::Type, walk_key(text));
    if (!guard.entered()) {
        log_at(__FILE__, __LINE__, Level::Error, "Type " + dq(name_) + " refers to itself through its own definition");
        return std::nullopt;
    }
    return ta->def->builtin.builtin().parse_value(text, indexes);
}

}  // namespace tessar::syntax
