#include "module_set.h"

namespace tessar_cli::syntax {

namespace {
constexpr const char* kNotBuilt = "not built yet: the syntax model (ModuleSet)";
}

std::unique_ptr<ModuleSet> new_set() { return std::make_unique<ModuleSet>(); }

tessar::Result<std::unique_ptr<ModuleSet>> from_file(const tessar::peg::Token&) {
    return tessar::Err{model::not_built_yet(__FILE__, __LINE__, kNotBuilt)};
}

void merge_into(std::unique_ptr<ModuleSet>, ModuleSet&) {}

tessar::Result<void> resolve(ModuleSet&) { return tessar::Err{model::not_built_yet(__FILE__, __LINE__, kNotBuilt)}; }

tessar::Result<void> spawn_types(ModuleSet&, std::vector<SpawnedType>&) {
    return tessar::Err{model::not_built_yet(__FILE__, __LINE__, kNotBuilt)};
}

tessar::Result<void> spawn_values(ModuleSet&, std::vector<SpawnedValue>&) {
    return tessar::Err{model::not_built_yet(__FILE__, __LINE__, kNotBuilt)};
}

}  // namespace tessar_cli::syntax
