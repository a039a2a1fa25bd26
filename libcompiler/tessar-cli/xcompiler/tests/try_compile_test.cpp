// Try-compile: the argument vectors and the outcome of real runs of the
// system compiler and archiver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc;

// Each test gets a fresh folder named by the process id. Its inc subfolder holds need.h, which
// defines NEEDED, so a compile that uses it proves that the include folder reached the compiler.
struct TryCompile : testing::Test {
    // The process id in the name keeps test processes that run at once from sharing or deleting
    // each other's folder.
    fs::path dir = fs::temp_directory_path() / ("tessar-try-" + std::to_string(::getpid()));
    fs::path inc = dir / "inc";
    void SetUp() override {
        fs::create_directories(inc);
        std::ofstream(inc / "need.h") << "#define NEEDED 1\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the source under the fixed name codec_tables.c, which tables_settings expects in dir.
    // It then replaces whatever $CC gave with the TESSAR_C_COMPILER macro, so a real run does not
    // depend on the environment.
    TryCompileSettings settings(const std::string& source) {
        std::ofstream(dir / "codec_tables.c") << source;
        auto s = tables_settings(dir, inc.string());
        s.compiler = {TESSAR_C_COMPILER};
        return s;
    }
};

// The expected order is: compiler words, -O0 -c, dir as the first include, then the given include,
// the debug define, -o object, source. The object is the source name plus ".o", and the archive is
// "lib" plus the source name plus ".a".
TEST_F(TryCompile, CommandsFollowTheSettings) {
    auto s = tables_settings(dir, "/opt/orvane/include");
    s.compiler = {"cc"};
    s.archiver = {"ar"};
    const auto cc = compile_command(s);
    const std::vector<std::string> want{"cc",
                                        "-O0",
                                        "-c",
                                        "-I" + dir.string(),
                                        "-I/opt/orvane/include",
                                        "-DASN_DDL_DEBUG",
                                        "-o",
                                        (dir / "codec_tables.c.o").string(),
                                        (dir / "codec_tables.c").string()};
    EXPECT_EQ(cc, want);
    for (const auto& a : cc) {
        // rfind(x, 0) == 0 is a prefix test, so no argument may start with -m or --target.
        EXPECT_NE(a.rfind("-m", 0), 0u) << "no machine-specific flag: " << a;
        EXPECT_NE(a.rfind("--target", 0), 0u) << a;
    }
    EXPECT_EQ(archive_command(s), (std::vector<std::string>{"ar", "crs", (dir / "libcodec_tables.c.a").string(),
                                                            (dir / "codec_tables.c.o").string()}));
}

TEST_F(TryCompile, ToolsFromTheEnvironmentAreSplitIntoWords) {
    // Tabs and surrounding blanks split "  ccache\tgcc -g " into three words; an empty AR counts
    // as unset and falls back to ar. The environment is shared by the whole process, so each
    // variable is unset before the test ends.
    setenv("CC", "  ccache\tgcc -g ", 1);
    setenv("AR", "", 1);
    const auto s = tables_settings(dir, "inc");
    EXPECT_EQ(s.compiler, (std::vector<std::string>{"ccache", "gcc", "-g"}));
    EXPECT_EQ(s.archiver, std::vector<std::string>{"ar"});
    unsetenv("CC");
    unsetenv("AR");
    EXPECT_EQ(tables_settings(dir, "inc").compiler, std::vector<std::string>{"cc"});

    // A C++ source goes to $CXX, else c++, and names the archive.
    setenv("CXX", "ccache g++", 1);
    // The out_name keeps the file name with its extension, and it names the object and archive.
    const auto cxx = source_settings(dir, "inc", "s1ap_codec.cpp", true);
    EXPECT_EQ(cxx.compiler, (std::vector<std::string>{"ccache", "g++"}));
    EXPECT_EQ(cxx.source, dir / "s1ap_codec.cpp");
    EXPECT_EQ(cxx.out_name, "s1ap_codec.cpp");
    unsetenv("CXX");
    EXPECT_EQ(source_settings(dir, "inc", "s1ap_codec.cpp", true).compiler, std::vector<std::string>{"c++"});
}

TEST_F(TryCompile, BuildsTheArchive) {
    // The source fails with #error unless ASN_DDL_DEBUG is defined, and it needs need.h from the
    // include folder, so success shows that both flags took effect.
    const auto s = settings(
        "#include \"need.h\"\n#ifndef ASN_DDL_DEBUG\n#error no debug\n#endif\nint tables = NEEDED;\n");
    EXPECT_TRUE(try_compile(s));
    EXPECT_TRUE(fs::exists(dir / "libcodec_tables.c.a"));
}

TEST_F(TryCompile, CompileErrorFails) {
    const auto s = settings("int tables = ;\n");
    // Stderr is captured around the failing run so that the reported message can be checked. A
    // failed compile must leave no archive behind.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(try_compile(s));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("try-compile failed"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "libcodec_tables.c.a"));
}

TEST_F(TryCompile, ArgumentsReachTheToolUnsplitAndUninterpreted) {
    // A shell would split this at the blank and run the command after ";".
    const fs::path odd = dir / "a b;touch pwned";
    // Each path is passed to the tool as one whole argument, so the run succeeds and no file
    // "pwned" appears in the working folder.
    fs::create_directories(odd);
    std::ofstream(odd / "codec_tables.c") << "int x;\n";
    auto s = tables_settings(odd, inc.string());
    s.compiler = {TESSAR_C_COMPILER};
    EXPECT_TRUE(try_compile(s));
    EXPECT_TRUE(fs::exists(odd / "libcodec_tables.c.a"));
    EXPECT_FALSE(fs::exists("pwned"));
    // run_program reports a program that cannot be started as -1, not as an exit status.
    EXPECT_EQ(run_program({"/nonexistent/tool"}), -1);
}

}  // namespace
