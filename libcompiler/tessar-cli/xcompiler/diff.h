// The `diff` back end: compares the compiled inputs (the old version) with
// the files of the subcommand's own --input (the new version) type by type
// and writes the findings as "<name>-compare.csv" into the export directory.
// It generates no code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "xcompiler/diff_rules.h"

namespace tessar_cli::diff {

// A finding to leave out of the report: type name, member name (empty for
// findings without one) and rule code (empty for the kinds without one).
// Matched field by field, never as the three texts glued together.
struct IgnoreKey {
    std::string type;
    std::string member;
    std::string rule;
    bool operator==(const IgnoreKey&) const = default;
};
struct IgnoreKeyHash {
    std::size_t operator()(const IgnoreKey& k) const;
};
using IgnoreSet = std::unordered_set<IgnoreKey, IgnoreKeyHash>;

// The keys of an ignore file's text: the header row skipped, every data row
// three fields. None when a data row is malformed or has another count.
std::optional<IgnoreSet> parse_ignore_file(std::string_view text);

struct Config final : Backend {
    std::vector<std::string> asn_files;  // the new version, in command-line order
    IgnoreSet banned_types;

    // Reads --input and the --ignore file. An ignore file that cannot be read
    // or has a row with other than three fields stops the process.
    static std::unique_ptr<Config> from_matches(const Matches& m);

    std::string describe() const override;
    std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const override;
};

enum class DiffChange : std::uint8_t { Added, Removed, Modified };

// "新增", "删除", "修改".
std::string_view change_name(DiffChange change);

// The findings of one type name.
struct DiffGroup {
    std::string name;
    std::vector<DiffFinding> findings;
    DiffChange change = DiffChange::Modified;
};

// The compile model of a resolved module set: the type passes with `method`,
// then the value pass; the first error is returned.
tessar::Result<std::unique_ptr<CodecMeta>> compile_version(ModuleSet& set, tessar::context::EncodeMethod method);

// Pairs the descriptors by name and compares each pair. Groups come sorted by
// name (bytewise), the findings of a group by member and then value (absent
// first), equal keys in the order of detection.
std::vector<DiffGroup> compare_sets(const std::vector<CodecDesc>& old_descs, const std::vector<CodecDesc>& new_descs);

// The whole report: the header record, then one record per finding that
// `ignore` does not hold.
std::string report_text(const std::vector<DiffGroup>& groups, const IgnoreSet& ignore);

// Writes the report to "<ctx.name>-compare.csv" in the export directory. A
// file that cannot be created stops the process; a failed write is returned
// as an error.
tessar::Result<void> write_report(const std::vector<DiffGroup>& groups, const IgnoreSet& ignore,
                                  const ExportContext& ctx);

// The generator of the `diff` back end: the compile model of the old version
// with the default naming style.
class DiffGenerator final : public Generator {
public:
    explicit DiffGenerator(const Config& config);

    CodecMeta& meta_mut() override { return *meta_; }
    const CodecMeta& meta() const override { return *meta_; }
    tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) override;
    tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) override;
    void apply_controls(const tessar::ControllerResult&) override {}
    tessar::Result<void> pre_export() override { return {}; }
    // Compiles the new version afresh, compares and writes the report. A
    // report that cannot be written fails the compilation.
    tessar::Result<void> export_(const ExportContext& ctx) override;

private:
    std::unique_ptr<CodecMeta> meta_;
    std::vector<std::string> asn_files_;
    IgnoreSet banned_types_;
};

}  // namespace tessar_cli::diff
