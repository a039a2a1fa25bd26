/*
 * Provides the cc_jaq back end. Config::from_matches reads the --limits file into a specification,
 * a variable prefix, include lists and a style. CcJaqGenerator gives its CodecMeta a CcJaqStyle
 * named after the export. Before export it marks lists and checks the descriptors against the
 * limits. export_ renders the header and the control fields from the model, the tables and the
 * index from the model or from its --fat-t copy, and the spec header from the specification.
 */
#include "xcompiler/cc_jaq.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "tessar/renderer.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_jaq_fatt.h"
#include "xcompiler/cc_jaq_platform.h"
#include "xcompiler/cc_jaq_style.h"
#include "xcompiler/render.h"

namespace tessar_cli::cc_jaq {

using tessar::json::Array;
using tessar::json::Object;
using tessar::json::Value;

namespace {

// The whole file, or the system's description of why it cannot be read.
bool read_file(const std::string& path, std::string& text, std::string& why) {
    // The file is opened in binary mode and read whole, in 64 KiB chunks.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        // errno is read right after fopen fails, before another call can change it.
        why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    // errno is saved before fclose, which may overwrite it.
    const int err = errno;
    std::fclose(f);
    // On a read error the function returns false, and text keeps whatever was appended before it.
    if (failed) why = std::strerror(err);
    return !failed;
}

// The style's names of the C types; the Std style leaves them to the
// header frame's plain C names.
void add_type_names(Object& o, Style style) {
    // The Std style sets only hdr_file and adds no type names.
    if (style == Style::Std) {
        o.set("hdr_file", "asn_codec_types.h");
        return;
    }
    // Every platform key takes the Tarvo name under Tarvo; any other style that reaches here takes
    // the Kiv name.
    for (const PlatformType& t : kPlatformTypes) o.set(t.key, style == Style::Tarvo ? t.tarvo : t.kiv);
    o.set("hdr_file", style == Style::Tarvo ? "codec_core.h" : "asn_codec_types.h");
    // packnum is set in the context only for Kiv.
    if (style == Style::Kiv) o.set("packnum", "4");
}

Array texts(const std::vector<std::string>& list) {
    Array out;
    for (const std::string& s : list) out.emplace_back(s);
    return out;
}

}  // namespace

std::string lower_camel(std::string_view name) {
    std::string out = pascal_export_name(name);
    // Only the first character is lowered, so an empty result stays empty and a Pascal form
    // "AbcDef" becomes "abcDef".
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// Fields are moved out of the limits file, which is passed by value.
std::unique_ptr<Config> Config::from_limits(LimitsFile limits, bool fatt) {
    auto c = std::make_unique<Config>();
    c->spec = std::move(limits.spec);
    c->variable_prefix = std::move(limits.variable_prefix);
    c->codec_table_includes = std::move(limits.codec_table_includes);
    c->interface_includes = std::move(limits.interface_includes);
    c->fatt = fatt;
    c->style = limits.style;
    return c;
}

std::unique_ptr<Config> Config::from_matches(const Matches& m) {
    // Without --limits the path is empty; fopen fails on it, so the failure is fatal.
    const std::string path = m.value_of("limits").value_or("");
    std::string text;
    std::string why;
    if (!read_file(path, text, why)) TESSAR_FATAL("Failed to open config file " + path + ": " + why);
    auto read = read_limits(text, m.value_of("style"));
    // A LimitsStop ends the run either through TESSAR_FATAL or through unrecoverable_stop,
    // depending on its fatal flag; otherwise the variant holds a LimitsFile.
    if (auto* s = std::get_if<LimitsStop>(&read)) {
        if (s->fatal) TESSAR_FATAL(s->message);
        unrecoverable_stop(s->message);
    }
    return from_limits(std::move(std::get<LimitsFile>(read)), m.present("fatt"));
}

// describe reports only the style's name.
std::string Config::describe() const { return style_name(style); }

std::unique_ptr<Generator> Config::create_generator(const ExportContext& ctx) const {
    return std::make_unique<CcJaqGenerator>(*this, ctx);
}

// The style is named after the export name made a C identifier, and it gets the limits of each
// type from the specification.
CcJaqGenerator::CcJaqGenerator(const Config& c, const ExportContext& ctx) : meta_(CodecMeta::create()) {
    config_.spec = c.spec;
    config_.variable_prefix = c.variable_prefix;
    config_.codec_table_includes = c.codec_table_includes;
    config_.interface_includes = c.interface_includes;
    config_.fatt = c.fatt;
    config_.style = c.style;
    meta_->set_style(std::make_unique<CcJaqStyle>(cc::c_identifier(ctx.name), c.style, c.spec.type2limit));
}

tessar::Result<void> CcJaqGenerator::add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) {
    return meta_->run_type_passes(types, ctx.method);
}

tessar::Result<void> CcJaqGenerator::add_values(const std::vector<SpawnedValue>& values, const ExportContext&) {
    return meta_->build_values(values);
}

tessar::Result<void> CcJaqGenerator::pre_export() {
    // These passes run on every export, unlike in `cc`. Lists are marked and counted first, so
    // that check_limits sees the final descriptors.
    meta_->mark_fixed_lists();
    meta_->count_like_present();
    meta_->mark_scalable_lists(config_.spec.scalables);
    return check_limits(meta_->descs(), config_.spec);
}

tessar::Result<Value> template_context(const Config& config, const ExportContext& ctx,
                                       const std::vector<tessar::meta::CodecDesc>& descs,
                                       const std::vector<tessar::meta::CodecValueDesc>& values) {
    // Tables and macros are named after the export name, always after a
    // prefix (g_, CODEC_NUM_), so it only has to fit inside an identifier;
    // files keep the export name itself.
    const std::string ns = cc::identifier_tail(ctx.name);
    auto renderer = tessar::Renderer::create(tessar::method_code(ctx.method), ns, descs, values);
    if (!renderer) return tessar::Err{std::move(renderer).error()};
    // The namespace prefix is the lower-camel form of the identifier tail, e.g. "abcDef" for a
    // Pascal form "AbcDef".
    renderer.value().set_nsprefix(lower_camel(ns));
    Value context = renderer.value().to_json();
    Object& o = context.as_object();
    // inf_fname, old_codec and old_shitty_compiler all name the same header, <export name>.h.
    const std::string header = ctx.name + ".h";
    o.set("inf_fname", header);
    o.set("old_codec", header);
    o.set("old_shitty_compiler", header);
    o.set("spec_fname", ctx.name + "_spec.h");
    // ENUMERATED values are C enumerations in every style.
    o.set("enum_ctype_byte_num", "4");
    // Each optional entry is added only when it is configured, and each include list only when it
    // is non-empty.
    if (config.variable_prefix) o.set("varprefix", *config.variable_prefix);
    if (config.codec_table_includes && !config.codec_table_includes->empty()) {
        o.set("codec_table_includes", texts(*config.codec_table_includes));
    }
    if (config.interface_includes && !config.interface_includes->empty()) {
        o.set("interface_includes", texts(*config.interface_includes));
    }
    add_type_names(o, config.style);
    return context;
}

Value spec_context(const Specifications& spec, const std::string& fname) {
    Object o;
    Object type2limit;
    for (const auto& [ie, limit] : spec.type2limit) {
        // Each limit becomes an object holding its macro name, its value widened to unsigned long
        // long, and its generate flag.
        type2limit.set(ie, Object{{"macro_name", limit.macro_name},
                                  {"value", Value(static_cast<unsigned long long>(limit.value))},
                                  {"generate", limit.generate}});
    }
    o.set("type2limit", std::move(type2limit));
    Object limit2value;
    for (const auto& [macro, value] : spec.limit2value) {
        limit2value.set(macro, Value(static_cast<unsigned long long>(value)));
    }
    o.set("limit2value", std::move(limit2value));
    o.set("includes", texts(spec.includes));
    // The scalables are copied into a vector in their container's iteration order.
    o.set("scalables", texts({spec.scalables.begin(), spec.scalables.end()}));
    o.set("packnum", Value(static_cast<unsigned>(spec.packnum)));
    o.set("err_limit_redefined", spec.err_limit_redefined);
    o.set("fname", fname);
    // The include guard macro is derived from the spec file's name.
    o.set("fguard", cc::guard_macro(fname));
    return o;
}

tessar::Result<void> CcJaqGenerator::export_(const ExportContext& ctx) {
    const std::string& name = ctx.name;
    auto context = template_context(config_, ctx, meta_->descs(), meta_->values());
    if (!context) return tessar::Err{std::move(context).error()};
    Value& c = context.value();
    // Each render stops the export at its first failure; files written before it stay on disk.
    if (auto r = cc::render_to_file(c, ctx, "ccjaq-inf.j2", name + ".h"); !r) return r;
    if (auto r = cc::render_to_file(c, ctx, "cc-ctrl-field.j2", name + "_ctrl_field.txt"); !r) return r;

    // With --fat-t the tables and the index describe a transformed copy; the
    // header and the control fields above always describe the model.
    std::vector<tessar::meta::CodecDesc> fatt;
    if (config_.fatt) {
        // The transformed descriptors are kept in a local vector for the rest of this export, and
        // the context is rebuilt from them with the same values.
        fatt = fatt_descriptors(meta_->descs());
        context = template_context(config_, ctx, fatt, meta_->values());
        if (!context) return tessar::Err{std::move(context).error()};
    }
    // tables refers to either the model's context or the fat-t context, whichever was built last.
    Value& tables = context.value();
    if (auto r = cc::render_to_file(tables, ctx, "cc-tab.j2", name + "_codec.c"); !r) return r;
    if (auto r = cc::render_to_file(tables, ctx, "ccjaq-idx.j2", name + "_idx.h"); !r) return r;

    const std::string spec_file = name + "_spec.h";
    // The spec header has its own context, built from the specification alone. It is rendered
    // without logging and written through ctx.write instead of render_to_file.
    auto text = cc::render_unlogged(spec_context(config_.spec, spec_file), "ccjaq-spec.j2");
    if (!text) return tessar::Err{std::move(text).error()};
    return ctx.write(spec_file, text.value());
}

}  // namespace tessar_cli::cc_jaq
