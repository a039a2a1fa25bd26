// The command-line matrix, run through the built program.
#include <gtest/gtest.h>

#include <set>

#include "process.h"

namespace {

using tessar_cli::test::count_lines_with;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::kFatalTag;
using tessar_cli::test::kErrorTag;
using tessar_cli::test::kWarnTag;
using tessar_cli::test::kFatalStop;

// Runs the built program with faulty or special command lines and checks how each ends: no
// subcommand, a bad method, a bad cc mode, help and version, usage errors, a bad --enum-as-uint,
// and the ccjaq limits file and style. Each test works in its own temporary directory. The input
// a.asn is never written, because the checked stop comes before any input is read, and the tests
// assert that no exports directory was made. Three kinds of ending are told apart: aborted()
// stops, usage errors with status 1, and warnings that let the run go on.
TEST(CliEndToEnd, NoSubcommandIsAFatalStopNamingAnEmptyBackend) {
    TempDir dir;
    const auto r = run_cli({"-i", "a.asn", "-m", "aper"}, dir.path());
    EXPECT_TRUE(r.aborted()) << r.exit_status;
    // With no subcommand the backend name is empty, so the message has two spaces before the
    // opening parenthesis.
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Invalid compiler backend:  ("), 1) << r.out;
    EXPECT_EQ(r.err, kFatalStop);
    EXPECT_FALSE(std::filesystem::exists(dir / "exports"));
}

TEST(CliEndToEnd, UnsupportedMethodStopsAfterTheErrorLine) {
    TempDir dir;
    // Each spelling differs from the accepted aper only by case or a trailing space, so the method
    // must match exactly.
    for (const char* method : {"APER", "Aper", "aper "}) {
        const auto r = run_cli({"-i", "a.asn", "-m", method, "cc"}, dir.path());
        EXPECT_TRUE(r.aborted()) << method;
        EXPECT_EQ(count_lines_with(r.out, kErrorTag + "Unsupported transfer syntax: \"" + method + "\" ("), 1) << r.out;
        // A bad method logs an Error line, not a Fatal one, and its message also reaches standard
        // error.
        EXPECT_EQ(r.out.find("[FATAL]"), std::string::npos);
        EXPECT_NE(r.err.find(std::string("Unsupported transfer syntax: \"") + method + "\""), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "exports"));
}

TEST(CliEndToEnd, BadCcModeIsFatalAndReportedBeforeABadMethod) {
    TempDir dir;
    // -m appears twice, once as the top-level method nope and once as cc's mode fast. The mode is
    // checked first, so the test expects no transfer-syntax line at all.
    const auto r = run_cli({"-i", "a.asn", "-m", "nope", "cc", "-m", "fast"}, dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Unsupported compiler mode: \"fast\" ("), 1) << r.out;
    EXPECT_EQ(r.out.find("Unsupported transfer syntax"), std::string::npos);
    EXPECT_EQ(r.err, kFatalStop);
}

TEST(CliEndToEnd, HelpAndVersionEndWithStatusZero) {
    TempDir dir;
    const auto help = run_cli({"--help"}, dir.path());
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("选择一个编解码规则，选中的编解码规则会应用到当前命令行的所有输入文件中"), std::string::npos);
    EXPECT_NE(help.out.find("[核心] 将 ASN.1 文件编译为 CPP 代码"), std::string::npos);
    // Subcommand help still needs the required -i and -m before ccjaq, and it also ends with
    // status zero.
    const auto sub = run_cli({"-i", "a", "-m", "aper", "ccjaq", "--help"}, dir.path());
    EXPECT_EQ(sub.exit_status, 0);
    EXPECT_NE(sub.out.find("生成的风格类型(tarvo|kiv|std)"), std::string::npos);
    const auto version = run_cli({"--version"}, dir.path());
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_NE(version.out.find("1.2.0"), std::string::npos);
    // Version text goes to standard output only.
    EXPECT_TRUE(version.err.empty());
}

