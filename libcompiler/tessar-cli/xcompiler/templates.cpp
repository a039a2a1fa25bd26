/*
 * Hands each embedded template to the template registry, once per process, guarded by a static
 * once_flag.
 */
#include "xcompiler/templates.h"

#include <mutex>

#include "tessar-template/template.h"

namespace tessar_cli::cc {

void register_templates() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kEmbeddedTemplateCount; ++i) {
            tessar::tmpl::register_builtin(kEmbeddedTemplates[i].name, kEmbeddedTemplates[i].text);
        }
    });
}

}  // namespace tessar_cli::cc
