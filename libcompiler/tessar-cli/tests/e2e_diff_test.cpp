// The `diff` back end through the built program: the report files of a
// per-file run, the ignore file, and how a run ends when the new version or
// the report goes wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::count_lines_with;
using tessar_cli::test::kCompileError;
using tessar_cli::test::kErrorTag;
using tessar_cli::test::kFatalStop;
using tessar_cli::test::kFatalTag;
using tessar_cli::test::kInfoTag;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// Runs the diff back end: the top-level -i inputs are the old version and diff's own -i files the
// new one. Each old input gets exports/<stem>/<stem>-compare.csv, which starts with kHeader (a
// UTF-8 byte-order mark, then the column names) and has one line per finding. The DiffRun fixture
// writes an old and a new module that differ in three ways, and run() appends diff's arguments
// after a fixed old.asn command line. The tests cover a run over two old files, the ignore file,
// and how a run ends when the ignore file, the new version or the report goes wrong.
const std::string kHeader = "\xEF\xBB\xBF预警级别,修改类型,类型名,成员名,详细信息,检查规则,错误提示\n";

// Wraps the type assignments in a module named name with automatic tags; the module name need not
// match the file name.
std::string module(const std::string& name, const std::string& types) {
    return name + " DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n" + types + "\nEND\n";
}

// The old version in one file, the new one in another.
struct DiffRun : testing::Test {
    TempDir dir;

    void SetUp() override {
        write_file(dir / "old.asn", module("Old", "Small ::= INTEGER (0..255)\nGone ::= NULL"));
        // Small narrows from 0..255 to 0..15, Gone is dropped and Fresh is added, giving the three
        // findings kSmall, kGone and kFresh.
        write_file(dir / "new.asn", module("New", "Small ::= INTEGER (0..15)\nFresh ::= BOOLEAN"));
    }
    tessar_cli::test::RunResult run(std::vector<std::string> diff_args) {
        std::vector<std::string> args{"-i", "old.asn", "-m", "aper", "diff"};
        args.insert(args.end(), diff_args.begin(), diff_args.end());
        return run_cli(args, dir.path());
    }
};

// Expected report lines, listed in the order the full report writes them. kSmall's member field is
// empty, so an ignore row must leave that field empty to match it.
const std::string kFresh = "info,新增,Fresh,Fresh,新增了自定义信元类型Fresh,R.ALL.W.01,自定义信元类型新增\n";
const std::string kGone = "error,删除,Gone,Gone,删除了自定义信元类型Gone,R.ALL.E.02,自定义信元类型禁止删除\n";
const std::string kSmall = "error,修改,Small,,INTEGER 的取值范围上界从255变为15,R.INT.E.01,INTEGER约束不允许变化\n";

