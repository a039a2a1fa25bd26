/*
 * Builds and runs a check that compiles one generated source and archives the result. A settings
 * value names the source, include directories, defines, the output place and the compiler and
 * archiver commands, which are taken from the environment. compile_command and archive_command
 * turn the settings into two argument vectors; try_compile runs them in that order through
 * run_program. run_program spawns each vector by PATH lookup without a shell and waits for it to
 * end. The first nonzero status stops the sequence and reports the joined command.
 */
#include "xcompiler/try_compile.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

extern char** environ;

namespace tessar_cli::cc {

namespace {

// The words of $VAR ("ccache gcc" is two), split at blanks and tabs
// without any other interpretation; `fallback` when unset or blank.
std::vector<std::string> tool_from_env(const char* var, const char* fallback) {
    std::vector<std::string> words;
    if (const char* v = std::getenv(var)) {
        std::string word;
        for (const char* p = v;; ++p) {
            // A blank, a tab or the closing NUL ends a word, and runs of blanks give no empty
            // words, so "  ccache  gcc " yields exactly "ccache" and "gcc".
            if (*p == ' ' || *p == '\t' || *p == '\0') {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
                if (!*p) break;
            } else {
                word += *p;
            }
        }
    }
    if (words.empty()) words.emplace_back(fallback);
    return words;
}

// Joins with single blanks and no quoting; the result is only used in the failure report.
std::string join(const std::vector<std::string>& argv) {
    std::string s;
    for (const auto& a : argv) {
        if (!s.empty()) s += ' ';
        s += a;
    }
    return s;
}

}  // namespace

TryCompileSettings source_settings(const std::filesystem::path& dir, const std::string& extra_include,
                                   const std::string& file, bool cxx) {
    TryCompileSettings s;
    s.source = dir / file;
    s.include_dirs = {dir.string(), extra_include};
    s.defines = {"ASN_DDL_DEBUG"};
    s.out_dir = dir;
    s.out_name = file;
    s.compiler = cxx ? tool_from_env("CXX", "c++") : tool_from_env("CC", "cc");
    s.archiver = tool_from_env("AR", "ar");
    return s;
}

TryCompileSettings tables_settings(const std::filesystem::path& dir, const std::string& extra_include) {
    return source_settings(dir, extra_include, "codec_tables.c", false);
}

std::vector<std::string> compile_command(const TryCompileSettings& s) {
    // The compiler words come first, so CC="ccache gcc" gives "ccache gcc -O0 -c ...". The object
    // path built here must match the one archive_command reads.
    std::vector<std::string> argv = s.compiler;
    argv.insert(argv.end(), {"-O0", "-c"});
    for (const auto& d : s.include_dirs) argv.push_back("-I" + d);
    for (const auto& d : s.defines) argv.push_back("-D" + d);
    argv.push_back("-o");
    argv.push_back((s.out_dir / (s.out_name + ".o")).string());
    argv.push_back(s.source.string());
    return argv;
}

std::vector<std::string> archive_command(const TryCompileSettings& s) {
    std::vector<std::string> argv = s.archiver;
    argv.push_back("crs");
    // For out_name "codec_tables.c" this is "<out_dir>/libcodec_tables.c.a", built from the object
    // "<out_dir>/codec_tables.c.o".
    argv.push_back((s.out_dir / ("lib" + s.out_name + ".a")).string());
    argv.push_back((s.out_dir / (s.out_name + ".o")).string());
    return argv;
}

int run_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Both the iostream and the stdio buffers are flushed, so text written so far appears before
    // anything the child writes.
    std::cout.flush();
    std::fflush(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        std::cerr << "tessar-cli: cannot start " << argv[0] << ": " << std::strerror(rc) << '\n';
        return -1;
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

bool try_compile(const TryCompileSettings& s) {
    // The archive step runs only after the compile returned 0, because it reads the object that
    // the compile wrote.
    for (const auto& argv : {compile_command(s), archive_command(s)}) {
        const int status = run_program(argv);
        if (status != 0) {
            std::cerr << "tessar-cli: try-compile failed (status " << status << "): " << join(argv) << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace tessar_cli::cc
