// What tests and benchmarks find outside the build tree: the folder of real
// ASN.1 modules and the peer programs that cross-check our output.
//
// A test that lacks one of them skips with the reason on a developer's
// machine. In CI (CI=true, set by .ci/run) it fails instead: a CI run must
// never pass by skipping what it claims to check.
//
//   TESSAR_NEED_CORPUS_FILE("s1ap_14_4_0.asn");
//   TESSAR_NEED_PROGRAM("rustc", "rustc");
//   TESSAR_NEED_ERLANG();
//
// The macros end the running test (they return), so they go in a test body
// or a fixture's SetUp(), like GTEST_SKIP(). This header uses no GoogleTest
// symbol itself; benchmarks include it for corpus_dir().
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tessar_test {

// True in CI, where every peer and the corpus must be present.
inline bool in_ci()
{
    const char *v = std::getenv("CI");
    return v != nullptr && std::string_view(v) == "true";
}

// The corpus folder, read at run time: $TESSAR_CORPUS_DIR (a relative value
// is taken from the checkout, since CTest runs tests in several folders),
// else ../shared/corpus beside the checkout.
inline std::filesystem::path corpus_dir()
{
    const std::filesystem::path checkout = TESSAR_SOURCE_DIR;
    const char *v = std::getenv("TESSAR_CORPUS_DIR");
    if (v != nullptr && *v != '\0') return (checkout / v).lexically_normal();
    return (checkout / ".." / "shared" / "corpus").lexically_normal();
}

inline std::filesystem::path corpus_file(std::string_view name) { return corpus_dir() / name; }

// True when an executable `name` is on PATH.
inline bool have_program(std::string_view name)
{
    const char *path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        std::error_code ec;
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate, ec)) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

// True when the system's python3 imports `module`.
inline bool have_python_module(const std::string &module)
{
    if (!have_program("python3")) return false;
    const std::string probe = "python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

}  // namespace tessar_test

// Ends the running test unless `found`: a skip naming what is missing, or a
// failure in CI.
#define TESSAR_NEED(found, what)                                                              \
    do {                                                                                      \
        if (!(found)) {                                                                       \
            if (::tessar_test::in_ci())                                                       \
                GTEST_FAIL() << "missing in CI (CI=true): " << (what);                        \
            else                                                                              \
                GTEST_SKIP() << "skipped, not found: " << (what);                             \
        }                                                                                     \
    } while (0)

#define TESSAR_NEED_CORPUS_FILE(name)                                                         \
    TESSAR_NEED(std::filesystem::is_regular_file(::tessar_test::corpus_file(name)),           \
                "corpus module " + ::tessar_test::corpus_file(name).string() +                \
                    " (the folder comes from TESSAR_CORPUS_DIR)")

#define TESSAR_NEED_CORPUS_DIR()                                                              \
    TESSAR_NEED(std::filesystem::is_directory(::tessar_test::corpus_dir()),                   \
                "corpus folder " + ::tessar_test::corpus_dir().string() +                     \
                    " (the folder comes from TESSAR_CORPUS_DIR)")

// `package` is the Debian package that brings the program (scripts/install-deps test).
#define TESSAR_NEED_PROGRAM(name, package)                                                    \
    TESSAR_NEED(::tessar_test::have_program(name),                                            \
                std::string(name) + " (Debian package " + (package) + ")")

#define TESSAR_NEED_PYTHON_MODULE(module, package)                                            \
    TESSAR_NEED(::tessar_test::have_python_module(module),                                    \
                "python3 module " + std::string(module) + " (Debian package " + (package) + ")")

#define TESSAR_NEED_ERLANG()                                                                  \
    TESSAR_NEED(::tessar_test::have_program("erl") && ::tessar_test::have_program("escript"), \
                std::string("erl and escript, Erlang's asn1 cross-check (Debian packages "    \
                            "erlang-base, erlang-asn1)"))
