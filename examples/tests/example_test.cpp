// The bundled example end to end through scripts/run-example: tessar-cli
// compiles examples/demo.asn, the system compiler builds examples/demo.c with
// the generated files against liborvane (the build tree's, or an installed
// copy found through pkg-config), and the program encodes, prints and decodes
// a SetupRequest. Erlang's asn1 checks the bytes independently.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "erlang_reference.h"

namespace fs = std::filesystem;
using tessar_interop::run_command;
using tessar_interop::quoted;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/tessar-example-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

struct ExampleRun {
    int status = -1;
    std::string out;
};

// Runs scripts/run-example with `args`, writing exports/ below `work`.
ExampleRun run_example(const std::string &args, const fs::path &work)
{
    fs::path script = fs::path(TESSAR_SOURCE_DIR) / "scripts" / "run-example";
    std::string cmd = "TESSAR_EXAMPLE_DIR=" + quoted(work.string()) +
                      " CFLAGS=" + quoted(TESSAR_EXAMPLE_CFLAGS) + " " +
                      quoted(script.string()) + " " + args + " 2>&1";
    ExampleRun r;
    r.out = run_command(cmd, &r.status);
    return r;
}

// The decoded fields the demo must print, in order.
const char *const kDecodedLines[] = {
    "  initiatingMessage procedureCode 1 criticality reject\n",
    "  setupRequest, 4 protocol IEs\n",
    "    IE id 10 criticality reject\n      nodeID 0abcdef (28 bits)\n",
    "    IE id 11 criticality ignore\n      nodeName \"demo-node-1\"\n",
    "    IE id 12 criticality reject\n      cellList, 2 cells\n",
    "        cell 0: cellIdentity 00010203 tac 100 barred FALSE\n",
    "        cell 1: cellIdentity 0a0b0c0d tac 65535\n",
    "    IE id 15 criticality ignore\n      bearerList, 1 bearers\n",
    "        bearer 0: bearerID 5 maxBitRateDL 10000000000 maxBitRateUL 50000000\n",
    "decode(encode(x)) == x\n",
};

// Checks a successful run and returns the hex line of the encoding.
std::string expect_demo_output(const ExampleRun &r)
{
    EXPECT_EQ(r.status, 0) << r.out;
    std::string header = "Demo-PDU in aligned PER, ";
    size_t at = r.out.find(header);
    EXPECT_NE(at, std::string::npos) << r.out;
    if (at == std::string::npos) return "";
    size_t line = r.out.find('\n', at) + 1;
    std::string hex = r.out.substr(line, r.out.find('\n', line) - line);
    EXPECT_FALSE(hex.empty());
    for (char c : hex) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << hex;
    EXPECT_NE(r.out.find(std::to_string(hex.size() / 2) + " octets"), std::string::npos) << r.out;
    size_t from = line;
    for (const char *expected : kDecodedLines) {
        size_t found = r.out.find(expected, from);
        EXPECT_NE(found, std::string::npos) << "missing, in order: " << expected << "in\n" << r.out;
        if (found != std::string::npos) from = found;
    }
    return hex;
}

// The demo message in Erlang's asn1 notation (values as maps).
const char *kErlangValue =
    "{initiatingMessage, #{procedureCode => 1, criticality => reject, value => {setupRequest, "
    "#{protocolIEs => ["
    "#{id => 10, criticality => reject, value => <<16#0ABCDEF:28>>},"
    "#{id => 11, criticality => ignore, value => \"demo-node-1\"},"
    "#{id => 12, criticality => reject, value => ["
    "#{cellIdentity => <<0,1,2,3>>, tac => 100, barred => false},"
    "#{cellIdentity => <<10,11,12,13>>, tac => 65535}]},"
    "#{id => 15, criticality => ignore, value => ["
    "#{bearerID => 5, maxBitRateDL => 10000000000, maxBitRateUL => 50000000}]}"
    "]}}}}";

