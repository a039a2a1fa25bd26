// Names that reach the generated code from outside the ASN.1 names: file
// stems that are no identifiers, `--prefix`, the macros of limits files,
// and ASN.1 names that meet once shaped. Every back end compiles one module
// under awkward stems, and every file written must compile (C11 and C++20
// with -Wall -Wextra -Werror, rustc, xmllint); what cannot be made an
// identifier is refused before anything is written.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated_files.h"
#include "process.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::expect_compiles;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// Names that meet once the back ends shape them: `unknown` in an
// extensible ENUMERATED (the Rust extension adds a variant Unknown), N and
// N-LIMIT (ccjaq defines N_LIMIT after N's named numbers; M-LIMIT comes
// first, N-LIMIT after), the item reject and the NULL type COLL-REJECT
// (ccnr's COLL_REJECT in the file coll), members named after C, C++ and
// Rust keywords, and inner types and CHOICE macros named after the stem.
const std::string kModule = R"(COLL DEFINITIONS AUTOMATIC TAGS ::= BEGIN
M-LIMIT ::= INTEGER (0..7)
M ::= INTEGER { m-one(1), m-two(2) } (0..255)
N ::= INTEGER { one(1), two(2) } (0..255)
N-LIMIT ::= INTEGER (0..7)
Status ::= ENUMERATED { known, unknown, ... }
Verdict ::= ENUMERATED { reject, accept }
COLL-REJECT ::= NULL
Label ::= OCTET STRING (SIZE (1..8))
Pick ::= CHOICE { class INTEGER (0..3), self BOOLEAN, inner SEQUENCE { type BOOLEAN } }
Record ::= SEQUENCE {
    class INTEGER (0..3),
    type BOOLEAN,
    match BOOLEAN OPTIONAL,
    fn Status,
    verdict Verdict,
    m M,
    m-limit M-LIMIT,
    n N,
    n-limit N-LIMIT,
    reject COLL-REJECT,
    label Label OPTIONAL,
    pick Pick,
    ...
}
END
)";

// A stem that begins with a digit, one with a blank and a "+", and coll,
// whose prefix meets the NULL type's name in ccnr.
const std::vector<std::string> kStems = {"3gpp__s1ap", "my mod+x", "coll"};

const std::string kJaqLimits = R"({
  "spec": { "names": { "Label": { "macro": "MAX_LABEL", "value": 8, "override": 1 } } },
  "codec_table_includes": ["jaq_platform.h"],
  "interface_includes": ["jaq_platform.h"]
})";

// The module under every stem, in a fresh directory.
void write_inputs(const TempDir& dir) {
    for (const std::string& stem : kStems) write_file(dir / (stem + ".asn"), kModule);
}

std::vector<std::string> inputs() {
    std::vector<std::string> args{"-i"};
    for (const std::string& stem : kStems) args.push_back(stem + ".asn");
    return args;
}

