/*
 * Implements the `diff` back end. The generator's own CodecMeta receives the old version through
 * add_types and add_values. export_ then parses and merges every --input file into one ModuleSet,
 * compiles it with compile_version, pairs the two descriptor lists by name in compare_sets and
 * writes the CSV report through write_report. Config carries the input paths and the ignore keys
 * from the command line into DiffGenerator, which copies both when it is constructed. The ignore
 * keys filter rows only in report_text, and an unreadable ignore file or an uncreatable report
 * stops the process instead of returning an error.
 */
#include "xcompiler/diff.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "compiler.h"
#include "fatal.h"
#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/parser.h"
#include "xcompiler/csv.h"

namespace tessar_cli::diff {

using tessar::Err;
using tessar::Error;

namespace {

// Builds the strerror text followed by the raw number, so a report names both the reason and the
// errno value.
std::string os_error_text(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// The whole file, or the system's reason why it cannot be read.
tessar::Result<std::string, std::string> read_whole_file(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from being inherited across exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err{os_error_text(errno)};
    std::string bytes;
    char buf[16384];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A zero-byte read is end of file, so an empty file yields an empty string rather than an
        // error.
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read is retried; errno is saved before close because close may
            // overwrite it.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Err{os_error_text(err)};
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Either returns the keys or stops the process: an unreadable file and a text that does not parse
// as three columns both end in unrecoverable_stop, so the caller never sees a failure.
IgnoreSet read_ignore_file(const std::string& path) {
    auto text = read_whole_file(path);
    if (!text) unrecoverable_stop("读取csv文件失败!: " + text.error());
    auto keys = parse_ignore_file(*text);
    if (!keys) {
        unrecoverable_stop(
            "CSV文件应有三列, 字段名分别是 [类型名,成员名,检验规则]; 列数不对或者字段顺序不对者, 屏蔽错误输出时会失效!");
    }
    return std::move(*keys);
}

// Absent before present, then ascending.
template <class T>
bool absent_first_less(const std::optional<T>& a, const std::optional<T>& b) {
    // If either side is absent, the result is true only for absent a and present b, so two absent
    // values compare equal and a present value never precedes an absent one.
    if (!a || !b) return !a && b;
    return *a < *b;
}

// Orders findings by member, then by value. compare_sets uses it with stable_sort, so findings
// with equal member and value keep the order in which compare_types detected them.
bool finding_less(const DiffFinding& a, const DiffFinding& b) {
    if (a.member != b.member) return absent_first_less(a.member, b.member);
    return absent_first_less(a.value, b.value);
}

}  // namespace

// Mixes the three field hashes in type, member, rule order, so moving a text to another field
// changes the hash input; lookups still compare the keys field by field through operator==.
std::size_t IgnoreKeyHash::operator()(const IgnoreKey& k) const {
    const std::hash<std::string> h;
    std::size_t seed = h(k.type);
    // This parses as (seed * 1000003) ^ hash, and the unsigned arithmetic wraps instead of
    // overflowing.
    for (const std::string* s : {&k.member, &k.rule}) seed = seed * 1000003u ^ h(*s);
    return seed;
}

// Returns nullopt when csv::read_three_columns rejects the text; repeated rows collapse into one
// key because the result is a set.
std::optional<IgnoreSet> parse_ignore_file(std::string_view text) {
    auto rows = csv::read_three_columns(text);
    if (!rows) return std::nullopt;
    IgnoreSet keys;
    // Column order is fixed: type name, member name, rule code.
    for (auto& row : *rows) keys.insert(IgnoreKey{std::move(row[0]), std::move(row[1]), std::move(row[2])});
    return keys;
}

std::unique_ptr<Config> Config::from_matches(const Matches& m) {
    auto c = std::make_unique<Config>();
    // An absent --ignore or an empty path leaves banned_types empty, which report_text treats as
    // ignoring nothing.
    if (auto path = m.value_of("ignore"); path && !path->empty()) c->banned_types = read_ignore_file(*path);
    c->asn_files = m.values_of("input");
    return c;
}

std::string Config::describe() const {
    // The keys in sorted order, so the text does not depend on hashing.
    std::vector<std::vector<std::string>> keys;
    for (const IgnoreKey& k : banned_types) keys.push_back({k.type, k.member, k.rule});
    // Sorting the three-field vectors orders the keys by type, then member, then rule.
    std::sort(keys.begin(), keys.end());
    std::string out;
    tessar_log::DebugWriter w(out);
    w.begin_record("Config");
    w.field("asn_files", asn_files);
    w.field("banned_types", keys);
    w.end_record();
    return out;
}

// The generator copies what it needs from this Config, so the Config need not outlive it.
std::unique_ptr<Generator> Config::create_generator(const ExportContext&) const {
    return std::make_unique<DiffGenerator>(*this);
}

std::string_view change_name(DiffChange change) {
    switch (change) {
    case DiffChange::Added: return "新增";
    case DiffChange::Removed: return "删除";
    case DiffChange::Modified: return "修改";
    }
    // Reached only for a value outside the three enumerators.
    return "修改";
}

// Runs resolve, type spawning, value spawning, type passes and value building in that order and
// returns the first failing stage's error unchanged. The last two stages are the same calls
// DiffGenerator's add_types and add_values make for the old version.
tessar::Result<std::unique_ptr<CodecMeta>> compile_version(ModuleSet& set, tessar::context::EncodeMethod method) {
    if (auto r = set.resolve(); !r) return Err{std::move(r).error()};
    std::vector<SpawnedType> types;
    if (auto r = set.spawn_types(types); !r) return Err{std::move(r).error()};
    std::vector<SpawnedValue> values;
    if (auto r = set.spawn_values(values); !r) return Err{std::move(r).error()};
    std::unique_ptr<CodecMeta> meta = CodecMeta::create();
    if (auto r = meta->run_type_passes(types, method); !r) return Err{std::move(r).error()};
    if (auto r = meta->build_values(values); !r) return Err{std::move(r).error()};
    return meta;
}

std::vector<DiffGroup> compare_sets(const std::vector<CodecDesc>& old_descs,
                                    const std::vector<CodecDesc>& new_descs) {
    // A later new descriptor of the same name replaces an earlier one.
    std::unordered_map<std::string_view, const CodecDesc*> unpaired;
    for (const CodecDesc& d : new_descs) unpaired.insert_or_assign(d.name, &d);

    std::vector<DiffGroup> groups;
    for (const CodecDesc& old_desc : old_descs) {
        // A name matches only once because the pair is erased: with two old descriptors named A
        // and one new one, the first is Modified and the second Removed.
        auto at = unpaired.find(old_desc.name);
        if (at == unpaired.end()) {
            // For a removed or added type, the finding's member holds the type's own name.
            DiffFinding removed{std::nullopt, DiffKind::TypeRemoved, NoPayload{}, old_desc.name};
            groups.push_back({old_desc.name, {std::move(removed)}, DiffChange::Removed});
            continue;
        }
        std::vector<DiffFinding> findings;
        compare_types(old_desc, *at->second, findings);
        std::stable_sort(findings.begin(), findings.end(), finding_less);
        groups.push_back({old_desc.name, std::move(findings), DiffChange::Modified});
        unpaired.erase(at);
    }
    // A second walk keeps additions in new-file order; erase returns 0 for names already paired
    // and for later duplicates of a new name, so each unpaired name is added once.
    for (const CodecDesc& d : new_descs) {
        if (unpaired.erase(d.name) == 0) continue;
        DiffFinding added{std::nullopt, DiffKind::TypeAdded, NoPayload{}, d.name};
        groups.push_back({d.name, {std::move(added)}, DiffChange::Added});
    }
    // Equal names, which only repeated old names produce, keep their Modified-then-Removed order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DiffGroup& a, const DiffGroup& b) { return a.name < b.name; });
    return groups;
}

std::string report_text(const std::vector<DiffGroup>& groups, const IgnoreSet& ignore) {
    std::string out;
    // The byte order mark is prefixed to the first header field so the whole text starts with it.
    csv::append_record(out, {std::string(csv::kByteOrderMark) + "预警级别", "修改类型", "类型名", "成员名", "详细信息",
                             "检查规则", "错误提示"});
    for (const DiffGroup& group : groups) {
        for (const DiffFinding& f : group.findings) {
            const DiffRule& rule = rule_of(f.kind);
            // An absent member becomes the empty string, which an ignore row matches with an empty
            // member column.
            const std::string_view member = f.member ? std::string_view(*f.member) : std::string_view();
            if (!ignore.empty() &&
                ignore.count(IgnoreKey{group.name, std::string(member), std::string(rule.code)}) != 0) {
                continue;
            }
            csv::append_record(out, {level_name(f.level()), change_name(group.change), group.name, member,
                                     detail_text(f), rule.code, rule.hint});
        }
    }
    return out;
}

tessar::Result<void> write_report(const std::vector<DiffGroup>& groups, const IgnoreSet& ignore,
                                  const ExportContext& ctx) {
    // An empty path (the joined path is not UTF-8) fails the creation.
    const std::string path = ctx.path_text(ctx.name + "-compare.csv");
    // O_TRUNC overwrites a previous report; the 0666 mode is further limited by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) unrecoverable_stop("建立csv文件失败！: " + os_error_text(errno));

    const std::string text = report_text(groups, ignore);
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from the count written so
    // far.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write is reported as EIO instead of looping without progress.
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return Err{Error::FileNotOpened(path, os_error_text(err))};
        }
        done += static_cast<std::size_t>(n);
    }
    // A failing close is returned as an error too, so the report does not count as written.
    if (::close(fd) != 0) return Err{Error::FileNotOpened(path, os_error_text(errno))};
    return {};
}

// meta_ starts empty and is filled with the old version through add_types and add_values before
// export_ runs.
DiffGenerator::DiffGenerator(const Config& config)
    : meta_(CodecMeta::create()), asn_files_(config.asn_files), banned_types_(config.banned_types) {}

tessar::Result<void> DiffGenerator::add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) {
    return meta_->run_type_passes(types, ctx.method);
}

