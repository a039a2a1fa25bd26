// The `ccnr` back end through the built program: the files of each mode,
// merge mode, and the stops for a bad mode and a missing shrink table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::count_lines_with;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;
using tessar_cli::test::kFatalTag;
using tessar_cli::test::kFatalStop;

// Drives the ccnr back end on a small two-type module. The fixture writes the module and both
// shrink tables into a temporary directory, and args() builds the shared command line. Each test
// then runs the built program there and checks its exit, its log lines and the files under
// exports. The tests cover each --mode, --merge naming the output after its last path part, and
// two early stops that leave no exports directory.
const std::string kModule =
    "Demo DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "Connection-Id ::= INTEGER (0..255)\n"
    "Setup ::= SEQUENCE { id Connection-Id, note IA5String (SIZE (1..8)) OPTIONAL }\n"
    "END\n";

// Collects bare file names from one directory level into a set, so the comparison ignores listing
// order; directory_iterator throws if dir is absent, which fails the test.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());
    return files;
}

struct CcNrRun : testing::Test {
    TempDir dir;
    void SetUp() override {
        write_file(dir / "demo.asn", kModule);
        // Maps the connection type to Conn, which the final check of FilesOfEachMode finds as
        // DEMO_CONN_ID_UINT8 in demo.h.
        write_file(dir / "single.txt", "connection Conn\n");
        // Stays empty but must exist, since a shrink table that cannot be opened stops the run.
        write_file(dir / "multi.txt", "");
    }
    // Input, aper, the ccnr subcommand and both shrink tables are fixed; tail is appended after
    // them, so it holds ccnr's own options.
    std::vector<std::string> args(std::vector<std::string> tail) {
        std::vector<std::string> a{"-i", "demo.asn", "-m", "aper", "ccnr", "--single-shrink", "single.txt",
                                   "--multi-shrink", "multi.txt"};
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    }
};

TEST_F(CcNrRun, FilesOfEachMode) {
    struct Row {
        std::vector<std::string> tail;
        std::set<std::string> files;
    };
    // With no --mode only demo_codec.cpp is written, the same as noinf with values and test cases;
    // only full adds demo.h and demo_idx.h.
    const Row rows[] = {
        {{}, {"demo_codec.cpp"}},
        {{"--mode", "noinf", "--values", "--testcases"}, {"demo_codec.cpp"}},
        {{"--mode", "full", "--values", "--testcases"}, {"demo.h", "demo_idx.h", "demo_codec.cpp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.tail));
        // Removes the previous row's output so each row's file set is seen alone.
        fs::remove_all(dir / "exports");
        const auto r = run_cli(args(row.tail), dir.path());
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
        EXPECT_EQ(count_lines_with(r.out, "Successfully compiled asn.1 file \"demo.asn\""), 1);
        EXPECT_EQ(files_in(dir / "exports" / "demo"), row.files);
    }
    // The shrink table named the types.
    EXPECT_NE(read_file(dir / "exports" / "demo" / "demo.h").find("using DEMO_CONN_ID_UINT8 = uint8_t;"),
              std::string::npos);
}

TEST_F(CcNrRun, MergeModeNamesTheFilesAfterTheMergeValue) {
    const auto r = run_cli({"-i", "demo.asn", "-m", "uper", "--merge", "a/b", "ccnr", "--mode", "full",
                            "--single-shrink", "single.txt", "--multi-shrink", "multi.txt"},
                           dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // --merge a/b puts the output in exports/a/b and uses b as the file stem in place of demo.
    EXPECT_EQ(files_in(dir / "exports" / "a" / "b"), (std::set<std::string>{"b.h", "b_idx.h", "b_codec.cpp"}));
}

TEST_F(CcNrRun, StopsBeforeAnyInputIsRead) {
    // The mode is compared case-sensitively.
    auto r = run_cli(args({"--mode", "Full"}), dir.path());
    EXPECT_TRUE(r.aborted());
    // Standard output carries exactly one Fatal line and standard error holds exactly kFatalStop.
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Unsupported compiler mode: \"Full\""), 1) << r.out;
    EXPECT_EQ(r.err, kFatalStop);

    // A multi-shrink table that cannot be opened ends the run with only its own message on
    // standard error, no Fatal line and no exports directory.
    r = run_cli({"-i", "demo.asn", "-m", "aper", "ccnr", "--single-shrink", "single.txt", "--multi-shrink",
                 "missing.txt"},
                dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(r.err, "couldn't open missing.txt\n");
    EXPECT_EQ(r.out.find("[FATAL]"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "exports"));
}

}  // namespace
