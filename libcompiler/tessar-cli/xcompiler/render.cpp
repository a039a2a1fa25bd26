/*
 * Renders named templates over a JSON context using the process-wide template set. render_unlogged
 * registers the embedded templates and builds the set; render adds an Error log on failure;
 * render_to_file fills in "fname" and "fguard" before it renders and writes.
 */
#include "xcompiler/render.h"

#include "fatal.h"
#include "xcompiler/c_text.h"
#include "tessar-template/template.h"
#include "xcompiler/templates.h"

namespace tessar_cli::cc {

tessar::Result<std::string> render_unlogged(const tessar::json::Value& context, const std::string& name) {
    // Registration must come before process_templates so the built-in templates are part of the
    // set. Because of call_once, repeated calls cost almost nothing.
    register_templates();
    const auto& set = tessar::tmpl::process_templates();
    if (!set) unrecoverable_stop("Failed to load templates: " + set.error().describe());
    auto text = set.value().render(name, context);
    if (!text) return tessar::Err{tessar::Error::RenderFailed(tessar::tmpl::failure_text(text.error()))};
    return std::move(text.value());
}

tessar::Result<std::string> render(const tessar::json::Value& context, const std::string& name) {
    auto text = render_unlogged(context, name);
    if (!text) return tessar::Err{tessar::error::log_error(std::move(text).error())};
    return text;
}

tessar::Result<void> render_to_file(tessar::json::Value& context, const tessar::context::ExportContext& ctx,
                                    const std::string& name, const std::string& file) {
    // A context that is not an object is rendered as it is, without "fname" or "fguard".
    if (auto* obj = context.if_object()) {
        obj->set("fname", file);
        obj->set("fguard", guard_macro(file));
    }
    auto text = render(context, name);
    if (!text) return tessar::Err{std::move(text).error()};
    return ctx.write(file, text.value());
}

}  // namespace tessar_cli::cc
