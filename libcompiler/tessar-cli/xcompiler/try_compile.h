// --try-compile: compiles the generated tables once with the system C (or,
// for the C++ back end, C++) compiler and archives the object, to check the
// tables. The tools are started with argument vectors (no shell) and build
// for the machine the compiler runs on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessar_cli::cc {

struct TryCompileSettings {
    std::filesystem::path source;                     // the C file
    std::vector<std::string> include_dirs;            // in search order
    std::vector<std::string> defines;                 // NAME or NAME=VALUE
    std::filesystem::path out_dir;
    std::string out_name;                             // the archive is lib<out_name>.a
    std::vector<std::string> compiler;                // $CC split at blanks, else "cc"
    std::vector<std::string> archiver;                // $AR split at blanks, else "ar"
};

// The settings for the generated source `file` of the export directory
// `dir` and the --try-compile directory `extra_include`; the archive is
// named after the file. C++ sources go to $CXX/"c++".
TryCompileSettings source_settings(const std::filesystem::path& dir, const std::string& extra_include,
                                   const std::string& file, bool cxx);

// The settings of the `cc` back end: codec_tables.c as C.
TryCompileSettings tables_settings(const std::filesystem::path& dir, const std::string& extra_include);

// The two argument vectors: compile to "<out_dir>/<out_name>.o", then
// archive it as "<out_dir>/lib<out_name>.a".
std::vector<std::string> compile_command(const TryCompileSettings& s);
std::vector<std::string> archive_command(const TryCompileSettings& s);

// Runs `argv` (argv[0] looked up in PATH) and waits; the exit status, or -1
// when the program could not be started or ended by a signal.
int run_program(const std::vector<std::string>& argv);

// Compiles and archives. Tool messages go to standard error as the tools
// write them; on failure a report line follows. Returns whether both
// steps succeeded.
bool try_compile(const TryCompileSettings& s);

}  // namespace tessar_cli::cc