tessar::Result<void> DiffGenerator::add_values(const std::vector<SpawnedValue>& values, const ExportContext&) {
    return meta_->build_values(values);
}

tessar::Result<void> DiffGenerator::export_(const ExportContext& ctx) {
    // The new version: every file merged into one set, compiled afresh for
    // each compilation of the old version.
    ModuleSet set = ModuleSet::create();
    // Files are read in command-line order, and each file's modules are merged into the one set
    // before anything is compiled.
    for (const std::string& path : asn_files_) {
        auto text = read_asn1_file(path);
        if (!text) {
            fatal_stop(__FILE__, 1884,
                       "Failed to open ASN.1 file " + path + ": " + tessar_log::debug_pretty(text.error()));
        }
        auto parsed = tessar::parser::parse(tessar::Rule::AsnFile, *text);
        if (!parsed) {
            unrecoverable_stop("Failed to parse ASN.1 file in diff " + path + ": " + failed_parse_text(parsed.error()));
        }
        std::move(*module_set_of(parsed.value())).merge_into(set);
        tessar_log::log(__FILE__, 1891, tessar_log::Level::Info, "Successfully compiled asn.1 file \"" + path + "\"");
    }
    auto new_meta = compile_version(set, ctx.method);
    if (!new_meta) return Err{std::move(new_meta).error()};

    // The old version's descriptors come from meta_, the new version's from the fresh compilation.
    const std::vector<DiffGroup> groups = compare_sets(meta_->descs(), (*new_meta)->descs());
    // The failure is logged and the same error is returned to the caller.
    if (auto r = write_report(groups, banned_types_, ctx); !r) {
        tessar_log::log(__FILE__, 954, tessar_log::Level::Error,
                        "比较结果输出csv文件失败! 错误:" + tessar::debug_text(r.error()));
        return r;
    }
    return {};
}

}  // namespace tessar_cli::diff
