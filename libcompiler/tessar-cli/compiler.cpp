/*
 * Carries out one compilation from a parsed Config. Each input file is read, decoded to UTF-8,
 * parsed into a ModuleSet, resolved, and spawned into types and values. A back-end Generator then
 * turns these into files under an exports directory. run chooses per-file mode, with one export
 * context per input and comments and control words, or merged mode, where all inputs fold into one
 * ModuleSet under the --merge directory. Most errors travel back as tessar::Result, some stop the
 * process through unrecoverable_stop or TESSAR_FATAL, and main_entry maps the outcome to exit
 * status 0 or 1.
 */
#include "compiler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "charset.h"
#include "fatal.h"
#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/controller.h"
#include "tessar/meta/json.h"
#include "tessar/parser.h"
#include "xcompiler/c_text.h"

namespace tessar_cli {

namespace fs = std::filesystem;
using tessar::Err;
using tessar::Error;

namespace {

// The last component of `path` as a path would name it: trailing separators
// and "." components are not names of their own; ".." and the root have none.
std::optional<std::string> file_name_of(const std::string& path) {
    // Climbs past empty and "." last components. "a/b/" becomes "a/b" and gives "b", and "a/."
    // gives "a". For "/", the parent equals the path, so the loop stops with an empty name and the
    // result is none.
    fs::path p(path);
    while (!p.empty() && (p.filename().empty() || p.filename() == ".")) {
        const fs::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

// The file name without its final extension; a leading dot starts no
// extension.
std::string stem_of(const std::string& name) {
    // "x.asn" gives "x" and "a.b.asn" gives "a.b", while ".hidden" and "noext" stay unchanged.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

// "Ok(" or "Err(" around the multi-line debug text of `value`.
template <class T>
std::string pretty_wrapped(const char* wrapper, const T& value) {
    std::string out;
    tessar_log::DebugWriter w(out, true);
    w.begin_tuple(wrapper);
    w.element(value);
    w.end_tuple();
    return out;
}

}  // namespace

ExportContext create_export_context(const Config& config, const std::string& path) {
    const auto name = file_name_of(path);
    if (!name) unrecoverable_stop("Input path has no file name: \"" + path + "\"");
    const std::string stem = stem_of(*name);
    // The stem names the generated headers inside #include "..." lines,
    // which cannot hold a double quote, a backslash or a line break.
    if (!cc::is_include_text(stem)) {
        unrecoverable_stop("Export name cannot stand in an #include line: \"" + path + "\"");
    }

    // The error_code form does not throw, and an error here makes is_regular_file false, so such a
    // path is taken as a directory name.
    std::error_code ec;
    const bool is_file = fs::is_regular_file(path, ec);
    // "specs/x.asn" exports to exports/x. A --merge name such as "a/b/c", which is not a file,
    // keeps its whole path and exports to exports/a/b/c.
    const fs::path dir = is_file ? fs::path("exports") / stem : fs::path("exports") / path;

    ec.clear();
    // create_directories also makes the missing parents, and a directory that already exists is no
    // error.
    fs::create_directories(dir, ec);
    if (ec) {
        TESSAR_FATAL("Failed to create export directoy \"" + dir.string() + "\": " + ec.message());
    }
    // Both the stem and the directory are checked only after the directory has been created.
    if (!charset::is_utf8(stem) || !charset::is_utf8(dir.string())) {
        unrecoverable_stop("Export name or directory is not valid UTF-8: \"" + path + "\"");
    }
    return ExportContext(stem, dir, config.method);
}

tessar::Result<std::string> read_asn1_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is saved at once, because strerror or the string building could change it.
        const int err = errno;
        return Err{Error::FileNotOpened(path, std::string(std::strerror(err)) + " (os error " +
                                                  std::to_string(err) + ")")};
    }
    std::string bytes;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read of zero means end of file. An interrupted read is retried, and any other read
        // error stops the process instead of returning an error.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            unrecoverable_stop("Could not read file");
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    charset::Decoded decoded = charset::decode(bytes);
    // A charset failure comes back as FileNotOpened, with "Encode failed" or "Decode failed" as
    // its reason.
    if (!decoded.ok()) return Err{Error::FileNotOpened(path, decoded.failure)};
    return std::move(decoded.text);
}

std::string failed_parse_text(const tessar::peg::PegError& error) { return pretty_wrapped("Err", error); }

std::unique_ptr<ModuleSet> module_set_of(tessar::peg::Tokens& parsed) {
    // The parse for Rule::AsnFile is expected to start with a single AsnFile token. Only that
    // first token is used.
    std::optional<tessar::peg::Token> file = parsed.next();
    if (!file) unrecoverable_stop("syntax error. The parse yielded no AsnFile token");
    auto set = ModuleSet::from_file(*file);
    if (!set) unrecoverable_stop("syntax error. " + tessar_log::debug_text(set.error()));
    return std::make_unique<ModuleSet>(std::move(set).value());
}

tessar::Result<std::unique_ptr<ModuleSet>> parse_asn1_file(const Config& config, const ExportContext& ctx,
                                                           const std::string& path, const std::string& text) {
    auto parsed = tessar::parser::parse(tessar::Rule::AsnFile, text);
    if (!parsed) {
        TESSAR_LOG(Error, "Failed to parse ASN.1 file " + path + ": " + failed_parse_text(parsed.error()));
        return Err{Error::SyntaxAsn1FileParse(path, "Failed to parse ASN.1 file")};
    }
    if (config.debug) {
        // With -D, the successful parse tree is written to the export directory before the module
        // set is built from it.
        auto written = ctx.write("debug.syntax.parsed.txt", pretty_wrapped("Ok", parsed.value()));
        if (!written) return Err{std::move(written).error()};
    }

    return module_set_of(parsed.value());
}

// Resolution and spawning of types and then values run first. The generator is created only after
// all of them succeed, and the first error is returned unchanged.
tessar::Result<void> generate(const Config& config, const ExportContext& ctx, ModuleSet& set,
                              const std::vector<tessar::Comment>* comments) {
    if (auto r = set.resolve(); !r) return Err{std::move(r).error()};
    std::vector<SpawnedType> types;
    if (auto r = set.spawn_types(types); !r) return Err{std::move(r).error()};
    std::vector<SpawnedValue> values;
    if (auto r = set.spawn_values(values); !r) return Err{std::move(r).error()};

    std::unique_ptr<Generator> generator = config.backend->create_generator(ctx);
    return drive_generator(config, ctx, *generator, types, values, comments);
}

tessar::Result<void> drive_generator(const Config& config, const ExportContext& ctx, Generator& generator,
                                     const std::vector<SpawnedType>& types, const std::vector<SpawnedValue>& values,
                                     const std::vector<tessar::Comment>* comments) {
    if (auto r = generator.add_types(types, ctx); !r) return Err{std::move(r).error()};
    if (auto r = generator.add_values(values, ctx); !r) return Err{std::move(r).error()};

    // Both dumps run after add_values and before comments, controls or pre_export change the
    // model, so they show the model as it was built.
    if (config.dump_types) generator.meta().dump_types(ctx.name, *config.dump_types);

    if (config.ir) {
        const std::string types_json = tessar::meta::pretty_descs(generator.meta().descs());
        if (auto r = ctx.write("phase1.type.json", types_json); !r) return Err{std::move(r).error()};
        const std::string values_json = tessar::meta::pretty_values(generator.meta().values());
        if (auto r = ctx.write("phase1.value.json", values_json); !r) return Err{std::move(r).error()};
    }

    // Comments and control words take effect only in per-file mode.
    if (comments) {
        // Comments are attached only with -C, but control words are parsed and applied in every
        // per-file compile, so a bad control word fails it.
        if (config.comments) generator.meta_mut().attach_comments(*comments);
        auto controls = tessar::controller::parse(*comments);
        if (!controls) return Err{std::move(controls).error()};
        generator.apply_controls(*controls);
    }

    if (auto r = generator.pre_export(); !r) return Err{std::move(r).error()};
    if (auto r = generator.export_(ctx); !r) return Err{tessar::error::log_error(std::move(r).error())};
    return {};
}

namespace {

void print_success(const std::string& path) {
    std::cout << "Successfully compiled asn.1 file \"" << path << "\"\n" << std::flush;
}

// Each input gets its own export context and its own generator. The first failing file ends the
// run, and earlier files keep their outputs and their success lines.
tessar::Result<void> run_per_file(const Config& config) {
    for (const std::string& path : config.input) {
        ExportContext ctx = create_export_context(config, path);
        auto text = read_asn1_file(path);
        if (!text) {
            Error wrapped = Error::FileNotOpened(path, tessar_log::debug_pretty(text.error()));
            return Err{tessar::error::log_error(std::move(wrapped))};
        }
        auto set = parse_asn1_file(config, ctx, path, *text);
        if (!set) return Err{std::move(set).error()};
        // Comments are gathered from the decoded text, so their text is UTF-8 whatever the input
        // encoding was.
        const std::vector<tessar::Comment> comments = tessar::comment::collect(*text);
        if (auto r = generate(config, ctx, **set, &comments); !r) return r;
        print_success(path);
    }
    return {};
}

// One export context is built from the merge name. A file that cannot be read stops the process
// here, whereas per-file mode returns the error. A success line is printed after each file parses,
// before anything is generated.
tessar::Result<void> run_merged(const Config& config, const std::string& merge) {
    ExportContext ctx = create_export_context(config, merge);
    ModuleSet merged = ModuleSet::create();
    for (const std::string& path : config.input) {
        auto text = read_asn1_file(path);
        if (!text) {
            TESSAR_FATAL("Failed to open ASN.1 file " + path + ": " + tessar_log::debug_pretty(text.error()));
        }
        auto set = parse_asn1_file(config, ctx, path, *text);
        if (!set) return Err{std::move(set).error()};
        std::move(*set.value()).merge_into(merged);
        print_success(path);
    }
    // A null comment list passed to generate turns off comments and control words for the merged
    // model.
    if (auto r = generate(config, ctx, merged, nullptr); !r) return r;
    TESSAR_LOG(Info, "Due to \"--merge\" options, result files dumped to directory \"" + merge + "\"");
    return {};
}

}  // namespace

tessar::Result<void> run(const Config& config) {
    auto result = config.merge ? run_merged(config, *config.merge) : run_per_file(config);
    // Any failing result of run is logged here before it is returned.
    if (!result) return Err{tessar::error::log_error(std::move(result).error())};
    return {};
}

int main_entry(const std::vector<std::string>& args) {
    const Config config = Config::from_command_line(args);
    if (run(config)) return 0;
    // Standard output is flushed first so that earlier success lines appear before the fixed error
    // line on standard error.
    std::cout.flush();
    std::cerr << "Error: Custom { kind: Other, error: \"Compile Error.\" }\n" << std::flush;
    return 1;
}

}  // namespace tessar_cli
