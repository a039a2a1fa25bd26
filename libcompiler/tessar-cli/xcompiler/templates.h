// The built-in templates of the C back ends, embedded into the program at
// build time from libcompiler/tessar-cli/templates/.
#pragma once

#include <cstddef>

namespace tessar_cli::cc {

struct EmbeddedTemplate {
    const char* name;
    const char* text;
};

extern const EmbeddedTemplate kEmbeddedTemplates[];
extern const std::size_t kEmbeddedTemplateCount;

// Hands every embedded template to the template registry (once per
// process; later calls do nothing).
void register_templates();

}  // namespace tessar_cli::cc