TEST(DiffEndToEnd, PerFileRunComparesEachInputWithTheWholeNewVersion) {
    TempDir dir;
    write_file(dir / "a.asn", module("A", "Shared ::= INTEGER (0..7)\nOnlyA ::= NULL"));
    write_file(dir / "b.asn", module("B", "Shared ::= INTEGER (0..7)"));
    write_file(dir / "n1.asn", module("N1", "Shared ::= INTEGER (0..7)"));
    write_file(dir / "n2.asn", module("N2", "OnlyA ::= BOOLEAN"));
    // Each old input is compared with n1 and n2 together, and each gets its own report.
    const auto r = run_cli({"-i", "a.asn", "b.asn", "-m", "aper", "diff", "-i", "n1.asn", "n2.asn"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The new version is compiled again for each main input.
    EXPECT_EQ(count_lines_with(r.out, kInfoTag + "Successfully compiled asn.1 file \"n1.asn\" (diff.cpp:1891)"), 2)
        << r.out;
    EXPECT_EQ(count_lines_with(r.out, kInfoTag + "Successfully compiled asn.1 file \"n2.asn\" (diff.cpp:1891)"), 2);
    // An old input's success line stands alone on its line, without the tag and source location
    // that the new version's lines carry.
    for (const char* input : {"a.asn", "b.asn"}) {
        EXPECT_NE(r.out.find("\nSuccessfully compiled asn.1 file \"" + std::string(input) + "\"\n"), std::string::npos);
    }

    // OnlyA is NULL in a.asn but BOOLEAN in n2.asn, giving one type-change error. Shared is the
    // same in both versions and yields no line.
    EXPECT_EQ(read_file(dir / "exports" / "a" / "a-compare.csv"),
              kHeader +
                  "error,修改,OnlyA,OnlyA,自定义信元类型OnlyA的ASN类型从ASN1_TYPE_NULL变为了ASN1_TYPE_BOOLEAN,"
                  "R.ALL.E.03,自定义信元类型所属的ASN类型发生变化\n");
    // Types of the other main input show as added.
    EXPECT_EQ(read_file(dir / "exports" / "b" / "b-compare.csv"),
              kHeader + "info,新增,OnlyA,OnlyA,新增了自定义信元类型OnlyA,R.ALL.W.01,自定义信元类型新增\n");
}

TEST_F(DiffRun, IgnoreFileLeavesOutItsFindings) {
    // Without --ignore the report holds all three findings, the baseline for the rows below.
    EXPECT_EQ(run({"-i", "new.asn"}).exit_status, 0);
    EXPECT_EQ(read_file(dir / "exports" / "old" / "old-compare.csv"), kHeader + kFresh + kGone + kSmall);

    struct Row {
        const char* name;
        std::string ignore;
        std::string report;
    };
    const Row rows[] = {
        {"header only", "类型名,成员名,检验规则\n", kFresh + kGone + kSmall},
        {"empty value: no ignore file", "", kFresh + kGone + kSmall},
        {"removal needs the type name twice", "类型名,成员名,检验规则\nGone,,R.ALL.E.02\nGone,Gone,R.ALL.E.02\n",
         kFresh + kSmall},
        {"all of them, CRLF and a byte-order mark",
         "\xEF\xBB\xBF类型名,成员名,检验规则\r\nFresh,Fresh,R.ALL.W.01\r\nGone,Gone,R.ALL.E.02\r\nSmall,,R.INT.E.01\r\n",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // --ignore is always passed. Its value stays empty unless the row has text to write, and
        // an empty value counts as no ignore file.
        std::vector<std::string> args{"-i", "new.asn", "--ignore", ""};
        if (!row.ignore.empty()) {
            write_file(dir / "ignore.csv", row.ignore);
            args.back() = "ignore.csv";
        }
        const auto r = run(args);
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
        EXPECT_EQ(read_file(dir / "exports" / "old" / "old-compare.csv"), kHeader + row.report);
    }
}

TEST_F(DiffRun, StopsOnABadIgnoreFileOrNewVersion) {
    // The data row has two fields where the header names three.
    write_file(dir / "two.csv", "类型名,成员名,检验规则\nGone,R.ALL.E.02\n");
    // T ::= with nothing after it does not parse.
    write_file(dir / "bad.asn", "New DEFINITIONS ::= BEGIN\nT ::= \nEND\n");
    struct Row {
        const char* name;
        std::vector<std::string> diff_args;
        std::string fatal_line;  // "" when the stop logs no Fatal line
        std::string err;         // what standard error begins with
        bool exports_made;       // the stop came after the first compilation started
    };
    // Ignore-file stops come before exports is made, and new-version stops after. A new version
    // that cannot be opened logs a Fatal line; one that does not parse logs none.
    const Row rows[] = {
        {"missing ignore file", {"-i", "new.asn", "--ignore", "none.csv"}, "", "读取csv文件失败!", false},
        {"ignore row of two fields",
         {"-i", "new.asn", "--ignore", "two.csv"},
         "",
         "CSV文件应有三列, 字段名分别是 [类型名,成员名,检验规则]; 列数不对或者字段顺序不对者, 屏蔽错误输出时会失效!",
         false},
        {"missing new version",
         {"-i", "gone.asn"},
         "Failed to open ASN.1 file gone.asn: FileNotOpened(",
         kFatalStop,
         true},
        {"new version does not parse", {"-i", "bad.asn"}, "", "Failed to parse ASN.1 file in diff bad.asn: Err(", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir / "exports");
        const auto r = run(row.diff_args);
        EXPECT_TRUE(r.aborted()) << r.exit_status << r.out << r.err;
        // rfind from position 0 checks that standard error begins with the expected text.
        EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << r.err;
        if (row.fatal_line.empty()) {
            EXPECT_EQ(r.out.find("[FATAL]"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(count_lines_with(r.out, kFatalTag + row.fatal_line), 1) << r.out;
        }
        EXPECT_EQ(fs::exists(dir / "exports"), row.exports_made);
        // No stop leaves a report behind.
        EXPECT_FALSE(fs::exists(dir / "exports" / "old" / "old-compare.csv"));
    }
}

TEST_F(DiffRun, NewVersionThatDoesNotResolveFailsTheCompilation) {
    // Small refers to a type the new module never defines, so the file parses but does not
    // resolve. The run then ends with status 1 and kCompileError rather than aborting, and old.asn
    // is not reported as compiled.
    write_file(dir / "dangling.asn", module("New", "Small ::= Missing"));
    const auto r = run({"-i", "dangling.asn"});
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, kCompileError);
    EXPECT_EQ(r.out.find("Successfully compiled asn.1 file \"old.asn\""), std::string::npos);
}

TEST_F(DiffRun, ReportThatCannotBeCreatedStopsTheProcess) {
    // A directory in the report's place means the file cannot be created, and the process aborts
    // instead of ending with status 1.
    fs::create_directories(dir / "exports" / "old" / "old-compare.csv");
    const auto r = run({"-i", "new.asn"});
    EXPECT_TRUE(r.aborted()) << r.exit_status;
    EXPECT_EQ(r.err.rfind("建立csv文件失败！", 0), 0u) << r.err;
}

TEST_F(DiffRun, ReportThatCannotBeWrittenFailsTheCompilation) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to make writes fail";
    fs::create_directories(dir / "exports" / "old");
    // Opening /dev/full succeeds, but every write to it fails with no space left, so only the
    // report's write step fails.
    fs::create_symlink("/dev/full", dir / "exports" / "old" / "old-compare.csv");
    const auto r = run({"-i", "new.asn"});
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, kCompileError);
    // Unlike a report that cannot be created, a failed write is logged as an Error and ends with
    // status 1.
    EXPECT_EQ(count_lines_with(r.out, kErrorTag + "比较结果输出csv文件失败! 错误:FileNotOpened(\"exports/old/old-compare.csv\", "
                                                  "\"No space left on device (os error 28)\") (diff.cpp:954)"),
              1)
        << r.out;
    EXPECT_EQ(r.out.find("Successfully compiled asn.1 file \"old.asn\""), std::string::npos);
}

}  // namespace
