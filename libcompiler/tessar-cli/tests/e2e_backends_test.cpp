// A module shaped like the LTE RRC of later releases, with presence
// constraints in WITH COMPONENTS (tests/interop/fixtures/presence.asn),
// through every back end of the built program: each run succeeds without an
// error or warning line, and what it writes compiles (C11 and C++20 with
// every warning an error, rustc) or is well-formed XML. Its messages
// round-trip against Erlang in tests/interop (test-interop-ber).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_files.h"
#include "process.h"
#include "test_env.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::compiles;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;
using tessar_cli::test::kErrorTag;
using tessar_cli::test::kWarnTag;
using tessar_cli::cc::run_program;

const fs::path kFixture = fs::path(TESSAR_SOURCE_DIR) / "tests" / "interop" / "fixtures" / "presence.asn";

// The one member whose array the JAQ tables size from the limits file.
const char* const kJaqLimits = R"({
  "spec": { "names": { "SystemInformationBlockType1-v890-IEs-lateNonCriticalExtension":
                       { "macro": "MAX_LATE_EXT", "value": 32, "override": 1 } } },
  "variable_prefix": "JAQ_TABLE",
  "codec_table_includes": ["jaq_product.h"],
  "interface_includes": ["jaq_platform.h"]
})";

void expect_clean_run(const std::vector<std::string>& args, const fs::path& cwd) {
    SCOPED_TRACE(args.back());
    const auto r = run_cli(args, cwd);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find(kErrorTag), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kWarnTag), std::string::npos) << r.out;
}

TEST(BackEndsEndToEnd, PresenceConstraintsInEveryBackEnd) {
    TESSAR_NEED_PROGRAM("rustc", "rustc");
    TESSAR_NEED_PROGRAM("xmllint", "libxml2-utils");
    TempDir dir;
    const std::string in = kFixture.string();
    write_file(dir / "jaq.json", kJaqLimits);
    write_file(dir / "single.txt", "");
    write_file(dir / "multi.txt", "");
    fs::create_directories(dir / "older");
    fs::copy_file(kFixture, dir / "older" / "presence.asn");

    expect_clean_run({"-i", in, "-m", "uper", "cc", "-m", "full", "--values", "--testcases", "--extension", "rust"},
                     dir.path());
    const fs::path cc = dir / "exports" / "presence";
    for (const char* file : {"codec_tables.c", "codec_values.c"})
        EXPECT_TRUE(compiles(cc, cc / file, false)) << file;
    EXPECT_EQ(run_program({"rustc", "--crate-type", "lib", "--edition", "2021", "-A", "warnings", "--out-dir",
                           cc.string(), (cc / "codec_rust.rs").string()}),
              0);

    expect_clean_run({"-i", in, "-m", "aper", "--merge", "xml", "xmlc"}, dir.path());
    EXPECT_EQ(run_program({"xmllint", "--noout", (dir / "exports" / "xml" / "codec_tables.xml").string()}), 0);

    for (const std::string style : {"std", "tarvo", "kiv"}) {
        const std::string name = "jaq_" + style;
        expect_clean_run({"-i", in, "-m", "uper", "--merge", name, "ccjaq", "-l", "jaq.json", "-s", style},
                         dir.path());
        const fs::path out = dir / "exports" / name;
        write_file(out / "unit.c", "#include \"" + name + "_idx.h\"\n#include \"" + name + "_codec.c\"\n");
        EXPECT_TRUE(compiles(out, out / "unit.c", false)) << style;
    }

    expect_clean_run({"-i", in, "-m", "aper", "--merge", "nr", "ccnr", "-m", "full", "--single-shrink", "single.txt",
                      "--multi-shrink", "multi.txt"},
                     dir.path());
    EXPECT_TRUE(compiles(dir / "exports" / "nr", dir / "exports" / "nr" / "nr_codec.cpp", true));

    // Against itself: the report holds its header line only.
    expect_clean_run({"-i", in, "-m", "aper", "diff", "-i", "older/presence.asn"}, dir.path());
    const std::string report = read_file(dir / "exports" / "presence" / "presence-compare.csv");
    EXPECT_NE(report, "");
    EXPECT_EQ(report.find('\n', report.find('\n') + 1), std::string::npos) << report;
}

}  // namespace
