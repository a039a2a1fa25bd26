// The run loop, run through the built program: export directories, input
// reading, the endings of a run and the debug outputs.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "process.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::count_lines_with;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// The log tags are matched byte for byte, terminal escape sequences included, so a tag printed
// with other coloring no longer matches any count_lines_with or find below.
const std::string kFatalTag = "\x1b[1;31m[FATAL]\x1b[0m ";
const std::string kErrorTag = "\x1b[1;31m[ERROR]\x1b[0m ";
const std::string kInfoTag = "\x1b[1;32m[INFO]\x1b[0m ";
// kFatalStop is the whole standard error of a run stopped by a fatal log line, and kCompileError
// the whole standard error of a run that ends with exit status 1; tests compare r.err to them with
// EXPECT_EQ, so any extra text on standard error fails.
const std::string kFatalStop = "^^^ ~~~~~~~~ Fatal error! Compiling abort.\n";
const std::string kCompileError = "Error: Custom { kind: Other, error: \"Compile Error.\" }\n";

// The comment text is non-ASCII, so the GB18030 and byte-order-mark tests have bytes to convert
// and can find the decoded text again in the debug dump; Small and Pair are the type names the IR
// and dump-types tests look for.
const std::string kModule =
    "-- 测试模块：这是一个用于检查编译器输入处理的示例模块，说明消息的结构和用途。\n"
    "Demo DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "Small ::= INTEGER (0..255) -- 整数类型的取值范围，用于测试字符集的检测与转换\n"
    "Pair ::= SEQUENCE { a Small, b BOOLEAN OPTIONAL }\n"
    "END\n";

TEST(RunEndToEnd, MissingInputEndsTheRunWithCompileError) {
    TempDir dir;
    const auto r = run_cli({"-i", "sub/missing.asn", "-m", "aper", "cc"}, dir.path());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, kCompileError);
    // The directory is made before the input is read; a path that names no
    // file keeps its whole form below exports/.
    EXPECT_TRUE(fs::is_directory(dir / "exports" / "sub" / "missing.asn"));
    // Logged once by the loop and once more by main, the inner error in its
    // multi-line form.
    EXPECT_EQ(count_lines_with(r.out, kErrorTag + "FileNotOpened(\"sub/missing.asn\", \"FileNotOpened(\\n    "), 2)
        << r.out;
    // No input compiled, so no success line may appear.
    EXPECT_EQ(r.out.find("Successfully compiled"), std::string::npos);
}

// gone.asn fails first, so later.asn is never read: exports/later must not exist even though that
// module would compile.
TEST(RunEndToEnd, FirstFailureEndsThePerFileLoop) {
    TempDir dir;
    write_file(dir / "later.asn", kModule);
    const auto r = run_cli({"-i", "gone.asn", "later.asn", "-m", "uper", "cc"}, dir.path());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, kCompileError);
    EXPECT_TRUE(fs::is_directory(dir / "exports" / "gone.asn"));
    EXPECT_FALSE(fs::exists(dir / "exports" / "later"));  // never touched
}

// A directory given as input ends the run with an abort and a message on standard error, not with
// a [FATAL] log line; like a missing path, it keeps its whole form under exports/.
TEST(RunEndToEnd, DirectoryInputCannotBeRead) {
    TempDir dir;
    fs::create_directories(dir / "inputs" / "d.asn");
    const auto r = run_cli({"-i", "inputs/d.asn", "-m", "aper", "cc"}, dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_NE(r.err.find("Could not read file"), std::string::npos);
    EXPECT_EQ(r.out.find("[FATAL]"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "exports" / "inputs" / "d.asn"));
}

// With --merge the export directory comes from the merge value a/b/c and is made before any input
// is read, and a missing input is fatal instead of a compile error: one [FATAL] line, and
// kFatalStop alone on standard error.
TEST(RunEndToEnd, MissingInputInMergeModeIsFatal) {
    TempDir dir;
    const auto r = run_cli({"-i", "nope.asn", "-m", "aper", "--merge", "a/b/c", "cc"}, dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Failed to open ASN.1 file nope.asn: FileNotOpened("), 1) << r.out;
    EXPECT_EQ(r.err, kFatalStop);
    EXPECT_TRUE(fs::is_directory(dir / "exports" / "a" / "b" / "c"));
}

// A plain file named exports blocks the directory exports/m; the expected text is matched up to
// the colon, and the system's error text follows it.
TEST(RunEndToEnd, ExportDirectoryThatCannotBeCreatedIsFatal) {
    TempDir dir;
    write_file(dir / "exports", "a plain file where the directory should go");
    write_file(dir / "m.asn", kModule);
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "cc"}, dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Failed to create export directoy \"exports/m\": "), 1) << r.out;
    EXPECT_EQ(r.err, kFatalStop);
}

