/*
 * Connects the ccnr back end to the command line and its templates. A Config built from the parsed
 * command line creates a CcNrGenerator, which owns a CodecMeta carrying a CcNrStyle for the export
 * name. Types pass through the meta's type passes and values are built into it. export_ then
 * builds a JSON render context from the meta's Renderer and the style's limit defaults, and
 * renders templates into files named after the export. The mode decides whether the header and
 * index files are written, and a try-compile directory compiles the generated tables source and
 * ends the process when that compile fails.
 */
#include "xcompiler/cc_nr.h"

#include <cstdlib>
#include <iostream>

#include "tessar-log/debug.h"
#include "tessar-log/int128.h"
#include "tessar-log/log.h"
#include "tessar/renderer.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/render.h"
#include "xcompiler/try_compile.h"

namespace tessar_cli::cc_nr {

using tessar::json::Array;
using tessar::json::Object;
using tessar::json::Value;

std::unique_ptr<Config> Config::from_matches(const Matches& m) {
    auto c = std::make_unique<Config>();
    c->mode = cc::mode_from_matches(m);
    c->try_compile_dir = m.value_of("try-compile");
    // The parser has refused a command line without either table.
    c->wordformat = Wordformat::load({m.value_of("single-shrink").value_or(""), m.value_of("multi-shrink").value_or("")});
    return c;
}

std::string Config::describe() const {
    std::string out;
    tessar_log::DebugWriter w(out);
    w.begin_record("Config");
    w.field("mode");
    w.raw(cc::mode_name(mode));
    w.field("try_compile_dir", try_compile_dir);
    w.field("wordformat", wordformat);
    w.end_record();
    return out;
}

std::unique_ptr<Generator> Config::create_generator(const ExportContext& ctx) const {
    return std::make_unique<CcNrGenerator>(*this, ctx);
}

// Example: export name "ngap" gives ngap.h, ngap_idx.h and ngap_codec.cpp.
FileNames file_names(const std::string& export_name) {
    return {export_name + ".h", export_name + "_idx.h", export_name + "_codec.cpp"};
}

CcNrGenerator::CcNrGenerator(const Config& c, const ExportContext& ctx)
    : mode_(c.mode), try_compile_dir_(c.try_compile_dir), meta_(CodecMeta::create()) {
    // The meta takes ownership of the style, and style_ keeps a raw pointer to the same object,
    // which export_ passes on.
    auto style = std::make_unique<CcNrStyle>(ctx.name, c.wordformat);
    style_ = style.get();
    meta_->set_style(std::move(style));
}

tessar::Result<void> CcNrGenerator::add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) {
    return meta_->run_type_passes(types, ctx.method);
}

tessar::Result<void> CcNrGenerator::add_values(const std::vector<SpawnedValue>& values, const ExportContext&) {
    return meta_->build_values(values);
}

tessar::Result<void> CcNrGenerator::export_(const ExportContext& ctx) {
    return export_model(*meta_, *style_, ctx, ExportSettings{mode_, try_compile_dir_});
}

tessar::Result<Value> make_context(const tessar::meta::CodecMeta& meta, const CcNrStyle& style,
                                   const ExportContext& ctx, const ExportSettings& s) {
    // The table and index names are made of the namespace, always after a
    // prefix (g_, CODEC_NUM_): it must fit inside an identifier. The
    // renderer borrows the text for its lifetime.
    const std::string ns = cc::identifier_tail(ctx.name);
    auto renderer = tessar::Renderer::create(tessar::method_code(ctx.method), ns, meta);
    if (!renderer) return tessar::Err{std::move(renderer).error()};
    // The renderer's JSON is the base; the fixed entries below are added to its top-level object.
    Value context = renderer.value().to_json();
    Object& vars = context.as_object();
    vars.set("hdr_file", "ngap_spec.h");
    vars.set("enum_ctype_byte_num", "1");
    Array limits;
    // Each default limit macro of the style becomes a {name, value} entry with its value written
    // in decimal.
    for (const auto& [macro, size] : style.limit_defaults()) {
        Object entry;
        entry.set("name", macro);
        entry.set("value", tessar_log::to_decimal(size));
        limits.emplace_back(std::move(entry));
    }
    vars.set("limit_macros", std::move(limits));
    // Only Full mode names the interface header, which matches the files that export_files writes.
    if (s.mode == Mode::Full) vars.set("inf_fname", file_names(ctx.name).header);
    return context;
}

tessar::Result<void> export_files(Value context, const ExportContext& ctx, const ExportSettings& s) {
    const FileNames files = file_names(ctx.name);
    // Full mode writes the interface header and the index; every mode writes the tables source.
    if (s.mode == Mode::Full) {
        if (auto r = cc::render_to_file(context, ctx, "ccnr-inf.j2", files.header); !r) return r;
        if (auto r = cc::render_to_file(context, ctx, "cc-idx.j2", files.index); !r) return r;
    }
    if (auto r = cc::render_to_file(context, ctx, "cc-tab.j2", files.tables); !r) return r;

    if (s.try_compile_dir) {
        TESSAR_LOG(Info, "Start compiling CPP source files...");
        // A failed compile flushes stdout and ends the process with status 1 instead of returning
        // an error.
        if (!cc::try_compile(cc::source_settings(ctx.dir, *s.try_compile_dir, files.tables, true))) {
            std::cout.flush();
            std::exit(1);
        }
    }
    return {};
}

tessar::Result<void> export_model(const tessar::meta::CodecMeta& meta, const CcNrStyle& style,
                                  const ExportContext& ctx, const ExportSettings& s) {
    auto context = make_context(meta, style, ctx, s);
    // A failure to build the context is passed on, and nothing is rendered.
    if (!context) return tessar::Err{std::move(context).error()};
    return export_files(std::move(context.value()), ctx, s);
}

}  // namespace tessar_cli::cc_nr
