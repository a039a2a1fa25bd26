// The ccjaq back end end to end: its files per style, golden files of the
// fixture module, C compilations of the fixture and of S1AP in every style
// with and without FatT tables, and a message of the fixture through
// liborvane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "jaq_support.h"
#include "tessar-log/log.h"
#include "xcompiler/render.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc_jaq;
using jaq_support::slurp;

// The five suffixes the jaq back end appends to the module name. FilesAndDescriptionPerStyle
// expects exactly these files in the output directory, and the golden and FatT tests compare each
// one.
const char* const kFileSuffixes[] = {".h", "_ctrl_field.txt", "_codec.c", "_idx.h", "_spec.h"};

// Each test gets its own scratch directory. SetUp clears it and TearDown removes it, unless the
// test failed or TESSAR_KEEP is set, so a failing run leaves its generated files behind for
// inspection.
struct JaqBackEnd : testing::Test {
    // The process id and the test name keep parallel runs and different tests out of each other's
    // directories. For example, process 4242 running GoldenFilesOfTheFixture writes under
    // tessar-jaq-4242-GoldenFilesOfTheFixture in the temp directory.
    fs::path dir = fs::temp_directory_path() / ("tessar-jaq-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears whatever an earlier run with the same pid and name left, so directory listings
        // and is_empty checks see only this test's files.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // FatT tables log a line per fixed block; only failures matter here.
        tessar_log::set_level(tessar_log::Level::Error);
    }
    void TearDown() override {
        // Cleanup is skipped on failure, so the files that made a comparison or a compilation fail
        // can still be examined.
        if (!HasFailure() && !std::getenv("TESSAR_KEEP")) fs::remove_all(dir);
    }

    // Both helpers read from fixture_dir on every call: generate passes the limits JSON to config
    // and the ASN.1 text to compile.
    std::string fixture_text() const { return slurp(jaq_support::fixture_dir() / "jaq_fixture.asn"); }
    std::string fixture_limits() const { return slurp(jaq_support::fixture_dir() / "jaq_fixture_limits.json"); }

    // The fixture module into `out` as jaq_fixture.
    void generate(const std::string& style, bool fatt, const fs::path& out) {
        fs::create_directories(out);
        auto r = jaq_support::compile(jaq_support::config(fixture_limits(), style, fatt), fixture_text(),
                                      "jaq_fixture", out);
        // An ASSERT in a void helper returns only from generate, not from the calling test. A
        // caller that goes on finds no files, and its later checks fail.
        ASSERT_TRUE(r.ok()) << r.error();
    }

    // One translation unit of the index header and the tables, which
    // include the interface and limits headers.
    bool compiles(const fs::path& out, const std::string& name, const std::vector<std::string>& extra = {}) {
        // The unit includes the index header and then the codec source itself, so one compiler
        // call checks both together with the headers they pull in.
        const fs::path unit = out / "unit.c";
        // Writing unit.c into the output directory replaces any unit left there by an earlier
        // call.
        std::ofstream(unit) << "#include \"" << name << "_idx.h\"\n#include \"" << name << "_codec.c\"\n";
        return jaq_support::c_compiles(out, unit, extra);
    }
};

