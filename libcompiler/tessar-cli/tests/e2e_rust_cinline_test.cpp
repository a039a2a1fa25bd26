// `cc --extension rust` and `cc --cinline`, run through the built program.
#include <gtest/gtest.h>

#include <algorithm>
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
using tessar_cli::test::kErrorTag;
using tessar_cli::test::kCompileError;

// A minimal module in which Pair's member a uses Small, so the abbreviation test can see Small
// renamed inside Pair.
const std::string kModule =
    "Demo DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "Small ::= INTEGER (0..255)\n"
    "Pair ::= SEQUENCE { a Small, b BOOLEAN }\n"
    "END\n";

// Sorted because directory_iterator has no set order; the expected lists in the tests are written
// in sorted order.
std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The Rust file is written only with -m full and the extension word rust spelled this way: noinf
// mode writes codec_tables.c alone despite --values and --testcases, and "Rust" writes the
// full-mode C files without codec_rust.rs.
TEST(RustExtensionEndToEnd, RustFileOnlyInFullMode) {
    struct Row {
        const char* name;
        std::vector<std::string> cc_args;
        std::vector<std::string> files;
    };
    const Row rows[] = {
        {"full mode", {"-m", "full", "--extension", "rust"},
         {"codec_index.h", "codec_interfaces.h", "codec_rust.rs", "codec_tables.c"}},
        {"default mode", {"-m", "noinf", "--values", "--testcases", "--extension", "rust"}, {"codec_tables.c"}},
        {"other extension", {"-m", "full", "--extension", "Rust"},
         {"codec_index.h", "codec_interfaces.h", "codec_tables.c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        write_file(dir / "demo.asn", kModule);
        std::vector<std::string> args{"-i", "demo.asn", "-m", "aper", "cc"};
        args.insert(args.end(), row.cc_args.begin(), row.cc_args.end());
        const auto r = run_cli(args, dir.path());
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        EXPECT_EQ(files_in(dir / "exports" / "demo"), row.files);
    }
}

// short.csv maps Small to Sm, so with the prefix Ng the C typedef becomes NgSmUint8 and the Rust
// field a uses that name, while b, which has no named type, gets NgPairBUint8 from its parent and
// member names.
TEST(RustExtensionEndToEnd, TheStyleNamesTheCFilesToo) {
    TempDir dir;
    write_file(dir / "demo.asn", kModule);
    write_file(dir / "short.csv", "Small,Sm\n");
    const auto r = run_cli({"-i", "demo.asn", "-m", "aper", "cc", "-m", "full", "-e", "rust", "-a", "short.csv",
                            "-p", "Ng"},
                           dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(count_lines_with(r.out, "1 abbriviations loaded from short.csv"), 1) << r.out;
    EXPECT_NE(read_file(dir / "exports" / "demo" / "codec_interfaces.h").find("typedef uint8_t NgSmUint8;"),
              std::string::npos);
    EXPECT_NE(read_file(dir / "exports" / "demo" / "codec_rust.rs")
                  .find("pub struct NgPairStru {\n    pub a: NgSmUint8,\n    pub b: NgPairBUint8,\n}"),
              std::string::npos);
}

// The exact text --cinline prints for the leaf Small: the in-place banner with the call, then the
// in-context banner with the function that fetches Small's descriptor and calls its encoder.
const std::string kSmallLeaf =
    "==== TENC IN PLACE ====\nAsnPerEncodeSmall(desc, data, ctx);\n=== TENC IN CONTEXT ===\n"
    "void AsnPerEncodeSmall(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)\n{\n"
    "    uint8_t *data = (uint8_t*)stru;\n    desc = CODEC_GET_NS(CODEC_IDX_NS_SMALL);\n"
    "    desc->enc(desc, data, ctx);\n    \n}\n\n";

// The banners follow the order of the --cinline list and come before the success line; without -m
// full only codec_tables.c is written.
TEST(CInlineEndToEnd, BannersInOrderOnStandardOutput) {
    TempDir dir;
    write_file(dir / "demo.asn", kModule);
    const auto r = run_cli({"-i", "demo.asn", "-m", "aper", "cc", "--cinline", "Small,Pair"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto small = r.out.find(kSmallLeaf);
    const auto pair = r.out.find("==== TENC IN PLACE ====\nAsnPerEncodePair(desc, data, ctx);\n");
    EXPECT_NE(small, std::string::npos) << r.out;
    EXPECT_NE(pair, std::string::npos) << r.out;
    EXPECT_LT(small, pair);
    EXPECT_LT(pair, r.out.find("Successfully compiled asn.1 file \"demo.asn\""));
    EXPECT_EQ(files_in(dir / "exports" / "demo"), std::vector<std::string>{"codec_tables.c"});
}

// The files are written first; the missing type ends the run.
TEST(CInlineEndToEnd, MissingTypeEndsTheRunAfterTheFiles) {
    TempDir dir;
    write_file(dir / "demo.asn", kModule);
    // "Small,,Pair" holds an empty name between the commas: Small is printed, the empty name
    // fails, which leaves two spaces in the error text, and Pair is never reached.
    const auto r = run_cli({"-i", "demo.asn", "-m", "aper", "cc", "-m", "full", "-C", "Small,,Pair"}, dir.path());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, kCompileError);
    EXPECT_NE(r.out.find(kSmallLeaf), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("AsnPerEncodePair"), std::string::npos) << r.out;
    EXPECT_EQ(count_lines_with(r.out, kErrorTag + "C inline target  not found ("), 1) << r.out;
    EXPECT_EQ(count_lines_with(r.out, "SyntaxTypeNotFound(\"\")"), 2) << r.out;
    EXPECT_EQ(count_lines_with(r.out, "Successfully compiled"), 0) << r.out;
    // The full-mode files exist although the run failed, since they are written before the inline
    // output.
    EXPECT_EQ(files_in(dir / "exports" / "demo"),
              (std::vector<std::string>{"codec_index.h", "codec_interfaces.h", "codec_tables.c"}));
}

}  // namespace