TEST(NamesEndToEnd, AwkwardStemsAndNamesCompileInEveryBackEnd) {
    TESSAR_NEED_PROGRAM("rustc", "rustc");
    TESSAR_NEED_PROGRAM("xmllint", "libxml2-utils");
    struct Row {
        const char* what;
        std::vector<std::string> args;  // after the inputs
        bool cxx_headers;               // headers that are C++ only
        std::set<std::string> files;    // written for the stem "3gpp__s1ap"
    };
    const std::set<std::string> cc_files = {"codec_index.h", "codec_interfaces.h", "codec_tables.c",
                                            "codec_testcases.h", "codec_values.c", "codec_values.h"};
    std::set<std::string> rust_files = cc_files;
    rust_files.insert("codec_rust.rs");
    const std::set<std::string> jaq_files = {"3gpp__s1ap.h", "3gpp__s1ap_codec.c", "3gpp__s1ap_ctrl_field.txt",
                                             "3gpp__s1ap_idx.h", "3gpp__s1ap_spec.h"};
    const Row rows[] = {
        {"cc", {"-m", "aper", "cc", "-m", "full", "--values", "--testcases"}, false, cc_files},
        {"cc in BER", {"-m", "ber", "cc", "-m", "full", "--values", "--testcases"}, false, cc_files},
        {"cc --extension rust --prefix",
         {"-m", "aper", "cc", "-m", "full", "--values", "--testcases", "-e", "rust", "-p", "Ng5"},
         false,
         rust_files},
        // Without a prefix: the item unknown is displayed Unknown.
        {"cc --extension rust --enum-as-uint u8",
         {"-m", "aper", "cc", "-m", "full", "--values", "--testcases", "-e", "rust", "--enum-as-uint", "u8"},
         false,
         rust_files},
        {"ccjaq std", {"-m", "aper", "ccjaq", "-l", "limits.json"}, false, jaq_files},
        {"ccjaq kiv --fat-t", {"-m", "aper", "ccjaq", "-l", "limits.json", "-s", "kiv", "--fat-t"}, false, jaq_files},
        {"ccnr",
         {"-m", "aper", "ccnr", "--mode", "full", "--single-shrink", "shrink.txt", "--multi-shrink", "shrink.txt"},
         true,
         {"3gpp__s1ap.h", "3gpp__s1ap_codec.cpp", "3gpp__s1ap_idx.h"}},
        {"xmlc", {"-m", "aper", "xmlc"}, false, {"codec_tables.xml"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        write_inputs(dir);
        write_file(dir / "limits.json", kJaqLimits);
        write_file(dir / "shrink.txt", "");
        std::vector<std::string> args = inputs();
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto r = run_cli(args, dir.path());
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        // The files keep the stem.
        std::set<std::string> written;
        for (const auto& e : fs::directory_iterator(dir / "exports" / "3gpp__s1ap")) {
            written.insert(e.path().filename().string());
        }
        EXPECT_EQ(written, row.files);
        for (const std::string& stem : kStems) expect_compiles(dir / "exports" / stem, row.cxx_headers);
    }
}

// What cannot be made an identifier stops the run before any file.
TEST(NamesEndToEnd, TextThatIsNoIdentifierIsRefused) {
    struct Row {
        const char* what;
        std::vector<std::string> args;  // after "-i coll.asn"
        bool aborts;                    // else exit status 1
        std::string message;            // on standard error
    };
    const Row rows[] = {
        {"a prefix that begins with a digit",
         {"-m", "aper", "cc", "-m", "full", "-e", "rust", "-p", "5g"},
         false,
         "--prefix: the prefix must begin with an ASCII letter and hold only letters, digits and \"_\" (it begins "
         "every generated C and Rust name): \"5g\""},
        {"a prefix that begins with \"_\" (Pascal case drops it)",
         {"-m", "aper", "cc", "-e", "rust", "--prefix", "_5g"},
         false,
         "the prefix must begin with an ASCII letter"},
        {"a prefix with a blank", {"-m", "aper", "cc", "-e", "rust", "-p", "N g"}, false, "\"N g\""},
        {"a ccjaq macro with C after it",
         {"-m", "aper", "ccjaq", "-l", "bad_jaq.json"},
         true,
         "limits file: \"macro\" of \"Label\" is no C identifier: \"M 8; int injected\""},
        {"a cc macro that begins with a digit",
         {"-m", "aper", "cc", "-m", "full", "--limits", "bad_cc.json"},
         true,
         "limits file: the macro of \"Label\" is no C identifier: \"8M\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        write_file(dir / "coll.asn", kModule);
        const std::string jaq =
            R"({"spec": {"names": {"Label": {"macro": "M 8; int injected", "value": 8, "override": 1}}}})";
        write_file(dir / "bad_jaq.json", jaq);
        write_file(dir / "bad_cc.json", R"({"names": {"Label": "8M"}})");
        std::vector<std::string> args{"-i", "coll.asn"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto r = run_cli(args, dir.path());
        if (row.aborts) {
            EXPECT_TRUE(r.aborted()) << r.exit_status << r.out << r.err;
        } else {
            EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
        }
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dir / "bad_jaq.json"), jaq);
        // No file written (cc makes its export directory before it reads the
        // limits file; it stays empty).
        const fs::path exports = dir / "exports" / "coll";
        EXPECT_TRUE(!fs::exists(exports) || fs::is_empty(exports));
    }
}

}  // namespace