TEST_F(JaqBackEnd, FilesAndDescriptionPerStyle) {
    struct Row {
        const char* style;
        const char* describe;
        const char* header_include;
        const char* pack;
    };
    const Row rows[] = {{"tarvo", "Tarvo", "#include \"codec_core.h\"\n", "#pragma pack(1)\n"},
                        {"kiv", "Kiv", "#include \"asn_codec_types.h\"\n", "#pragma pack(4)\n"},
                        {"std", "Std", "#include \"asn_codec_types.h\"\n", "#pragma pack(1)\n"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        EXPECT_EQ(jaq_support::config(fixture_limits(), r.style)->describe(), r.describe);
        const fs::path out = dir / r.style;
        generate(r.style, false, out);
        std::set<std::string> files;
        // Only file names are collected and the directory is not walked recursively. Comparing
        // sets fails on an extra file as well as on a missing one.
        for (const auto& e : fs::directory_iterator(out)) files.insert(e.path().filename().string());
        std::set<std::string> want;
        for (const char* suffix : kFileSuffixes) want.insert(std::string("jaq_fixture") + suffix);
        EXPECT_EQ(files, want);
        const std::string header = slurp(out / "jaq_fixture.h");
        EXPECT_NE(header.find("#include \"jaq_fixture_spec.h\"\n"), std::string::npos);
        EXPECT_NE(header.find(r.header_include), std::string::npos);
        EXPECT_NE(header.find(r.pack), std::string::npos);
        EXPECT_NE(slurp(out / "jaq_fixture_spec.h").find(r.pack), std::string::npos);
    }
}

// Byte for byte, apart from the dates of the header comment. Set
// TESSAR_UPDATE_GOLDEN=1 to rewrite them after a deliberate change.
TEST_F(JaqBackEnd, GoldenFilesOfTheFixture) {
    struct Row {
        const char* style;
        bool fatt;
        const char* folder;
    };
    // Only the kiv row asks for FatT tables, so its golden folder is named kiv-fat-t.
    const Row rows[] = {{"std", false, "std"}, {"tarvo", false, "tarvo"}, {"kiv", true, "kiv-fat-t"}};
    const bool update = std::getenv("TESSAR_UPDATE_GOLDEN") != nullptr;
    for (const Row& r : rows) {
        const fs::path out = dir / r.folder;
        generate(r.style, r.fatt, out);
        const fs::path golden = jaq_support::fixture_dir() / "golden" / r.folder;
        for (const char* suffix : kFileSuffixes) {
            const std::string file = std::string("jaq_fixture") + suffix;
            SCOPED_TRACE(std::string(r.folder) + "/" + file);
            // Removing the dates keeps the comparison stable from day to day. The same stripped
            // text is what gets written back as golden.
            const std::string text = jaq_support::without_dates(slurp(out / file));
            // When updating, the golden file is rewritten before the comparison, so the check
            // passes. The changed golden files are then what needs reviewing.
            if (update) {
                fs::create_directories(golden);
                std::ofstream(golden / file, std::ios::binary) << text;
            }
            EXPECT_EQ(text, slurp(golden / file));
        }
    }
}

// Twelve compilations in all: three styles, plain and FatT tables, each with and without
// ASN_DDL_DEBUG.
TEST_F(JaqBackEnd, FixtureCompilesInEveryStyle) {
    for (const char* style : {"tarvo", "kiv", "std"}) {
        for (bool fatt : {false, true}) {
            SCOPED_TRACE(std::string(style) + (fatt ? " --fat-t" : ""));
            const fs::path out = dir / (std::string(style) + (fatt ? "-fat-t" : ""));
            generate(style, fatt, out);
            EXPECT_TRUE(compiles(out, "jaq_fixture"));
            EXPECT_TRUE(compiles(out, "jaq_fixture", {"-DASN_DDL_DEBUG"}));
        }
    }
}

TEST_F(JaqBackEnd, S1apCompilesInEveryStyle) {
    const fs::path module = jaq_support::corpus_module("s1ap_14_4_0.asn");
    // When corpus_module finds no S1AP module it returns an empty path, and the test then passes
    // without checking anything.
    if (module.empty()) return;
    // The module is parsed once, and every row of the table compiles from that same parse.
    const auto s1ap = jaq_support::spawn(slurp(module));
    ASSERT_EQ(s1ap->error, "");
    const std::string limits = slurp(jaq_support::fixture_dir() / "s1ap_limits.json");
    // Each file set is compiled once; every style and both kinds of tables
    // meet both debug layouts.
    struct Row {
        const char* style;
        bool fatt;
        bool debug;
    };
    // Each style appears twice, once per table kind. Debug alternates so that each style, and each
    // table kind across the rows, is compiled both with and without ASN_DDL_DEBUG.
    const Row rows[] = {{"tarvo", false, false}, {"tarvo", true, true}, {"kiv", false, true},
                        {"kiv", true, false},    {"std", false, false}, {"std", true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.style) + (r.fatt ? " --fat-t" : "") + (r.debug ? " ASN_DDL_DEBUG" : ""));
        // Rows of the same style share a directory. The removal after a passing row gives the next
        // row an empty directory.
        const fs::path out = dir / r.style;
        fs::create_directories(out);
        auto result = jaq_support::compile(jaq_support::config(limits, r.style, r.fatt), *s1ap, "s1ap_14_4_0", out);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(compiles(out, "s1ap_14_4_0", r.debug ? std::vector<std::string>{"-DASN_DDL_DEBUG"}
                                                         : std::vector<std::string>{}));
        // The bool comparison checks both directions: the FatT encoder name appears in the tables
        // when fatt is on and never when it is off.
        EXPECT_EQ(slurp(out / "s1ap_14_4_0_codec.c").find("AsnEperEncodeFatT") != std::string::npos, r.fatt);
        // Removing each passing row's S1AP file set keeps these large outputs from piling up in
        // the scratch directory.
        if (!HasFailure()) fs::remove_all(out);
    }
}

