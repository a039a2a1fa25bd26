// What the ccjaq tests share: the fixture folder, a configuration from a
// limits text, a compile model through the back end's generator, a whole
// compilation as the run loop drives it, captured log lines, and C
// compilations of the generated files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "tessar/comment.h"
#include "tessar/context.h"
#include "xcompiler/cc_jaq.h"

namespace jaq_support {

namespace fs = std::filesystem;
using tessar::context::EncodeMethod;

// libcompiler/tessar-cli/xcompiler/tests/fixtures/ccjaq
fs::path fixture_dir();
// The whole content of a file (empty when it cannot be read).
std::string slurp(const fs::path& p);

// The configuration of a limits text; the test fails (and a default
// configuration comes back) when the text would stop the run.
std::unique_ptr<tessar_cli::cc_jaq::Config> config(const std::string& limits, const std::string& style = "std",
                                                   bool fatt = false);

// A module text parsed, resolved and spawned once, for several
// compilations.
struct Spawned {
    std::string text;
    std::unique_ptr<tessar_cli::ModuleSet> set;
    std::vector<tessar_cli::SpawnedType> types;
    std::vector<tessar_cli::SpawnedValue> values;
    std::vector<tessar::Comment> comments;
    std::string error;  // empty on success
};
std::unique_ptr<Spawned> spawn(std::string_view asn1);

// The back end's generator after add_types and add_values, or the text of
// the first failure.
struct Built {
    std::unique_ptr<tessar_cli::Generator> generator;
    std::string error;
    const tessar::meta::CodecDesc* find(const std::string& name) const;
};
Built build(const tessar_cli::cc_jaq::Config& config, std::string_view asn1, const std::string& name = "jaq",
            EncodeMethod method = EncodeMethod::Aper);

// A compilation as the run loop drives it (comments attached) into `dir`,
// with the export name `name`.
tessar::Result<void> compile(std::unique_ptr<tessar_cli::cc_jaq::Config> config, const Spawned& module,
                             const std::string& name, const fs::path& dir);
tessar::Result<void> compile(std::unique_ptr<tessar_cli::cc_jaq::Config> config, std::string_view asn1,
                             const std::string& name, const fs::path& dir);

// Log lines without colours and without the " (file:line)" ending.
std::vector<std::string> plain_lines(const std::string& captured);

// The generated text with the dates of the header comment replaced by
// fixed ones, so that it can be compared with a golden file.
std::string without_dates(std::string text);

// Compiles `source` as C11 (-Wall -Wextra -Werror) against liborvane's
// headers, the fixture platform headers and `dir`.
bool c_compiles(const fs::path& dir, const fs::path& source, const std::vector<std::string>& extra = {});

// The path of a corpus module; empty after skipping the test when it is
// missing (failing it instead when CI=true).
fs::path corpus_module(const char* name);

}  // namespace jaq_support
