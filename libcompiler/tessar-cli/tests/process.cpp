/*
 * Gives the end-to-end tests a temporary directory that removes itself, helpers to read and write
 * whole files, a line counter and run_cli. run_cli forks, points the child's standard input at
 * /dev/null and its output at two files in a TempDir of its own, and runs the binary in `cwd`. It
 * then waits for the child, records how it ended and reads both files back before that TempDir is
 * removed.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessar_cli::test {

// Only SIGABRT counts as aborted; exit_status stays -1 whenever a signal ended the program.
bool RunResult::aborted() const { return signal == SIGABRT; }

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessar-cli-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure the constructor throws, so a TempDir always
    // names a directory it created.
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a directory that cannot be
    // removed is left behind without notice.
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Counts lines, not occurrences: "a a" counted for "a" gives 1.
int count_lines_with(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.find(needle) != std::string::npos) ++n;
    }
    return n;
}

RunResult run_cli(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    // Output goes to files that are read after the child has ended, so nothing has to read it
    // while the child runs.
    TempDir capture;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();

    std::vector<std::string> argv_s{TESSAR_CLI_PATH};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv needs a char* array that ends in nullptr; the pointers point into argv_s, which must
    // outlive the call.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A core limit of zero means the aborting runs leave no core files in `cwd`.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Any failure to open a file, to change directory or to exec ends the child with status
        // 127, which the parent reports as exit_status 127.
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Calls waitpid again after each failure, such as an interrupted wait, until the child's
    // status is collected.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    RunResult r;
    // Sets exactly one of exit_status and signal, depending on how the child ended.
    if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

}  // namespace tessar_cli::test