// The interface header and the control fields describe the model; with
// --fat-t only the tables and the index change.
TEST_F(JaqBackEnd, FatTChangesOnlyTheTablesAndTheIndex) {
    generate("std", false, dir / "plain");
    // Info level is switched on only after the plain run, and capture wraps only the FatT run, so
    // the fixed_spans line must come from the FatT tables.
    tessar_log::set_level(tessar_log::Level::Info);
    testing::internal::CaptureStdout();
    generate("std", true, dir / "fatt");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("fixed_spans: "), std::string::npos) << log;
    for (const char* suffix : kFileSuffixes) {
        const std::string file = std::string("jaq_fixture") + suffix;
        SCOPED_TRACE(file);
        const bool same = jaq_support::without_dates(slurp(dir / "plain" / file)) ==
                          jaq_support::without_dates(slurp(dir / "fatt" / file));
        // Three files must be identical across the two runs, and the codec source and the index
        // header must differ.
        EXPECT_EQ(same, !file.ends_with("_codec.c") && !file.ends_with("_idx.h"));
    }
    // A third, plain run with Info still on must log nothing about fixed_spans, which shows the
    // line comes only with FatT tables.
    testing::internal::CaptureStdout();
    generate("std", false, dir / "again");
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("fixed_spans"), std::string::npos);
}

// Names the module derives that the platforms' headers declare: an item
// int8 (as in the LTE RRC's intervals), named numbers, types named like
// platform types (a 16-bit UINT8 would pass for Kiv's 8-bit one), and an
// ENUMERATED whose <macro>_UINT8 is a Tarvo type. Whatever the style, they
// give way by the rules for names that meet, and the files compile beside
// the headers of both platforms.
TEST_F(JaqBackEnd, PlatformNamesGiveWayInEveryStyle) {
    const std::string module = R"(Platform DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Interval ::= ENUMERATED { int1, int2, int4, int8 }
Width ::= INTEGER { uint8(1), char(2) } (0..255)
CHAR ::= SEQUENCE { a BOOLEAN }
UINT8 ::= INTEGER (0..65535)
QVX ::= ENUMERATED { on, off, ... }
Record ::= SEQUENCE { interval Interval, width Width, c CHAR, u UINT8, q QVX }
END
)";
    // An empty spec, plus interface includes naming the platform headers, so the generated files
    // are compiled beside those declarations.
    const std::string limits = R"({"spec": {}, "interface_includes": ["codec_core.h", "jaq_platform.h"]})";
    // Lists the display name of each named value, using "(none)" where none is set, so a missing
    // display shows up in the vector comparison.
    auto displays = [](const tessar::meta::CodecDesc* d) {
        std::vector<std::string> out;
        for (const auto& v : d->named_values) out.push_back(v.display.value_or("(none)"));
        return out;
    };
    for (const char* style : {"tarvo", "kiv", "std"}) {
        SCOPED_TRACE(style);
        const auto built = jaq_support::build(*jaq_support::config(limits, style), module, "platform");
        ASSERT_EQ(built.error, "");
        // Of Interval's items only int8 gets the type prefix. Both of Width's named numbers get
        // WIDTH_UINT8_.
        EXPECT_EQ(displays(built.find("Interval")),
                  (std::vector<std::string>{"INT1", "INT2", "INT4", "INTERVAL_INT8"}));
        EXPECT_EQ(displays(built.find("Width")), (std::vector<std::string>{"WIDTH_UINT8_UINT8", "WIDTH_UINT8_CHAR"}));
        for (const char* name : {"CHAR", "UINT8"}) {
            // A type name that meets a platform name gets its descriptor id appended. For example,
            // CHAR with id 3 would display as CHAR3.
            EXPECT_EQ(built.find(name)->display, name + std::to_string(built.find(name)->id));
        }
        // For QVX it is the macro display, not the type display, that gets the id appended.
        EXPECT_EQ(built.find("QVX")->macro_display, "QVX" + std::to_string(built.find("QVX")->id));

        for (bool fatt : {false, true}) {
            const fs::path out = dir / (std::string(style) + (fatt ? "-fat-t" : ""));
            fs::create_directories(out);
            auto r = jaq_support::compile(jaq_support::config(limits, style, fatt), module, "platform", out);
            ASSERT_TRUE(r.ok()) << r.error();
            // The renamed enumerator keeps position 3 and keeps its ASN.1 name in the trailing
            // comment.
            EXPECT_NE(slurp(out / "platform.h").find("    INTERVAL_INT8 = 3 /* int8 */\n"), std::string::npos);
            EXPECT_TRUE(compiles(out, "platform")) << (fatt ? "--fat-t" : "");
        }
    }
}

