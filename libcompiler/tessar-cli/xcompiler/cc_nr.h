// The `ccnr` back end: C++ types and codec tables named through CcNrStyle.
// It writes <name>_codec.cpp always and, with `--mode full`, <name>.h and
// <name>_idx.h; <name> is the export name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "tessar-json/value.h"
#include "command_line.h"
#include "xcompiler/cc.h"
#include "xcompiler/cc_nr_shrink.h"
#include "xcompiler/cc_nr_style.h"

namespace tessar_cli::cc_nr {

using cc::Mode;

struct Config final : Backend {
    Mode mode = Mode::NoInf;
    std::optional<std::string> try_compile_dir;
    Wordformat wordformat;

    // Reads the `ccnr` subcommand's options: a bad --mode is fatal, a shrink
    // table that cannot be read stops the process. --values and --testcases
    // are accepted and have no effect.
    static std::unique_ptr<Config> from_matches(const Matches& m);

    std::string describe() const override;
    std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const override;
};

// The three file names of an export name: <name>.h, <name>_idx.h and
// <name>_codec.cpp.
struct FileNames {
    std::string header;
    std::string index;
    std::string tables;
};
FileNames file_names(const std::string& export_name);

struct ExportSettings {
    Mode mode = Mode::NoInf;
    std::optional<std::string> try_compile_dir;
};

// The template context of a finished compile model named by `style`: the
// renderer's context (its namespace the export name made an identifier) and
// the back end's variables: hdr_file, enum_ctype_byte_num ("1": ENUMERATED
// values are one octet), limit_macros (every limit macro with its default
// size) and, in full mode, inf_fname.
tessar::Result<tessar::json::Value> make_context(const tessar::meta::CodecMeta& meta, const CcNrStyle& style,
                                                 const ExportContext& ctx, const ExportSettings& settings);

// Renders and writes the files (the header and the index in full mode, then
// the tables); the first failing render or write is returned and the files
// written before it stay. Then the optional try-compile, whose failure ends
// the process with status 1.
tessar::Result<void> export_files(tessar::json::Value context, const ExportContext& ctx,
                                  const ExportSettings& settings);

// make_context, then export_files.
tessar::Result<void> export_model(const tessar::meta::CodecMeta& meta, const CcNrStyle& style,
                                  const ExportContext& ctx, const ExportSettings& settings);

class CcNrGenerator final : public Generator {
public:
    CcNrGenerator(const Config& config, const ExportContext& ctx);

    CodecMeta& meta_mut() override { return *meta_; }
    const CodecMeta& meta() const override { return *meta_; }
    tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) override;
    tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) override;
    void apply_controls(const tessar::ControllerResult&) override {}
    tessar::Result<void> pre_export() override { return {}; }
    tessar::Result<void> export_(const ExportContext& ctx) override;

private:
    Mode mode_;
    std::optional<std::string> try_compile_dir_;
    std::unique_ptr<CodecMeta> meta_;
    // Owned by meta_.
    const CcNrStyle* style_;
};

}  // namespace tessar_cli::cc_nr
