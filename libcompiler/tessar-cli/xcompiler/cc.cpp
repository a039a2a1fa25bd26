/*
 * Turns the parsed `cc` subcommand options into a Config, and a Config into a CcGenerator. The
 * generator copies the settings, reads the limits file, and picks between the Rust style (given
 * the abbreviation tables and the prefix) and the C style for its CodecMeta. Types and values go
 * to that CodecMeta. pre_export can count like-present members, and export_ passes a subset of the
 * settings to export_model.
 */
#include "xcompiler/cc.h"

#include "fatal.h"
#include "xcompiler/camel_style.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/limits.h"
#include "xcompiler/rust_style.h"
#include "xcompiler/style.h"
#include "tessar-log/debug.h"
#include "tessar-log/log.h"

namespace tessar_cli::cc {

// Every value other than Full prints as "NoInf".
const char* mode_name(Mode m) { return m == Mode::Full ? "Full" : "NoInf"; }

const char* enum_ctype_name(EnumCType e) {
    switch (e) {
    case EnumCType::Enum: return "Enum";
    case EnumCType::U8: return "U8";
    case EnumCType::U16: return "U16";
    case EnumCType::U32: return "U32";
    }
    // This is reached only by a value outside the four enumerators.
    return "Enum";
}

Mode mode_from_matches(const Matches& m) {
    const std::string mode = m.value_of("mode").value_or("noinf");
    if (mode == "full") return Mode::Full;
    if (mode != "noinf") TESSAR_FATAL("Unsupported compiler mode: \"" + mode + "\"");
    return Mode::NoInf;
}

std::unique_ptr<Config> Config::from_matches(const Matches& m) {
    auto c = std::make_unique<Config>();

    // Only "u8", "u16" and "u32" change the type; an explicit "enum" also takes the warning
    // branch, yet it still leaves Enum in place.
    if (auto v = m.value_of("enum-as-uint")) {
        if (*v == "u8") {
            c->enum_ctype = EnumCType::U8;
        } else if (*v == "u16") {
            c->enum_ctype = EnumCType::U16;
        } else if (*v == "u32") {
            c->enum_ctype = EnumCType::U32;
        } else {
            TESSAR_LOG(Warn, "Invalid enum-as-uint: " + *v + ". Use ctype \"enum\" by default.");
        }
    }

    if (auto v = m.value_of("cinline")) {
        // Every comma splits, so empty pieces stay.
        std::string::size_type start = 0;
        while (true) {
            const auto comma = v->find(',', start);
            // When no comma is left, comma - start wraps to a huge count and substr takes the
            // rest; so "A,,B" gives "A", "", "B", and an empty value gives one empty string.
            c->cinline_types.push_back(v->substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }

    // The comparison is on optionals, so an absent option is unequal and only the exact value
    // "rust" sets the flag.
    c->extension_rust = m.value_of("extension") == std::optional<std::string>("rust");

    c->mode = mode_from_matches(m);
    // These flags depend only on whether the option is present.
    c->gen_value = m.present("values");
    c->gen_value_test = m.present("testcases");
    c->try_compile_dir = m.value_of("try-compile");
    c->limits_fpath = m.value_of("limits");
    c->count_like_present = m.present("count-like-present");
    c->long_abbrs_path = m.value_of("long-abbrs");
    c->short_abbrs_path = m.value_of("short-abbrs");
    c->prefix = m.value_of("prefix");
    return c;
}

std::string Config::describe() const {
    std::string out;
    // mode and enum_ctype are written raw under their names; the other fields use the writer's
    // typed field overloads.
    tessar_log::DebugWriter w(out);
    w.begin_record("Config");
    w.field("mode");
    w.raw(mode_name(mode));
    w.field("gen_value", gen_value);
    w.field("gen_value_test", gen_value_test);
    w.field("try_compile_dir", try_compile_dir);
    w.field("limits_fpath", limits_fpath);
    w.field("count_like_present", count_like_present);
    w.field("enum_ctype");
    w.raw(enum_ctype_name(enum_ctype));
    w.field("long_abbrs_path", long_abbrs_path);
    w.field("short_abbrs_path", short_abbrs_path);
    w.field("prefix", prefix);
    w.field("cinline_types", cinline_types);
    w.field("extension_rust", extension_rust);
    w.end_record();
    return out;
}

// The export context is not used. The generator copies everything it needs, so it does not depend
// on this Config afterwards.
std::unique_ptr<Generator> Config::create_generator(const ExportContext&) const {
    return std::make_unique<CcGenerator>(*this);
}

// settings_ is initialised by position, so this list must follow the field order of Settings;
// several neighbouring fields share a type, and swapping them would still compile.
CcGenerator::CcGenerator(const Config& c)
    : meta_(CodecMeta::create()),
      settings_{c.mode,
                c.gen_value,
                c.gen_value_test,
                c.count_like_present,
                c.extension_rust,
                c.enum_ctype,
                c.try_compile_dir,
                c.limits_fpath,
                c.long_abbrs_path,
                c.short_abbrs_path,
                c.prefix,
                c.cinline_types} {
    Limits limits;
    // Without a limits path a default Limits is used, giving no extra includes and no name limits
    // to the style.
    if (settings_.limits_fpath) limits = read_limits_file(*settings_.limits_fpath);
    // The includes are moved out here, and the names are moved into the chosen style below; limits
    // is not used after that.
    additional_includes_ = std::move(limits.includes);
    // The abbreviation tables and the prefix serve only the Rust style.
    if (settings_.extension_rust) {
        // An absent path gives an empty table, so leaving out either option simply means no
        // abbreviations.
        auto long_table = camel_style::load_abbreviations(settings_.long_abbrs_path);
        auto short_table = camel_style::load_abbreviations(settings_.short_abbrs_path);
        meta_->set_style(std::make_unique<RustStyle>(std::move(limits.names), std::move(long_table),
                                                     std::move(short_table), settings_.prefix));
    } else {
        meta_->set_style(std::make_unique<CcStyle>(std::move(limits.names)));
    }
}

tessar::Result<void> CcGenerator::add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) {
    // Types are added according to the export's method.
    return meta_->run_type_passes(types, ctx.method);
}

tessar::Result<void> CcGenerator::add_values(const std::vector<SpawnedValue>& values, const ExportContext&) {
    return meta_->build_values(values);
}

tessar::Result<void> CcGenerator::pre_export() {
    // Like-present counting runs only when --count-like-present was given, and it happens before
    // export_ renders anything.
    if (settings_.count_like_present) meta_->count_like_present();
    return {};
}

tessar::Result<void> CcGenerator::export_(const ExportContext& ctx) {
    // A fresh ExportSettings is built on each export. The limits path, the abbreviation paths, the
    // prefix and count_like_present are not passed on, because the constructor or pre_export has
    // already used them.
    ExportSettings settings;
    settings.mode = settings_.mode;
    settings.gen_value = settings_.gen_value;
    settings.gen_value_test = settings_.gen_value_test;
    settings.enum_ctype = settings_.enum_ctype;
    settings.additional_includes = additional_includes_;
    settings.try_compile_dir = settings_.try_compile_dir;
    settings.extension_rust = settings_.extension_rust;
    settings.cinline_types = settings_.cinline_types;
    return export_model(*meta_, ctx, settings);
}

}  // namespace tessar_cli::cc