// A hand-filled Specifications with one limit whose macro is defined elsewhere. The rendered
// limits header must contain only the guard, the includes, the extern "C" block and the pack pair,
// with no define for DEFINED_ELSEWHERE.
TEST_F(JaqBackEnd, LimitsHeaderWithoutGeneratedMacros) {
    Specifications spec;
    spec.packnum = 4;
    spec.type2limit["Elsewhere"] = Limit{"DEFINED_ELSEWHERE", 9, false};
    for (const auto& includes : {std::vector<std::string>{}, std::vector<std::string>{"a.h", "b.h"}}) {
        spec.includes = includes;
        auto text = tessar_cli::cc::render_unlogged(spec_context(spec, "x_spec.h"), "ccjaq-spec.j2");
        ASSERT_TRUE(text.ok()) << text.error();
        // With no includes the guard define runs straight into the extern block. With two
        // includes, a blank line comes before them.
        const std::string lines = includes.empty() ? "" : "\n\n#include \"a.h\"\n#include \"b.h\"";
        // The years and the create date in the expected text are the ones without_dates puts in
        // place.
        EXPECT_EQ(jaq_support::without_dates(text.value()),
                  "/* Copyright (c) 2000-2000. All rights reserved.\n"
                  " * Description: codec descriptors & interfaces\n"
                  " * Author: generated by tessar-cli\n"
                  " * Create: 2000-01-01\n"
                  " */\n"
                  "#ifndef X_SPEC_H\n"
                  "#define X_SPEC_H" +
                      lines +
                      "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n#pragma pack(4)\n\n#pragma pack()\n"
                      "#ifdef __cplusplus\n}\n#endif\n#endif /* X_SPEC_H */");
    }
}

TEST_F(JaqBackEnd, LimitErrorWritesNoFile) {
    testing::internal::CaptureStdout();
    // The empty spec configures none of the limit names the fixture needs, so compile must fail
    // with UnconfiguredLimitName and leave the directory empty, with no partial file written.
    auto r = jaq_support::compile(jaq_support::config(R"({"spec": {}})"), fixture_text(), "jaq_fixture", dir);
    // This call only ends the capture; the captured log is thrown away.
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), tessar::Error::Kind::UnconfiguredLimitName);
    EXPECT_TRUE(fs::is_empty(dir));
}

