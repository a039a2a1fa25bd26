// Runs the built tessar-cli in a directory of its own and captures what it
// writes, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessar_cli::test {

// What the program writes around its log lines and at its endings.
inline const std::string kFatalTag = "\x1b[1;31m[FATAL]\x1b[0m ";
inline const std::string kErrorTag = "\x1b[1;31m[ERROR]\x1b[0m ";
inline const std::string kInfoTag = "\x1b[1;32m[INFO]\x1b[0m ";
inline const std::string kWarnTag = "\x1b[1;33m[WARN]\x1b[0m ";
inline const std::string kFatalStop = "^^^ ~~~~~~~~ Fatal error! Compiling abort.\n";
inline const std::string kCompileError = "Error: Custom { kind: Other, error: \"Compile Error.\" }\n";

struct RunResult {
    int exit_status = -1;  // when the program exited
    int signal = 0;        // when a signal ended it (SIGABRT for the stops)
    std::string out;
    std::string err;

    bool aborted() const;
};

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs tessar-cli with `args` in `cwd` (no core files).
RunResult run_cli(const std::vector<std::string>& args, const std::filesystem::path& cwd);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Number of lines of `text` that contain `needle`.
int count_lines_with(const std::string& text, const std::string& needle);

}  // namespace tessar_cli::test
