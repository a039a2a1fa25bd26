/*
 * Writes the `cc` back end's output from a CodecMeta. export_model builds a renderer named after
 * the export name and passes its JSON context to export_files, which adds the back end's
 * variables, escapes value texts, and renders a fixed list of templates to files. An optional
 * try-compile follows. Inline C codecs are printed last, only if every file was written.
 */
#include "xcompiler/cc_export.h"

#include <cstdlib>
#include <iostream>

#include "tessar-log/log.h"
#include "tessar/renderer.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_cinline.h"
#include "xcompiler/render.h"
#include "xcompiler/try_compile.h"

namespace tessar_cli::cc {

using tessar::json::Array;
using tessar::json::Value;

const char* enum_ctype_text(EnumCType e) {
    switch (e) {
    case EnumCType::U8: return "u8";
    case EnumCType::U16: return "u16";
    case EnumCType::U32: return "u32";
    case EnumCType::Enum: break;
    }
    // Enum, and any value outside the enumerators, falls through to "enum".
    return "enum";
}

const char* enum_ctype_bytes(EnumCType e) {
    switch (e) {
    case EnumCType::U8: return "1";
    case EnumCType::U16: return "2";
    case EnumCType::U32: return "4";
    case EnumCType::Enum: break;
    }
    // As with the text, Enum and any out-of-range value give "4".
    return "4";
}

void add_backend_variables(Value& context, const ExportSettings& s) {
    // If the context is not a JSON object, nothing is added and rendering still goes ahead.
    auto* obj = context.if_object();
    if (!obj) return;
    obj->set("enum_ctype", enum_ctype_text(s.enum_ctype));
    obj->set("enum_ctype_byte_num", enum_ctype_bytes(s.enum_ctype));
    // The key is left out, not set to an empty array, when there are no extra includes.
    if (!s.additional_includes.empty()) {
        Array includes;
        for (const auto& inc : s.additional_includes) includes.emplace_back(inc);
        obj->set("additional_includes", std::move(includes));
    }
    // This is the name of the file written by the first full-mode step, cc-inf.j2.
    if (s.mode == Mode::Full) obj->set("inf_fname", "codec_interfaces.h");
}

tessar::Result<void> export_files(Value context, const tessar::context::ExportContext& ctx,
                                  const ExportSettings& s) {
    add_backend_variables(context, s);
    // Escaping runs after the back end's variables have been added to the context.
    escape_value_texts(context);

    struct Step {
        const char* tmpl;
        const char* file;
    };
    std::vector<Step> steps;
    // NoInf writes only codec_tables.c. Full mode with values, test cases and Rust writes seven
    // files; test cases without --values write nothing extra.
    if (s.mode == Mode::Full) {
        steps.push_back({"cc-inf.j2", "codec_interfaces.h"});
        steps.push_back({"cc-idx.j2", "codec_index.h"});
        if (s.gen_value) {
            steps.push_back({"cc-val-c.j2", "codec_values.c"});
            steps.push_back({"cc-val-h.j2", "codec_values.h"});
            if (s.gen_value_test) steps.push_back({"cc-tst.j2", "codec_testcases.h"});
        }
        if (s.extension_rust) steps.push_back({"cc-rust.j2", "codec_rust.rs"});
    }
    // The codec tables are written last in every mode.
    steps.push_back({"cc-tab.j2", "codec_tables.c"});
    for (const Step& step : steps) {
        auto r = render_to_file(context, ctx, step.tmpl, step.file);
        if (!r) return r;
    }

    if (s.try_compile_dir) {
        TESSAR_LOG(Info, "Start compiling C source files...");
        // The try-compile works on the tables in the export directory. On failure, standard output
        // is flushed before the process ends with status 1.
        if (!try_compile(tables_settings(ctx.dir, *s.try_compile_dir))) {
            std::cout.flush();
            std::exit(1);
        }
    }
    return {};
}

tessar::Result<void> export_model(const tessar::meta::CodecMeta& meta, const tessar::context::ExportContext& ctx,
                                  const ExportSettings& settings) {
    // The renderer borrows the namespace text for its lifetime.
    const std::string ns = identifier_tail(ctx.name);
    // ns is declared before the renderer, so it outlives it.
    auto renderer = tessar::Renderer::create(tessar::method_code(ctx.method), ns, meta);
    if (!renderer) return tessar::Err{std::move(renderer).error()};
    auto written = export_files(renderer.value().to_json(), ctx, settings);
    // A failed write is returned as it is; the inline codecs are printed to standard output only
    // after a full success with a non-empty type list.
    if (!written || settings.cinline_types.empty()) return written;
    return gen_cinline(settings.cinline_types, meta);
}

}  // namespace tessar_cli::cc
