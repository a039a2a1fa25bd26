// The syntax model (`ModuleSet`) as the run loop uses it: the one place in
// this program that names the module set's operations.
#pragma once

#include <memory>
#include <vector>

#include "model.h"
#include "tessar/error.h"
#include "tessar/syntax/module.h"
#include "tessar/tessar-parser-peg/iter.h"

namespace tessar_cli {

inline constexpr bool kModuleSetBuilt = true;

using ModuleSet = tessar::syntax::ModuleSet;

namespace syntax {

std::unique_ptr<ModuleSet> new_set();
tessar::Result<std::unique_ptr<ModuleSet>> from_file(const tessar::peg::Token& file);
void merge_into(std::unique_ptr<ModuleSet> file_set, ModuleSet& merged);
tessar::Result<void> resolve(ModuleSet& set);
tessar::Result<void> spawn_types(ModuleSet& set, std::vector<SpawnedType>& out);
tessar::Result<void> spawn_values(ModuleSet& set, std::vector<SpawnedValue>& out);

}  // namespace syntax
}  // namespace tessar_cli