// Record of the fixture through the Std tables and liborvane's aligned PER
// routines: what goes in comes out, the named bits sit where the wire puts
// them, and a fixed-size list without count decodes within its own bytes.
TEST_F(JaqBackEnd, FixtureMessageThroughLiborvane) {
    // The Std files are generated straight into dir, beside main.c, so the compile below needs
    // only dir on its include path.
    generate("std", false, dir);
    const fs::path main_c = dir / "main.c";
    // The program encodes a Record, decodes it into a zeroed heap copy and compares the two byte
    // for byte. Zeroing `in` first makes padding compare equal. It then checks the packed bit
    // fields and round-trips One. Each failing step returns its own code from 2 to 8. code()
    // returns the octets used, rounding the bit position up (13 bits gives 2), or -1 when ctx.ret
    // is non-zero.
    std::ofstream(main_c) << R"(#include <stdlib.h>
#include <string.h>
#include "jaq_fixture.h"
#include "jaq_fixture_idx.h"

static AsnCtx ctx;

static int code(AsnDescriptor *d, void *value, uint8_t *buf, uint32_t size, int encode)
{
    AsnBitStream bs = { size, buf, 0 };
    ctx.stream = &bs;
    ctx.aligned = 1;
    ctx.ret = 0;
    if (encode) d->enc(d, value, &ctx);
    else d->dec(d, value, &ctx);
    return ctx.ret == 0 ? (int)((bs.bitPos + 7) / 8) : -1;
}

int main(void)
{
    uint8_t buf[256] = { 0 };
    Record in;
    memset(&in, 0, sizeof in);
    in.a = 1;
    in.b = 0x0102;
    in.ue_id = 1;
    in.ho = 1;
    in.tau = 1; /* after the gap at bit 2 */
    in.marks.on = 1;
    in.marks.a = 1;
    in.marks.more_ho = 1;
    in.marks.more_tau = 1;
    in.bitDPresent = 1;
    in.d.len = 3;
    memcpy(in.d.item, "abc", 3);
    in.e.choice = JAQ_FIXTURE_NAME_CHOSEN;
    in.e.u.name.len = 3;
    memcpy(in.e.u.name.item, "xyz", 3);
    in.f = -3;
    in.inner.x = 2;
    in.items.cnt = 2;
    in.items.item[0] = HIGHEST;
    in.items.item[1] = LOWEST;
    in.pair.item[0] = ON;
    in.pair.item[1] = OFF;
    in.cause = NAS;
    in.one.item[0] = 1;
    AsnDescriptor *d = CODEC_GET_JAQ_FIXTURE(CODEC_IDX_RECORD);
    int n = code(d, &in, buf, sizeof buf, 1);
    if (n <= 0) return 2;
    Record *out = malloc(sizeof *out);
    if (out == NULL) return 3;
    memset(out, 0, sizeof *out);
    if (code(d, out, buf, (uint32_t)n, 0) != n) return 4;
    if (memcmp(&in, out, sizeof in) != 0) return 5;
    /* bit position 0 is the first bit on the wire: the top bit of the integer */
    uint8_t c;
    memcpy(&c, out->c, 1);
    uint16_t wide;
    memcpy(&wide, out->marks.wide, 2);
    if (c != 0xD0 || wide != 0x800 || out->marks.more_ho != 1 || out->marks.more_tau != 1) return 6;
    free(out);

    /* one item of one octet: the list keeps no count to write */
    One one = { { 1 } }, *back = malloc(sizeof *back);
    d = CODEC_GET_JAQ_FIXTURE(CODEC_IDX_ONE);
    memset(buf, 0, sizeof buf);
    n = code(d, &one, buf, sizeof buf, 1);
    if (n <= 0 || back == NULL) return 7;
    memset(back, 0, sizeof *back);
    if (code(d, back, buf, (uint32_t)n, 0) != n || back->item[0] != 1) return 8;
    free(back);
    return 0;
}
)";
    const std::string exe = (dir / "roundtrip").string();
    // The test program and the generated codec source are compiled together with warnings as
    // errors, against the generated headers, the fixture's platform headers and liborvane's. The
    // program is linked to liborvane with an rpath to its directory, so it finds the library at
    // run time.
    std::vector<std::string> argv{TESSAR_C_COMPILER,
                                  "-std=c11",
                                  "-Wall",
                                  "-Wextra",
                                  "-Werror",
                                  "-I" + dir.string(),
                                  "-I" + (jaq_support::fixture_dir() / "platform").string(),
                                  std::string("-I") + ORVANE_INCLUDE_DIR,
                                  main_c.string(),
                                  (dir / "jaq_fixture_codec.c").string(),
                                  "-o",
                                  exe,
                                  TESSAR_ORVANE_LIB,
                                  "-Wl,-rpath," + fs::path(TESSAR_ORVANE_LIB).parent_path().string()};
    // An empty sanitizer value adds no argument, so the compiler never sees an empty string.
    for (std::string flag : {TESSAR_SANITIZE_LINK}) {
        if (!flag.empty()) argv.push_back(flag);
    }
    ASSERT_EQ(tessar_cli::cc::run_program(argv), 0);
    // An exit status of 0 means every check inside main passed. Any other value is the code of the
    // step that failed.
    EXPECT_EQ(tessar_cli::cc::run_program({exe}), 0);
}

}  // namespace