// The fenced block that follows `marker` (an HTML comment line) in a Markdown
// file, without its fence lines; empty when there is none.
std::string doc_block(const fs::path &file, const std::string &marker)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find(marker + "\n```");
    if (at == std::string::npos) return "";
    size_t body = text.find('\n', at + marker.size() + 1);
    size_t end = text.find("\n```", body);
    if (body == std::string::npos || end == std::string::npos) return "";
    return text.substr(body + 1, end - body);
}

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Checks that `program` resolves liborvane to the copy installed under `prefix`.
void expect_installed_library(const fs::path &program, const fs::path &prefix)
{
    std::string libs = run_command("ldd " + quoted(program.string()));
    size_t line = libs.find("liborvane.so => ");
    ASSERT_NE(line, std::string::npos) << libs;
    std::string resolved = libs.substr(line + 16, libs.find(' ', line + 16) - line - 16);
    EXPECT_EQ(fs::canonical(resolved), fs::canonical(prefix / "lib/liborvane.so")) << libs;
}

std::string upper(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST(Example, BuildTreeEncodesAndDecodesTheMessage)
{
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    ExampleRun r = run_example(quoted(TESSAR_BINARY_DIR), work.path);
    expect_demo_output(r);
    for (const char *f : { "codec_tables.c", "codec_interfaces.h", "codec_index.h", "demo" })
        EXPECT_TRUE(fs::exists(work.path / "exports" / "demo" / f)) << f;
}

TEST(Example, ErlangAgreesOnTheBytes)
{
    TESSAR_NEED_ERLANG();
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    std::string hex = expect_demo_output(run_example(quoted(TESSAR_BINARY_DIR), work.path));
    ASSERT_FALSE(hex.empty());
    tessar_interop::ErlangReference erl(fs::path(TESSAR_SOURCE_DIR) / "examples" / "demo.asn", "per");
    ASSERT_EQ(erl.prepare(), "");
    auto answers = erl.run({ erl.encode_request("Demo-PDU", kErlangValue),
                             erl.decodes_to_request("Demo-PDU", hex, kErlangValue) });
    ASSERT_TRUE(answers[0].ok) << answers[0].text;
    EXPECT_EQ(upper(answers[0].text), upper(hex));
    EXPECT_TRUE(answers[1].ok) << answers[1].text;
}

// The usage guide's unaligned example shows the octets of examples/demo.c's
// message from the -m uper tables registered with aligned = 0, and then with
// aligned = 1 by mistake: Erlang's unaligned PER writes and reads the first,
// and neither its unaligned nor its aligned PER reads the second.
TEST(Example, GuideUnalignedOctetsAgainstErlang)
{
    TESSAR_NEED_ERLANG();
    const fs::path source(TESSAR_SOURCE_DIR);
    std::istringstream shown(doc_block(source / "libcodec/docs/usage.md", "<!-- output: unaligned -->"));
    std::string right, wrong;
    for (std::string line, header; std::getline(shown, line); header = line) {
        if (header.find("registered with aligned = 0:") != std::string::npos) right = line;
        if (header.find("registered with aligned = 1:") != std::string::npos) wrong = line;
    }
    ASSERT_FALSE(right.empty());
    ASSERT_FALSE(wrong.empty());
    tessar_interop::ErlangReference uper(source / "examples" / "demo.asn", "uper");
    ASSERT_EQ(uper.prepare(), "");
    auto answers = uper.run({ uper.encode_request("Demo-PDU", kErlangValue),
                              uper.decodes_to_request("Demo-PDU", right, kErlangValue),
                              uper.decodes_to_request("Demo-PDU", wrong, kErlangValue) });
    ASSERT_TRUE(answers[0].ok) << answers[0].text;
    EXPECT_EQ(upper(answers[0].text), upper(right));
    EXPECT_TRUE(answers[1].ok) << answers[1].text;
    EXPECT_FALSE(answers[2].ok) << answers[2].text;
    tessar_interop::ErlangReference per(source / "examples" / "demo.asn", "per");
    ASSERT_EQ(per.prepare(), "");
    EXPECT_FALSE(per.run({ per.decodes_to_request("Demo-PDU", wrong, kErlangValue) })[0].ok);
}

TEST(Example, InstalledCopyBuildsThroughPkgConfig)
{
    TempDir prefix, work;
    ASSERT_FALSE(prefix.path.empty());
    ASSERT_FALSE(work.path.empty());
    int status = -1;
    std::string out = run_command(quoted(TESSAR_CMAKE_COMMAND) + " --install " +
                                      quoted(TESSAR_BINARY_DIR) + " --prefix " +
                                      quoted(prefix.path.string()) + " 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    for (const char *f : { "bin/tessar-cli", "lib/liborvane.so", "lib/libwuqmalloc.so",
                           "lib/libwuqmallocmt.so", "lib/pkgconfig/orvane.pc",
                           "include/orvane/asn_codec_types.h", "include/orvane/asn_codec_api.h",
                           "include/orvane/asn_per_enc.h", "include/orvane/asn_per_dec.h" })
        EXPECT_TRUE(fs::exists(prefix.path / f)) << f << " not installed:\n" << out;
    ExampleRun r = run_example("--installed " + quoted(prefix.path.string()), work.path);
    expect_demo_output(r);
    // The program runs on the installed library, not on the build tree's.
    expect_installed_library(work.path / "exports/demo/demo", prefix.path);
}

