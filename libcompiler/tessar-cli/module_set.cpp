/*
 * Wrappers that forward to the ModuleSet operations and put each set on the heap, where the run
 * loop holds it by pointer.
 */
#include "module_set.h"

namespace tessar_cli::syntax {

std::unique_ptr<ModuleSet> new_set() { return std::make_unique<ModuleSet>(ModuleSet::create()); }

tessar::Result<std::unique_ptr<ModuleSet>> from_file(const tessar::peg::Token& file) {
    auto set = ModuleSet::from_file(file);
    // A failed build passes its error on unchanged inside Err.
    if (!set) return tessar::Err{std::move(set).error()};
    return std::make_unique<ModuleSet>(std::move(set).value());
}

// Takes ownership of the file set; its content moves into merged, and the emptied set is freed on
// return.
void merge_into(std::unique_ptr<ModuleSet> file_set, ModuleSet& merged) { std::move(*file_set).merge_into(merged); }

tessar::Result<void> resolve(ModuleSet& set) { return set.resolve(); }

tessar::Result<void> spawn_types(ModuleSet& set, std::vector<SpawnedType>& out) { return set.spawn_types(out); }

tessar::Result<void> spawn_values(ModuleSet& set, std::vector<SpawnedValue>& out) { return set.spawn_values(out); }

}  // namespace tessar_cli::syntax
