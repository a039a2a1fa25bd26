/*
 * Checks that generated files compile by building compiler command lines and running them through
 * run_program. files_with lists the files of one extension in a directory, compiler_argv builds
 * the shared start of each command, and compiles and builds add the inputs and the output to it.
 * expect_compiles first writes all_headers.inc, a unit that includes every header, then compiles
 * that unit, each C and C++ source, each Rust file and each XML file in turn. Failures are
 * reported as gtest expectations, so one bad file does not stop the rest from being checked.
 */
#include "generated_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "process.h"
#include "xcompiler/try_compile.h"

namespace tessar_cli::test {

namespace fs = std::filesystem;
using tessar_cli::cc::run_program;

namespace {

// Looks only at `dir` itself, not its subdirectories; `extension` includes the dot, as in ".h".
// The sort gives a stable order to the include lines and to the failure messages.
std::vector<fs::path> files_with(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == extension) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The compiler of the language with its standard, every warning an error
// and the include directories; `extra`, then the language named (a C source
// compiled as C++ needs it).
std::vector<std::string> compiler_argv(const fs::path& dir, bool cxx, const std::vector<std::string>& extra) {
    // The compiler paths and include directories are macros that the build must define. The
    // include flags come before `extra`, so `extra` can add to them but not replace them.
    std::vector<std::string> argv{cxx ? TESSAR_CXX_COMPILER : TESSAR_C_COMPILER,
                                  cxx ? "-std=c++20" : "-std=c11",
                                  "-Wall",
                                  "-Wextra",
                                  "-Werror",
                                  "-I" + dir.string(),
                                  std::string("-I") + ORVANE_INCLUDE_DIR,
                                  std::string("-I") + TESSAR_JAQ_PLATFORM_DIR};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // "-x c++" comes after `extra`, so it applies to the input files named after it: a .c file, or
    // the .inc unit, is compiled as C++.
    if (cxx) argv.insert(argv.end(), {"-x", "c++"});
    return argv;
}

}  // namespace

bool compiles(const fs::path& dir, const fs::path& source, bool cxx, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = compiler_argv(dir, cxx, extra);
    // The object file goes to /dev/null because only the exit status is checked.
    argv.insert(argv.end(), {"-c", source.string(), "-o", "/dev/null"});
    return run_program(argv) == 0;
}

bool builds(const fs::path& dir, const std::vector<fs::path>& sources, bool cxx, const fs::path& exe) {
    std::vector<std::string> argv = compiler_argv(dir, cxx, {});
    for (const fs::path& s : sources) argv.push_back(s.string());
    argv.insert(argv.end(), {"-o", exe.string()});
    return run_program(argv) == 0;
}

void expect_compiles(const fs::path& dir, bool cxx_headers) {
    SCOPED_TRACE(dir.string());
    std::string includes;
    // The headers are listed in sorted order. The .inc extension names no language, so the C check
    // passes "-x c", while the C++ check gets "-x c++" from compiler_argv.
    for (const fs::path& h : files_with(dir, ".h")) includes += "#include \"" + h.filename().string() + "\"\n";
    write_file(dir / "all_headers.inc", includes);
    // Skipped when `cxx_headers` is true, since that back end's headers are C++ only.
    if (!cxx_headers) EXPECT_TRUE(compiles(dir, dir / "all_headers.inc", false, {"-x", "c"})) << "headers, C11";
    EXPECT_TRUE(compiles(dir, dir / "all_headers.inc", true)) << "headers, C++20";
    for (const fs::path& c : files_with(dir, ".c")) {
        for (bool cxx : {false, true}) {
            // Each .c file is compiled four times: in C11 and C++20, each with ASN_DDL_DEBUG
            // undefined and then defined.
            for (const char* layout : {"-UASN_DDL_DEBUG", "-DASN_DDL_DEBUG"}) {
                EXPECT_TRUE(compiles(dir, c, cxx, {layout}))
                    << c.filename() << (cxx ? ", C++20 " : ", C11 ") << layout;
            }
        }
    }
    for (const fs::path& cpp : files_with(dir, ".cpp")) EXPECT_TRUE(compiles(dir, cpp, true)) << cpp.filename();
    for (const fs::path& rs : files_with(dir, ".rs")) {
        // "-A warnings" silences rustc's warnings, so only errors fail the check; the library it
        // writes goes into `dir`.
        EXPECT_EQ(run_program({"rustc", "--crate-type", "lib", "--edition", "2021", "-A", "warnings", "--out-dir",
                               dir.string(), rs.string()}),
                  0)
            << rs.filename();
    }
    for (const fs::path& xml : files_with(dir, ".xml")) {
        // "--noout" makes xmllint only parse the file, so this checks that the XML is well-formed.
        EXPECT_EQ(run_program({"xmllint", "--noout", xml.string()}), 0) << xml.filename();
    }
}

}  // namespace tessar_cli::test
