#pragma once
// The module set: the modules of one source file, or of a merged set of
// files, with one merged module that holds every assignment in one flat
// namespace; resolved and spawned for the codec model.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tessar/node/spawned.h"
#include "tessar/syntax/assignment.h"
#include "tessar/syntax/class.h"
#include "tessar/syntax/indexes.h"
#include "tessar/syntax/objectdef.h"
#include "tessar/syntax/paramtype.h"
#include "tessar/syntax/support.h"
#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

// A spawned value assignment together with the value its type read from
// the assignment's text.
struct SpawnedValueRecord : node::SpawnedValue {
    ParsedValue value;
};

struct Module {
    std::string name;
    std::vector<ValueAssignment> values;
    std::vector<TypeAssignment> types;
    std::vector<ObjectAssignment> objects;
    std::vector<ObjectSetAssignment> object_sets;
    std::vector<ObjectClass> classes;
    std::vector<ParamTypeAssignment> param_types;
    std::uint8_t tag_default = kTagsNotGiven;
    std::uint8_t transfer_syntax = kNoTransferSyntax;

    // Each assignment as written: its list, its name and its text, so that a
    // merge can tell when two modules define one name differently.
    struct Written {
        char list;
        std::string name;
        std::string text;
    };
    std::vector<Written> written;

    // `definition` is a ModuleDefinition token.
    static Res<Module> parse(const Token& definition);

    // Moves every assignment to the end of the target's lists, each list
    // taken from its last element to its first.
    void merge_into(Module& target);
    Done resolve();
    Done spawn_types(std::vector<node::SpawnedType>& out) const;
    Done spawn_values(std::vector<SpawnedValueRecord>& out) const;
};

class ModuleSet {
public:
    static ModuleSet create();
    // `file` is the AsnFile token of one source text.
    static Res<ModuleSet> from_file(const Token& file);

    // Consumes this set and moves its assignments into `target`.
    void merge_into(ModuleSet& target) &&;
    Done resolve();
    Done spawn_types(std::vector<node::SpawnedType>& out) const;
    Done spawn_values(std::vector<SpawnedValueRecord>& out) const;

    std::vector<Module> modules;
    Module merged;

private:
    // Warns when a module defines a name that an earlier merged module
    // defines differently; the later module's assignment wins.
    void note_definitions(const Module& m);
    struct Origin {
        std::string module;
        std::string text;
    };
    std::map<std::string, Origin, std::less<>> origins_;
};

// The spawned record of one assignment.
Res<node::SpawnedType> spawn_type(const TypeAssignment& a, const ModuleIndexes& indexes);
Res<SpawnedValueRecord> spawn_value(const ValueAssignment& a, const ModuleIndexes& indexes);

}  // namespace tessar::syntax
