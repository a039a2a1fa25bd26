// The `cc` back end: its configuration record, read from the `cc`
// subcommand, and its generator.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "tessar/meta/naming.h"

namespace tessar_cli::cc {

enum class Mode { Full, NoInf };
enum class EnumCType { Enum, U8, U16, U32 };

const char* mode_name(Mode m);           // "Full", "NoInf"

// --mode of a subcommand: absent or "noinf" gives NoInf, "full" Full (the
// words compared exactly); any other word is fatal.
Mode mode_from_matches(const Matches& m);
const char* enum_ctype_name(EnumCType e);  // "Enum", "U8", "U16", "U32"

struct Config final : Backend {
    Mode mode = Mode::NoInf;
    bool gen_value = false;
    bool gen_value_test = false;
    std::optional<std::string> try_compile_dir;
    std::optional<std::string> limits_fpath;
    bool count_like_present = false;
    EnumCType enum_ctype = EnumCType::Enum;
    std::optional<std::string> long_abbrs_path;
    std::optional<std::string> short_abbrs_path;
    std::optional<std::string> prefix;
    std::vector<std::string> cinline_types;
    bool extension_rust = false;

    // Reads the `cc` subcommand's options. A bad --enum-as-uint warns and
    // keeps `Enum`; a bad --mode is fatal.
    static std::unique_ptr<Config> from_matches(const Matches& m);

    std::string describe() const override;
    std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const override;
};

// The generator of the `cc` back end.
class CcGenerator final : public Generator {
public:
    explicit CcGenerator(const Config& config);

    CodecMeta& meta_mut() override { return *meta_; }
    const CodecMeta& meta() const override { return *meta_; }
    tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) override;
    tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) override;
    void apply_controls(const tessar::ControllerResult&) override {}
    tessar::Result<void> pre_export() override;
    tessar::Result<void> export_(const ExportContext& ctx) override;

    // What the generator copies from the configuration at creation.
    struct Settings {
        Mode mode;
        bool gen_value;
        bool gen_value_test;
        bool count_like_present;
        bool extension_rust;
        EnumCType enum_ctype;
        std::optional<std::string> try_compile_dir;
        std::optional<std::string> limits_fpath;
        std::optional<std::string> long_abbrs_path;
        std::optional<std::string> short_abbrs_path;
        std::optional<std::string> prefix;
        std::vector<std::string> cinline_types;
    };
    const Settings& settings() const { return settings_; }

private:
    std::unique_ptr<CodecMeta> meta_;
    Settings settings_;
    // The limits file's "names" live in the style; its "includes" here.
    std::vector<std::string> additional_includes_;
};

}  // namespace tessar_cli::cc
