// The `ccjaq` back end: C for the LTE JAQ platforms in the Tarvo, Kiv and
// Std styles. Its configuration comes from the `ccjaq` subcommand and the
// limits file; its generator checks the model against that file and writes
// <name>.h, <name>_ctrl_field.txt, <name>_codec.c, <name>_idx.h and
// <name>_spec.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "tessar-json/value.h"
#include "xcompiler/cc_jaq_limits.h"

namespace tessar_cli::cc_jaq {

struct Config final : Backend {
    Specifications spec;
    std::optional<std::string> variable_prefix;
    std::optional<std::vector<std::string>> codec_table_includes;
    std::optional<std::vector<std::string>> interface_includes;
    bool fatt = false;
    Style style = Style::Std;

    // Reads the `ccjaq` options and the limits file. An unreadable file and
    // an unknown style are fatal; a malformed file stops the process.
    static std::unique_ptr<Config> from_matches(const Matches& m);
    // The configuration from an already read limits file.
    static std::unique_ptr<Config> from_limits(LimitsFile limits, bool fatt);

    std::string describe() const override;
    std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const override;
};

class CcJaqGenerator final : public Generator {
public:
    CcJaqGenerator(const Config& config, const ExportContext& ctx);

    CodecMeta& meta_mut() override { return *meta_; }
    const CodecMeta& meta() const override { return *meta_; }
    tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) override;
    tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) override;
    void apply_controls(const tessar::ControllerResult&) override {}
    tessar::Result<void> pre_export() override;
    tessar::Result<void> export_(const ExportContext& ctx) override;

private:
    std::unique_ptr<CodecMeta> meta_;
    Config config_;
};

// The template context of the interface header, the control fields, the
// tables and the index header over `descs`: the renderer's keys, the
// style's type names and the limits file's prefix and includes.
tessar::Result<tessar::json::Value> template_context(const Config& config, const ExportContext& ctx,
                                                     const std::vector<tessar::meta::CodecDesc>& descs,
                                                     const std::vector<tessar::meta::CodecValueDesc>& values);

// The context of the limits header: the keys of `spec` and "fname".
tessar::json::Value spec_context(const Specifications& spec, const std::string& fname);

// The lower camel case of a snake-case name: s1ap_14_4_0 -> s1ap1440.
std::string lower_camel(std::string_view name);

}  // namespace tessar_cli::cc_jaq
