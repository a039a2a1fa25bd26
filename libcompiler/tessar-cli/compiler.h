// The run loop of tessar-cli: one compilation per input file, or one for all
// inputs merged, and the four steps of a compilation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "backend.h"
#include "tessar/comment.h"
#include "tessar/context.h"
#include "tessar/error.h"
#include "tessar/tessar-parser-peg/peg.h"

namespace tessar_cli {

// The export directory of an input path or merge value: "exports" joined with
// the file stem when the path names an existing regular file, else with the
// path as typed (an absolute path replaces "exports"). Created with its
// parents; failing that is fatal.
ExportContext create_export_context(const Config& config, const std::string& path);

// Reads the file and decodes it to UTF-8 text.
tessar::Result<std::string> read_asn1_file(const std::string& path);

// The multi-line debug form of a failed parse: "Err(" around the engine's
// error with its parse track.
std::string failed_parse_text(const tessar::peg::PegError& error);

// The module set of a successful parse; a parse without the `AsnFile` token,
// or a set that cannot be built, stops the process with "syntax error.".
std::unique_ptr<ModuleSet> module_set_of(tessar::peg::Tokens& parsed);

// Parses the text from `AsnFile` and builds the file's module set. With -D the
// token tree goes to "debug.syntax.parsed.txt".
tessar::Result<std::unique_ptr<ModuleSet>> parse_asn1_file(const Config& config, const ExportContext& ctx,
                                                           const std::string& path, const std::string& text);

// Resolves and spawns the module set and drives the back end's generator.
// `comments` is absent in merge mode.
tessar::Result<void> generate(const Config& config, const ExportContext& ctx, ModuleSet& set,
                              const std::vector<tessar::Comment>* comments);

// The part of `generate` after spawning: asks the back end for a generator
// and calls its operations in their fixed order.
tessar::Result<void> drive_generator(const Config& config, const ExportContext& ctx, Generator& generator,
                                     const std::vector<SpawnedType>& types, const std::vector<SpawnedValue>& values,
                                     const std::vector<tessar::Comment>* comments);

// Runs every compilation of the configuration. On failure the error has been
// logged once more and is returned.
tessar::Result<void> run(const Config& config);

// The whole program after the log threshold is set: command line, run and
// ending. Returns the exit status.
int main_entry(const std::vector<std::string>& args);

}  // namespace tessar_cli
