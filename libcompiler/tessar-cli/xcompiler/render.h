// Rendering a template context with the process-wide template set, and
// writing the result into the export directory.
#pragma once

#include <string>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/error.h"

namespace tessar_cli::cc {

// Renders the built-in or directory template `name` over `context` (an
// object whose keys are the template variables). A template set that cannot
// be built stops the process; a render failure is logged at Error and
// returned as RenderFailed.
tessar::Result<std::string> render(const tessar::json::Value& context, const std::string& name);
// As render, but a render failure is returned without a log line.
tessar::Result<std::string> render_unlogged(const tessar::json::Value& context, const std::string& name);

// Sets the context's "fname" to `file` and "fguard" to its include-guard
// macro (guard_macro), renders `name` and writes the text to `file` below
// the export directory.
tessar::Result<void> render_to_file(tessar::json::Value& context, const tessar::context::ExportContext& ctx,
                                    const std::string& name, const std::string& file);

}  // namespace tessar_cli::cc