// Only the last extension is dropped: proto.v2.asn gives the stem proto.v2, and the parent
// directory x is not repeated under exports/.
TEST(RunEndToEnd, ExistingFileUsesItsStem) {
    TempDir dir;
    fs::create_directories(dir / "x");
    write_file(dir / "x" / "proto.v2.asn", kModule);
    const auto r = run_cli({"-i", "x/proto.v2.asn", "-m", "ber", "cc"}, dir.path());
    EXPECT_TRUE(fs::is_directory(dir / "exports" / "proto.v2")) << r.out;
    EXPECT_FALSE(fs::exists(dir / "exports" / "x"));
}

// A syntax error is logged on two [ERROR] lines, the wrapped Err( form and the SyntaxAsn1FileParse
// form, each exactly once.
TEST(RunEndToEnd, ParseFailureIsACompileError) {
    TempDir dir;
    write_file(dir / "bad.asn", "Demo DEFINITIONS ::= BEGIN\nA ::= INTEGER (\nEND\n");
    const auto r = run_cli({"-i", "bad.asn", "-m", "aper", "cc"}, dir.path());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, kCompileError);
    EXPECT_EQ(count_lines_with(r.out, kErrorTag + "Failed to parse ASN.1 file bad.asn: Err("), 1) << r.out;
    EXPECT_EQ(count_lines_with(r.out, kErrorTag + "SyntaxAsn1FileParse(\"bad.asn\", \"Failed to parse ASN.1 file\")"),
              1)
        << r.out;
}

// rfind with position 0 is a prefix test: the dump must start with the debug form Ok(Tokens { and
// end with a comma, a newline and a closing parenthesis; the exit status is not checked here.
TEST(RunEndToEnd, DebugWritesTheTokenTree) {
    TempDir dir;
    write_file(dir / "m.asn", kModule);
    run_cli({"-i", "m.asn", "-m", "aper", "-D", "cc"}, dir.path());
    const std::string dump = read_file(dir / "exports" / "m" / "debug.syntax.parsed.txt");
    ASSERT_EQ(dump.rfind("Ok(\n    Tokens {\n", 0), 0u) << dump.substr(0, 200);
    EXPECT_EQ(dump.substr(dump.size() - 3), ",\n)");
    EXPECT_NE(dump.find("AsnFile"), std::string::npos);
    EXPECT_NE(dump.find("ModuleDefinition"), std::string::npos);
}

// Converts UTF-8 text to the encoding named by `to` with iconv. Four bytes of room per input byte
// is enough for GB18030 and UTF-16, and after the call oleft holds the unused room, so the resize
// keeps only what was written: "A" into UTF-16LE starts with 4 bytes of room, leaves 2 and returns
// 2 bytes. The caller adds any byte-order mark.
std::string from_utf8(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inleft = utf8.size(), oleft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inleft, &o, &oleft);
    iconv_close(cd);
    out.resize(out.size() - oleft);
    return out;
}

// The dump must hold the module's comment text in UTF-8, which shows that the GB18030 bytes were
// decoded before tokenizing.
TEST(RunEndToEnd, Gb18030InputIsDecodedBeforeParsing) {
    TempDir dir;
    write_file(dir / "gb.asn", from_utf8(kModule, "GB18030"));
    run_cli({"-i", "gb.asn", "-m", "aper", "-D", "cc"}, dir.path());
    const std::string dump = read_file(dir / "exports" / "gb" / "debug.syntax.parsed.txt");
    ASSERT_EQ(dump.rfind("Ok(", 0), 0u) << dump.substr(0, 200);
    EXPECT_NE(dump.find("测试模块"), std::string::npos);  // the input text, now UTF-8
}