TEST(CliEndToEnd, UsageErrorsExitWithStatusOne) {
    TempDir dir;
    // Cases: no arguments, no -i, an unknown cc option, and ccnr without --single-shrink. Each is
    // rejected while parsing, with status 1 and a message on standard error.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"-m", "aper", "cc"},
             {"-i", "a.asn", "-m", "aper", "cc", "--unknown"},
             {"-i", "a.asn", "-m", "aper", "ccnr", "--multi-shrink", "m.txt"},
         }) {
        const auto r = run_cli(args, dir.path());
        EXPECT_EQ(r.exit_status, 1) << testing::PrintToString(args);
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(CliEndToEnd, BadEnumAsUintWarnsAndGoesOn) {
    TempDir dir;
    const auto r = run_cli({"-i", "missing.asn", "-m", "aper", "cc", "--enum-as-uint", "u64", "--extension", "Rust"},
                           dir.path());
    // An unknown --enum-as-uint value is only a warning and falls back to enum, so the run
    // continues.
    EXPECT_EQ(count_lines_with(r.out, kWarnTag + "Invalid enum-as-uint: u64. Use ctype \"enum\" by default. ("), 1)
        << r.out;
    // The run went on to the input, which does not exist.
    EXPECT_EQ(r.exit_status, 1);
    // The output directory takes the input's full file name, extension included, and exists even
    // though the run ends with status 1.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "exports" / "missing.asn"));
}

// The ccjaq limits file is read with the command line, before any input.
TEST(CliEndToEnd, CcjaqLimitsFileAndStyle) {
    TempDir dir;
    tessar_cli::test::write_file(dir / "ok.json", R"({"spec": {}})");
    // The brackets do not balance, so the text is not valid JSON.
    tessar_cli::test::write_file(dir / "bad.json", R"({"spec": [])");
    struct Case {
        std::vector<std::string> tail;
        std::string fatal;  // the Fatal line's text, or "" for a stop without one
        std::string err;
    };
    // A limits file that cannot be opened and an unknown style both stop with a Fatal line; Kiv
    // fails because the style check is case-sensitive, since kiv is accepted later. Invalid JSON
    // stops with only its own message on standard error.
    const Case cases[] = {
        {{"-l", "missing.json"}, "Failed to open config file missing.json: No such file or directory", kFatalStop},
        {{"-l", "ok.json", "-s", "Kiv"}, "Unknown style: Kiv", kFatalStop},
        {{"-l", "bad.json"}, "", "limits file: the text is not valid JSON\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-i", "a.asn", "-m", "aper", "ccjaq"};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        const auto r = run_cli(args, dir.path());
        EXPECT_TRUE(r.aborted()) << testing::PrintToString(c.tail);
        if (c.fatal.empty()) {
            EXPECT_EQ(r.out.find("[FATAL]"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(count_lines_with(r.out, kFatalTag + c.fatal + " ("), 1) << r.out;
        }
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(dir / "exports"));
    }
}

TEST(CliEndToEnd, CcjaqWritesItsFilesOnlyWhenTheLimitsFit) {
    TempDir dir;
    tessar_cli::test::write_file(dir / "m.asn", "M DEFINITIONS ::= BEGIN\nOct ::= OCTET STRING (SIZE (1..9))\nEND\n");
    tessar_cli::test::write_file(dir / "none.json", R"({"spec": {}})");
    // Gives Oct a macro whose value 9 equals the SIZE upper bound of the type.
    tessar_cli::test::write_file(dir / "oct.json",
                                 R"({"spec": {"names": {"Oct": {"macro": "MAX_OCT", "value": 9, "override": 1}}}})");
    // With no entry for Oct, the run logs the Error line and ends with status 1, leaving exports/m
    // empty.
    const auto failed = run_cli({"-i", "m.asn", "-m", "aper", "ccjaq", "-l", "none.json"}, dir.path());
    EXPECT_EQ(failed.exit_status, 1);
    EXPECT_EQ(count_lines_with(failed.out, kErrorTag + "Upper limit of the array list not configured in _tweak.json "
                                                       "file. IeName:Oct. Spec in ASN proto file Some(9) ("),
              1)
        << failed.out;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "exports" / "m"));

    // exports/m is not cleared between styles, so each run must leave exactly these five files.
    for (const char* style : {"tarvo", "kiv", "std"}) {
        const auto r = run_cli({"-i", "m.asn", "-m", "aper", "ccjaq", "-l", "oct.json", "-s", style}, dir.path());
        EXPECT_EQ(r.exit_status, 0) << style << r.out << r.err;
        std::set<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir / "exports" / "m")) {
            files.insert(e.path().filename().string());
        }
        EXPECT_EQ(files, (std::set<std::string>{"m.h", "m_ctrl_field.txt", "m_codec.c", "m_idx.h", "m_spec.h"}));
    }
}

}  // namespace