// The commands README.md ("Installing") and libcodec/docs/usage.md give a
// user, run as written from a copy of the checkout's layout, with only the
// prefix /opt/tessar moved to a temporary folder and without LD_LIBRARY_PATH:
// the programs must start from the installed prefix. The output the guide
// shows must be what its program prints.
TEST(Example, DocumentedCommandsRunAsWritten)
{
    const fs::path source(TESSAR_SOURCE_DIR);
    const fs::path readme = source / "README.md", guide = source / "libcodec/docs/usage.md";
    std::string commands;
    const std::pair<fs::path, const char *> blocks[] = { { readme, "install" }, { guide, "usage" },
                                                         { guide, "unaligned" }, { guide, "limits" } };
    for (const auto &[file, name] : blocks) {
        std::string block = doc_block(file, std::string("<!-- run: ") + name + " -->");
        ASSERT_FALSE(block.empty()) << "no block " << name << " in " << file;
        commands += block;
    }
    TempDir prefix, work, tools;
    ASSERT_FALSE(prefix.path.empty() || work.path.empty() || tools.path.empty());
    fs::create_directory_symlink(source / "examples", work.path / "examples");
    fs::create_directory_symlink(source / "libcodec", work.path / "libcodec");
    fs::create_directory_symlink(TESSAR_BINARY_DIR, work.path / "build");
    // `cc` as the user types it, with the sanitizers liborvane was built with.
    std::string cc = run_command("command -v cc");
    cc.erase(cc.find_last_not_of("\n") + 1);
    ASSERT_FALSE(cc.empty());
    {
        std::ofstream wrapper(tools.path / "cc");
        wrapper << "#!/bin/sh\nexec " << quoted(cc) << " \"$@\" " << TESSAR_EXAMPLE_CFLAGS << "\n";
    }
    fs::permissions(tools.path / "cc", fs::perms::owner_all);
    {
        std::ofstream script(work.path / "commands.sh");
        script << replace_all(commands, "/opt/tessar", prefix.path.string());
    }
    int status = -1;
    std::string out = run_command("cd " + quoted(work.path.string()) +
                                      " && env -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH PATH=" +
                                      quoted(tools.path.string()) + ":\"$PATH\" bash -e commands.sh 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;

    expect_demo_output(ExampleRun{ status, out });
    expect_installed_library(work.path / "demo", prefix.path);
    expect_installed_library(work.path / "usage", prefix.path);
    expect_installed_library(work.path / "unaligned", prefix.path);
    for (const char *f : { "limits.schema.json", "limits.example.json", "long-abbrs.csv", "short-abbrs.csv" })
        EXPECT_TRUE(fs::exists(prefix.path / "share/tessar/examples" / f)) << f;

    // orvane.pc carries the version the library reports.
    std::string version = run_command("PKG_CONFIG_PATH=" + quoted((prefix.path / "lib/pkgconfig").string()) +
                                      " pkg-config --modversion orvane");
    ASSERT_FALSE(version.empty());
    EXPECT_NE(out.find("liborvane " + version), std::string::npos) << version << out;

    // The guide's output blocks, line by line in order.
    size_t from = 0;
    for (const char *name : { "usage", "unaligned", "limits" }) {
        std::string shown = doc_block(guide, std::string("<!-- output: ") + name + " -->");
        ASSERT_FALSE(shown.empty()) << name;
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);) {
            size_t found = out.find(line + "\n", from);
            EXPECT_NE(found, std::string::npos) << "usage.md shows, in order: " << line << "\nin\n" << out;
            if (found != std::string::npos) from = found + line.size();
        }
    }
}