TEST(RunEndToEnd, AByteOrderMarkCompilesLikeTheTextWithoutIt) {
    // The same module without a mark and behind the UTF-8, UTF-16LE and
    // UTF-16BE marks: the same token tree (spans included) and the same files.
    struct Variant {
        const char* name;
        const char* encoding;
        std::string mark;
    };
    const Variant variants[] = {
        {"plain", "UTF-8", ""},
        {"utf8", "UTF-8", "\xEF\xBB\xBF"},
        {"utf16le", "UTF-16LE", "\xFF\xFE"},
        {"utf16be", "UTF-16BE", "\xFE\xFF"},
    };
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> plain;  // file name, content
    // Each variant runs in its own subdirectory, so the four runs cannot overwrite each other's
    // exports.
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const fs::path work = dir / v.name;
        fs::create_directories(work);
        write_file(work / "m.asn", v.mark + from_utf8(kModule, v.encoding));
        const auto r = run_cli({"-i", "m.asn", "-m", "aper", "-D", "cc"}, work);
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& e : fs::directory_iterator(work / "exports" / "m"))
            files.emplace_back(e.path().filename().string(), read_file(e.path()));
        // directory_iterator gives no set order, so the pairs are sorted before they are compared.
        std::sort(files.begin(), files.end());
        // At least codec_tables.c and the debug dump are expected, so the comparison never runs on
        // an empty reference.
        ASSERT_GE(files.size(), 2u);
        // Only the first variant, plain, fills the reference; the debug dump is among the compared
        // files, so a mark that shifted any span shows as a difference.
        if (plain.empty()) plain = files;
        else EXPECT_EQ(files, plain);
    }
}

}  // namespace

namespace {

// A second module without AUTOMATIC TAGS and with the single type Flag; its name Other lets the
// merge test tell whose parse result stayed.
const std::string kOther = "Other DEFINITIONS ::= BEGIN\nFlag ::= BOOLEAN\nEND\n";

// The exact success line, with the path quoted as given on the command line and the newline
// included.
std::string success_line(const std::string& path) { return "Successfully compiled asn.1 file \"" + path + "\"\n"; }

TEST(RunEndToEnd, PerFileLoopSucceedsUntilTheFirstFailure) {
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        int exit_status;
        std::vector<std::string> compiled;  // success lines, in this order
        std::vector<std::string> exports;   // directories below exports/
        std::string err;
    };
    // In "good then bad", one.asn compiles and prints its line, bad.asn gets its directory and
    // fails, and two.asn after it is never processed.
    const std::vector<Case> cases = {
        {"two good inputs", {"one.asn", "two.asn"}, 0, {"one.asn", "two.asn"}, {"one", "two"}, ""},
        {"good then bad", {"one.asn", "bad.asn", "two.asn"}, 1, {"one.asn"}, {"one", "bad"}, kCompileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir / "one.asn", kModule);
        write_file(dir / "two.asn", kOther);
        write_file(dir / "bad.asn", "Demo DEFINITIONS ::= BEGIN\nA ::= INTEGER (\nEND\n");
        std::vector<std::string> args = {"-i"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        args.insert(args.end(), {"-m", "aper", "cc"});
        const auto r = run_cli(args, dir.path());
        EXPECT_EQ(r.exit_status, c.exit_status) << r.out;
        EXPECT_EQ(r.err, c.err);
        std::size_t at = 0;
        for (const auto& path : c.compiled) {
            // Each search starts where the previous match began, so the success lines must appear
            // in the listed order.
            at = r.out.find(success_line(path), at);
            EXPECT_NE(at, std::string::npos) << path << "\n" << r.out;
        }
        // No success line beyond the listed ones may appear.
        EXPECT_EQ(count_lines_with(r.out, "Successfully compiled"), static_cast<int>(c.compiled.size())) << r.out;
        for (const auto& d : c.exports) {
            EXPECT_TRUE(fs::is_directory(dir / "exports" / d)) << d;
        }
        for (const auto& d : c.compiled) {
            // stem() turns one.asn into one, the directory into which each compiled input writes
            // codec_tables.c.
            EXPECT_TRUE(fs::is_regular_file(dir / "exports" / fs::path(d).stem() / "codec_tables.c")) << d;
        }
        if (c.exit_status != 0) {
            EXPECT_FALSE(fs::exists(dir / "exports" / "two"));  // after the failure: never touched
        }
    }
}

// With --merge every input prints its success line, in input order, before the single [INFO] line
// that names the merge directory; the results land in exports/a/b/c only.
TEST(RunEndToEnd, MergeModePrintsSuccessLinesWhileMerging) {
    TempDir dir;
    write_file(dir / "one.asn", kModule);
    write_file(dir / "two.asn", kOther);
    const auto r = run_cli({"-i", "one.asn", "two.asn", "-m", "aper", "--merge", "a/b/c", "-D", "cc"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const auto first = r.out.find(success_line("one.asn"));
    const auto second = r.out.find(success_line("two.asn"));
    const auto info = r.out.find(kInfoTag + "Due to \"--merge\" options, result files dumped to directory \"a/b/c\" (");
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    ASSERT_NE(info, std::string::npos) << r.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, info);
    const fs::path out = dir / "exports" / "a" / "b" / "c";
    EXPECT_TRUE(fs::is_regular_file(out / "codec_tables.c"));
    EXPECT_FALSE(fs::exists(dir / "exports" / "one"));
    EXPECT_FALSE(fs::exists(dir / "exports" / "two"));
    // Only the last input's parse result stays.
    const std::string dump = read_file(out / "debug.syntax.parsed.txt");
    EXPECT_NE(dump.find("Other DEFINITIONS"), std::string::npos);
    EXPECT_EQ(dump.find("Demo DEFINITIONS"), std::string::npos);
}

// -r writes the phase-1 dumps: a pretty-printed JSON array of types that holds Pair and Small, and
// phase1.value.json as an empty array, since the module defines no values.
TEST(RunEndToEnd, IrWritesThePhase1Dumps) {
    TempDir dir;
    write_file(dir / "m.asn", kModule);
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "-r", "cc"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out;
    const std::string types = read_file(dir / "exports" / "m" / "phase1.type.json");
    ASSERT_EQ(types.rfind("[\n  {\n", 0), 0u) << types.substr(0, 200);
    EXPECT_EQ(types.back(), ']');  // no trailing newline
    EXPECT_NE(types.find("\"name\": \"Pair\""), std::string::npos);
    EXPECT_NE(types.find("\"name\": \"Small\""), std::string::npos);
    EXPECT_EQ(read_file(dir / "exports" / "m" / "phase1.value.json"), "[]");
}

// --dump-types appends one line per type, the stem and then the quoted type name, to a file
// outside exports/; a second run adds to it and keeps what the first run wrote.
TEST(RunEndToEnd, DumpTypesAppendsAcrossRuns) {
    TempDir dir;
    write_file(dir / "one.asn", kModule);
    write_file(dir / "two.asn", kOther);
    const auto first = run_cli({"-i", "one.asn", "-m", "aper", "--dump-types", "types.csv", "cc"}, dir.path());
    ASSERT_EQ(first.exit_status, 0) << first.out;
    const std::string after_first = read_file(dir / "types.csv");
    EXPECT_NE(after_first.find("one,\"Pair\"\n"), std::string::npos) << after_first;
    EXPECT_NE(after_first.find("one,\"Small\"\n"), std::string::npos) << after_first;
    // Every line of the first dump must belong to the stem one.
    EXPECT_EQ(count_lines_with(after_first, "one,\""), count_lines_with(after_first, ""));
    const auto second = run_cli({"-i", "two.asn", "-m", "aper", "--dump-types", "types.csv", "cc"}, dir.path());
    ASSERT_EQ(second.exit_status, 0) << second.out;
    // two.asn holds only Flag, so exactly one line is added at the end.
    EXPECT_EQ(read_file(dir / "types.csv"), after_first + "two,\"Flag\"\n");
}

// When the --merge value names an existing file, the directory takes that file's stem m, while the
// [INFO] line keeps the value as written; the file is never parsed, so its content need not be
// ASN.1.
TEST(RunEndToEnd, MergeValueNamingAFileUsesItsStemForTheDirectory) {
    TempDir dir;
    write_file(dir / "one.asn", kModule);
    write_file(dir / "m.asn", "not ASN.1 at all, only the merge value's name");
    const auto r = run_cli({"-i", "one.asn", "-m", "aper", "--merge", "m.asn", "cc"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "exports" / "m" / "codec_tables.c"));
    EXPECT_FALSE(fs::exists(dir / "exports" / "m.asn"));
    EXPECT_NE(r.out.find("result files dumped to directory \"m.asn\""), std::string::npos);
}

TEST(RunEndToEnd, CorpusModulesCompile) {
    // Real modules go the whole way: read, parsed, built into a module set,
    // resolved, spawned, through the compile model and the C templates.
    const fs::path corpus = tessar_test::corpus_dir();
    // Each corpus file compiles with uper into a directory named after its stem, for example
    // rrc_8_6_0, and prints a success line with the full path as passed.
    for (const char* name : {"rrc_8_6_0.asn", "lpp_14_3_0.asn", "named_numbers.asn"}) {
        TESSAR_NEED_CORPUS_FILE(name);
        SCOPED_TRACE(name);
        TempDir dir;
        const auto r = run_cli({"-i", (corpus / name).string(), "-m", "uper", "cc"}, dir.path());
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_NE(r.out.find(success_line((corpus / name).string())), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_regular_file(dir / "exports" / fs::path(name).stem() / "codec_tables.c"));
    }
}

}  // namespace
