// The xmlc back end through the built program: codec_tables.xml of fixture
// and corpus modules checked against the compile model's JSON dump, and the
// user's containers file after successful and failed runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "process.h"
#include "test_env.h"
#include "tessar-ercfg/config.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tessar_cli::test::count_lines_with;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;
using tessar_cli::test::kFatalTag;
using tessar_cli::test::kWarnTag;
using tessar_cli::test::kInfoTag;

// Every ASN.1 kind the tables describe.
const std::string kKinds = R"(Kinds DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Tiny ::= INTEGER (0..7)
Signed ::= INTEGER (-1000..1000)
Huge ::= INTEGER (0..18446744073709551615)
Named ::= INTEGER { zero(0), one-more(1) } (0..10)
Ratio ::= REAL
Colour ::= ENUMERATED { red, green, ..., light-blue }
Flags ::= BIT STRING { a(0), b(1), c(2) } (SIZE (12))
Bits ::= BIT STRING (SIZE (1..160))
Octets ::= OCTET STRING (SIZE (1..8))
Word ::= OCTET STRING (SIZE (2))
Name ::= IA5String (SIZE (1..10))
Items ::= SEQUENCE (SIZE (1..4)) OF Tiny
Pick ::= CHOICE { small Tiny, name Name, ..., flag BOOLEAN }
Record ::= SEQUENCE {
    a BOOLEAN,
    b-part Octets OPTIONAL,
    c Pick,
    nothing NULL,
    items Items,
    colour Colour DEFAULT green,
    ...,
    e Flags OPTIONAL
}
Alias ::= Record
END
)";

// Tag members and expressions, with operators XML reserves.
const std::string kTlv = R"(Tlv DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Len ::= <TLV, T|LEN-1, L|LEN-1> [3] INTEGER (0..255)
Body ::= <TLV, T|LEN-1, L|LEN-1> [2] OCTET STRING (SIZE(1..IMPORT(n)))
Msg ::= <TLV, T|LEN-1, L|LEN-1> [1] SEQUENCE {
  len Len EXPORT(n),
  body Body WHEN (n < 4 && n > 0),
  flag <TLV, T|LEN-1, L|LEN-1> [4] BOOLEAN EXEC { n = n << 1; }
}
END
)";

// The decode routines the run-time library finds by name: the paths of the
// routine-name tree below Per and Tlv, a node with a ROLLBACK child ending a
// path of its own.
std::set<std::string> lookup_names() {
    // The routine-name paths the run-time library finds by name. For example, root Per and a child
    // path ending in Sequence give AsnPerDecodeSequence. Only the decode names are built, so each
    // path appears once.
    std::set<std::string> out;
    // std::function lets the lambda call itself through the captured `walk`. `path` is taken by
    // value, so each sibling branch extends its parent's prefix rather than the previous
    // sibling's.
    std::function<void(const tessar::ercfg::ErNode&, std::string)> walk = [&](const auto& node, std::string path) {
        path += node.name;
        // A leaf always ends a path. A node with children ends one only if a ROLLBACK child is
        // found below.
        bool ends = node.children.empty();
        for (const auto& child : node.children) {
            // ROLLBACK marks its parent as a routine of its own and adds no name segment. The
            // node's other children are still walked, so that node yields both its own name and
            // longer ones.
            if (child.name == tessar::ercfg::kRollback) {
                ends = true;
            } else {
                walk(child, path);
            }
        }
        if (ends) out.insert(path);
    };
    // Roots other than Per and Tlv are skipped. A root's name goes only into the prefix: "Asn" +
    // root + "Decode", e.g. "AsnTlvDecode", to which the walk appends the child names.
    for (const auto& root : tessar::ercfg::build_tree()) {
        if (root.name != "Per" && root.name != "Tlv") continue;
        for (const auto& child : root.children) walk(child, "Asn" + std::string(root.name) + "Decode");
    }
    return out;
}

// The info code the loaders expect, computed from the dump's kind.
long long info_code(const json& desc) {
    // A string `info` carries no code and gives 0. Otherwise `info` is an object whose first key
    // names the kind and whose value holds the numbers.
    const json& info = desc["info"];
    if (info.is_string()) return 0;
    const std::string kind = info.begin().key();
    const json& v = info.begin().value();
    if (kind == "Vbitstr" || kind == "Voctstr" || kind == "Vstru") {
        // For example, a value of [2, 5] gives 2 * 256 + 5 = 517.
        return v[0].get<long long>() * 256 + v[1].get<long long>();
    }
    // Here the first number sits one level deeper, as the second element of v[0].
    if (kind == "Vcharstr") return v[0][1].get<long long>() * 256 + v[1].get<long long>();
    if (kind == "Venum") return v[0].get<long long>() * 256;
    if (kind == "Vchoice") return v.get<long long>() * 256;
    // The sign is dropped and the low octet flags a key, so -3 gives 768, or 769 when is_key is
    // true.
    if (kind == "Vint") return std::llabs(v.get<long long>()) * 256 + (desc["is_key"].get<bool>() ? 1 : 0);
    return 0;  // Vlist, Valias
}

// Renders a bound as the XML holds it: a null bound becomes "0", a number its JSON text, e.g. 255
// gives "255".
std::string bound(const json& desc, const char* which) {
    const json& v = desc[which];
    return v.is_null() ? "0" : v.dump();
}

void expect_well_formed(const fs::path& file) {
    // run_program gives -1 when the program cannot be run at all.
    const int status = tessar_cli::cc::run_program({"xmllint", "--noout", file.string()});
    if (status == -1) {
        // Outside CI a missing xmllint is no failure, so local runs without it still pass.
        if (tessar_test::in_ci()) ADD_FAILURE() << "xmllint is missing";
        return;  // not installed: only pugixml's lenient check remains
    }
    EXPECT_EQ(status, 0) << file;
}

// codec_tables.xml against phase1.type.json of the same run. With
// `lookup`, every routine must be one the run-time library finds by name.
void check_tables(const fs::path& dir, bool lookup) {
    expect_well_formed(dir / "codec_tables.xml");
    pugi::xml_document doc;
    // pugixml also rejects malformed XML, so the check stands even without xmllint.
    const auto parsed = doc.load_file((dir / "codec_tables.xml").c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    const json dump = json::parse(read_file(dir / "phase1.type.json"));
    const pugi::xml_node codec = doc.child("Codec");
    // Fixed values every table file must carry, whatever the module.
    EXPECT_STREQ(codec.attribute("bufsize").value(), "131070");
    for (const char* section : {"AsnCmMemberDesc", "AsnOtMemberDesc", "AsnTagMemberDesc", "AsnExprDescriptor"}) {
        EXPECT_TRUE(codec.child(section)) << section;
    }
    // Static, so the tree is walked once for all rows and tests that call this.
    static const std::set<std::string> names = lookup_names();
    std::size_t i = 0;
    // Descriptors are matched to the dump by position, so the XML must list them in the dump's
    // order.
    for (const pugi::xml_node desc : codec.child("AsnDescriptor").children("Desc")) {
        // Stops the row before `dump[i]` would index past the end when the XML has more
        // descriptors.
        ASSERT_LT(i, dump.size());
        const json& d = dump[i];
        SCOPED_TRACE(d["name"].get<std::string>());
        EXPECT_EQ(desc.attribute("id").as_uint(), d["id"].get<unsigned>());
        EXPECT_EQ(desc.attribute("name").value(), d["name"].get<std::string>());
        EXPECT_EQ(desc.attribute("nmem").as_uint(), d["members"].size());
        EXPECT_EQ(desc.attribute("extNum").as_uint(), d["extnum"].get<unsigned>());
        EXPECT_EQ(desc.attribute("attrs").as_uint(), d["attrs"]["VALUE"].get<unsigned>());
        EXPECT_EQ(desc.attribute("builtin").as_uint(), d["asn1type"][1].get<unsigned>());
        EXPECT_EQ(desc.attribute("info").as_llong(), info_code(d));
        // Only the first descriptor carries a size, 65535. All others must say 0.
        EXPECT_STREQ(desc.attribute("size").value(), i == 0 ? "65535" : "0");
        // A bound set through IMPORT has no fixed value in the dump, so it is not compared.
        if (d["lb_import"].is_null()) EXPECT_EQ(desc.attribute("lb").value(), bound(d, "lb"));
        if (d["ub_import"].is_null()) EXPECT_EQ(desc.attribute("ub").value(), bound(d, "ub"));
        std::string named;
        // Builds the expected list as name(value) joined by commas without spaces, e.g.
        // "zero(0),one-more(1)" for Named. It is empty when there are no named values.
        for (const json& nv : d["named_values"]) {
            if (!named.empty()) named += ",";
            named += nv["name"].get<std::string>() + "(" + nv["value"].dump() + ")";
        }
        EXPECT_EQ(desc.attribute("namedvalues").value(), named);
        const std::string type = desc.attribute("type").value();
        EXPECT_EQ(type, d["dec"].is_null() ? "" : d["dec"].get<std::string>());
        // Without `lookup` (the BER row), names of the Per and Tlv families must still be real
        // routines. Other names go unchecked.
        if (lookup || type.rfind("AsnPer", 0) == 0 || type.rfind("AsnTlv", 0) == 0) {
            EXPECT_EQ(names.count(type), 1u) << type << " is no routine the run-time library finds by name";
        }
        ++i;
    }
    // Together with the ASSERT_LT above, this makes the XML and the dump hold exactly the same
    // number of descriptors.
    EXPECT_EQ(i, dump.size());
}

TEST(XmlcEndToEnd, LookupNamesAreThoseOfTheRunTimeTables) {
    // 96 PER and 32 TLV entries, one encoder and one decoder per path.
    EXPECT_EQ(lookup_names().size(), 48u + 16u);
    // The walked names carry no separators, as these examples show.
    EXPECT_EQ(lookup_names().count("AsnPerDecodeSequence"), 1u);
    EXPECT_EQ(lookup_names().count("AsnTlvDecodeNull"), 1u);
    EXPECT_EQ(lookup_names().count("AsnPerDecodeList"), 1u);
}

TEST(XmlcEndToEnd, TablesMatchTheJsonDump) {
    struct Row {
        const char* what;
        std::string text;  // the module, or empty for `corpus`
        const char* corpus;
        const char* method;
        bool lookup;
    };
    const Row rows[] = {
        {"kinds in aligned PER", kKinds, "", "aper", true},
        {"kinds in unaligned PER", kKinds, "", "uper", true},
        {"kinds in BER", kKinds, "", "ber", false},
        {"tag members and expressions", kTlv, "", "aper", true},
        {"the bundled example", read_file(fs::path(TESSAR_SOURCE_DIR) / "examples" / "demo.asn"), "", "aper", true},
        {"S1AP", "", "s1ap_14_4_0.asn", "aper", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        std::string input = "m.asn";
        // An empty corpus name means the row's module text is written to m.asn instead.
        if (*row.corpus) {
            const fs::path path = tessar_test::corpus_file(row.corpus);
            if (!fs::exists(path)) {
                // A missing corpus module is skipped locally, but in CI it also fails the test.
                if (tessar_test::in_ci()) ADD_FAILURE() << "corpus module missing: " << path;
                std::cerr << "corpus module missing, skipped: " << path << "\n";
                continue;
            }
            input = path.string();
        } else {
            write_file(dir / input, row.text);
        }
        const auto r = run_cli({"-i", input, "-m", row.method, "-r", "xmlc"}, dir.path());
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        // The export folder is named after the input's stem, e.g. s1ap_14_4_0.asn goes to
        // exports/s1ap_14_4_0.
        const fs::path exports = dir / "exports" / fs::path(input).stem();
        check_tables(exports, row.lookup);
    }
}

TEST(XmlcEndToEnd, ExpressionOperatorsAreEscaped) {
    TempDir dir;
    write_file(dir / "t.asn", kTlv);
    ASSERT_EQ(run_cli({"-i", "t.asn", "-m", "aper", "xmlc"}, dir.path()).exit_status, 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "exports" / "t" / "codec_tables.xml").c_str()));
    std::vector<std::string> ops;
    // pugixml unescapes the attributes it reads, so finding the raw operators here shows the file
    // held them escaped and still well-formed.
    for (const auto e : doc.child("Codec").child("AsnExprDescriptor").children("Desc")) {
        if (std::string(e.attribute("type").value()) == "2") ops.push_back(e.attribute("op").value());
    }
    // Their order follows kTlv: <, > and && from the WHEN condition, then << and = from the EXEC
    // block.
    EXPECT_EQ(ops, (std::vector<std::string>{"<", ">", "&&", "<<", "="}));
}

// --- ROOT ------------------------------------------------------------------

const std::string kModule = "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
                            "Small ::= INTEGER (0..255)\n"
                            "Pair ::= SEQUENCE { a Small, b BOOLEAN OPTIONAL }\n"
                            "Colour ::= ENUMERATED { red, green }\n"
                            "END\n";
// Colour 0, Pair 1, Small 2, Pair::b 3.

std::string root_of(const fs::path& xml) {
    pugi::xml_document doc;
    // The load result is not checked. An unreadable file yields an empty root, which matches no
    // row's expected value.
    doc.load_file(xml.c_str());
    return doc.child("Codec").attribute("root").value();
}

TEST(XmlcEndToEnd, RootControlWord) {
    struct Row {
        const char* what;
        const char* comment;
        const char* root;
        const char* line;  // a line the log must hold
    };
    const Row rows[] = {
        {"no ROOT word", "", "0", ""},
        {"a type that exists", "-- ROOT: M.Pair\n", "1", "Renderer: Set root to Pair, id 1"},
        // Not silently 0: the log names the type.
        {"a type that does not exist", "-- ROOT: M.Nope\n", "0", "ROOT type Nope not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        // The ROOT line goes before the module header, as a comment the compiler reads.
        write_file(dir / "m.asn", row.comment + kModule);
        const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc"}, dir.path());
        ASSERT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(root_of(dir / "exports" / "m" / "codec_tables.xml"), row.root);
        if (*row.line) EXPECT_EQ(count_lines_with(r.out, row.line), 1) << r.out;
        // A warning is expected exactly when a ROOT word was given and the root stayed 0. That is
        // only the row naming a missing type.
        EXPECT_EQ(r.out.find("[WARN]") != std::string::npos, std::string(row.root) == "0" && *row.comment) << r.out;
    }
}

// --- the containers file ---------------------------------------------------

std::string containers(const std::string& entries) {
    // The declaration, hand-kept comment and owner attribute must survive any rewrite byte for
    // byte, since expected texts are built with the same prologue.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept by hand -->\n<Containers owner=\"me\">\n" +
           entries + "</Containers>\n";
}

std::string entry(const std::string& protocol, int src, const std::string& src_name, int dst,
                  const std::string& dst_name) {
    // The note attribute with an escaped ampersand and the Unknown element are content the rewrite
    // must keep exactly as written.
    return "  <Container tag=\"t\">\n    <Src protocol=\"" + protocol + "\" id=\"" + std::to_string(src) +
           "\" name=\"" + src_name + "\" note=\"x &amp; y\"/>\n    <Dst protocol=\"" + protocol + "\" id=\"" +
           std::to_string(dst) + "\" name=\"" + dst_name + "\"/>\n    <Unknown/>\n  </Container>\n";
}

ino_t inode(const fs::path& p) {
    // Zero-initialised, so a failed stat returns inode 0.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
}

TEST(XmlcEndToEnd, WithoutContainersOnlyTheTablesAreWritten) {
    TempDir dir;
    write_file(dir / "m.asn", kModule);
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out;
    std::vector<std::string> files;
    // Without -c, the export folder must hold codec_tables.xml and nothing else.
    for (const auto& e : fs::directory_iterator(dir / "exports" / "m")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"codec_tables.xml"});
}

TEST(XmlcEndToEnd, ContainersAfterSuccessfulRuns) {
    struct Row {
        const char* what;
        std::string before;
        std::string after;  // equal to `before`: the file is not even rewritten
        const char* info;   // the Info line of a change, or ""
    };
    const Row rows[] = {
        {"a stale id of the compiled protocol", containers(entry("m", 9, "Pair", 2, "Small")),
         containers(entry("m", 1, "Pair", 2, "Small")), "Container type's id changes: 9 -> 1. Name: Pair"},
        {"current ids", containers(entry("m", 1, "Pair", 2, "Small")), containers(entry("m", 1, "Pair", 2, "Small")),
         ""},
        {"only other protocols", containers(entry("other", 9, "Gone", 8, "Gone")),
         containers(entry("other", 9, "Gone", 8, "Gone")), ""},
        {"a condition with id 0 is updated and keeps its value",
         containers("  <Container><Src protocol=\"m\" id=\"1\" name=\"Pair\"/><Dst protocol=\"m\" id=\"2\" "
                    "name=\"Small\"/><Condition protocol=\"m\" id=\"0\" name=\"Colour\" value=\"7\"/></Container>\n"
                    "  <Container><Src protocol=\"m\" id=\"1\" name=\"Pair\" value=\"4\"/><Dst protocol=\"m\" "
                    "id=\"2\" name=\"Small\"/><Condition protocol=\"m\" id=\"0\" name=\"Pair::b\"/></Container>\n"),
         containers("  <Container><Src protocol=\"m\" id=\"1\" name=\"Pair\"/><Dst protocol=\"m\" id=\"2\" "
                    "name=\"Small\"/><Condition protocol=\"m\" id=\"0\" name=\"Colour\" value=\"7\"/></Container>\n"
                    "  <Container><Src protocol=\"m\" id=\"1\" name=\"Pair\" value=\"4\"/><Dst protocol=\"m\" "
                    "id=\"2\" name=\"Small\"/><Condition protocol=\"m\" id=\"3\" name=\"Pair::b\"/></Container>\n"),
         "Container type's id changes: 0 -> 3. Name: Pair::b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        write_file(dir / "m.asn", kModule);
        write_file(dir / "c.xml", row.before);
        const ino_t before = inode(dir / "c.xml");
        const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc", "-c", "c.xml"}, dir.path());
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
        EXPECT_TRUE(fs::exists(dir / "exports" / "m" / "codec_tables.xml"));
        EXPECT_EQ(read_file(dir / "c.xml"), row.after);
        // An unchanged file keeps its inode. A changed one must have a new inode, so it is
        // replaced rather than written in place.
        EXPECT_EQ(inode(dir / "c.xml") == before, row.after == row.before);
        // A run with no change must log no change line at all.
        EXPECT_EQ(count_lines_with(r.out, "Container type's id changes"), *row.info ? 1 : 0) << r.out;
        if (*row.info) EXPECT_EQ(count_lines_with(r.out, kInfoTag + row.info), 1) << r.out;
    }
}

// Each compilation starts from the ids the one before it wrote, so no
// update is lost.
TEST(XmlcEndToEnd, EveryCompilationOfARunKeepsItsUpdates) {
    TempDir dir;
    write_file(dir / "a.asn", kModule);
    write_file(dir / "b.asn", "B DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nX ::= BOOLEAN\nY ::= NULL\nEND\n");
    write_file(dir / "c.xml", containers(entry("a", 5, "Small", 5, "Pair") + entry("b", 5, "Y", 5, "X")));
    const auto r = run_cli({"-i", "a.asn", "b.asn", "-m", "aper", "xmlc", "-c", "c.xml"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    // Each protocol's entries take only its own module's ids: Small 2 and Pair 1 from a.asn, Y 0
    // and X 1 from b.asn.
    EXPECT_EQ(read_file(dir / "c.xml"), containers(entry("a", 2, "Small", 1, "Pair") + entry("b", 0, "Y", 1, "X")));
}

TEST(XmlcEndToEnd, MergeModeUpdatesTheMergedProtocolWithoutRoot) {
    TempDir dir;
    write_file(dir / "m.asn", "-- ROOT: M.Pair\n" + kModule);
    // The "out" entries belong to the merged protocol named by the last part of the --merge path.
    // The "m" entries are no longer compiled under that name and must stay at 0.
    write_file(dir / "c.xml", containers(entry("out", 0, "Pair", 0, "Small") + entry("m", 0, "Pair", 0, "Small")));
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "--merge", "x/out", "xmlc", "-c", "c.xml"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "c.xml"),
              containers(entry("out", 1, "Pair", 2, "Small") + entry("m", 0, "Pair", 0, "Small")));
    // The merged tables land under exports/x/out, and their root stays 0 despite the ROOT word.
    EXPECT_EQ(root_of(dir / "exports" / "x" / "out" / "codec_tables.xml"), "0");
}

TEST(XmlcEndToEnd, FailuresLeaveTheContainersFileAsItWas) {
    const std::string stale = containers(entry("m", 9, "Pair", 2, "Small"));
    struct Row {
        const char* what;
        std::string module;
        std::string file;  // the containers file's content
        std::function<void(const TempDir&)> prepare;
        bool aborts;       // else exit status 1
        std::string line;  // a line of standard output
        bool tables;       // whether codec_tables.xml was written
    };
    const Row rows[] = {
        {"a container type that no longer exists", kModule, containers(entry("m", 1, "Pair", 2, "Gone")), nullptr,
         true, kFatalTag + "Container type Gone not found.", false},
        {"a container without Dst", kModule,
         containers("  <Container><Src protocol=\"m\" id=\"1\" name=\"Pair\"/></Container>\n"), nullptr, true,
         kFatalTag + "Failed to parse container file Container 1: missing field `Dst` (line 4, column 4)", false},
        {"a file that uses an entity its document type declares", kModule,
         [] {
             // The entity stands for the protocol name, so resolving it would have matched the
             // compiled module.
             std::string text = containers(entry("&p;", 9, "Pair", 2, "Small"));
             // Inserted right after the XML declaration, the first line.
             text.insert(text.find('\n') + 1, "<!DOCTYPE Containers [<!ENTITY p \"m\">]>\n");
             return text;
         }(),
         nullptr, true, kFatalTag + "Failed to parse container file DTD entities are not supported: &p; (line 6, column ",
         false},
        {"a file that is no UTF-8", kModule, "<C>\xff</C>", nullptr, true,
         kFatalTag + "Failed to open container file c.xml: stream did not contain valid UTF-8", false},
        {"codec_tables.xml cannot be written", kModule, stale,
         [](const TempDir& d) { fs::create_directories(d / "exports" / "m" / "codec_tables.xml"); }, false,
         "FileNotOpened(", false},
        {"codec_tables.xml cannot be rendered",
         "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
         "Pair ::= <TLV, T|LEN-1, L|LEN-1> [2] OCTET STRING (SIZE(1..IMPORT(zzz)))\n"
         "Small ::= INTEGER (0..255)\nEND\n",
         stale, nullptr, false, "the bound variable zzz is set by no expression", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        write_file(dir / "m.asn", row.module);
        write_file(dir / "c.xml", row.file);
        // Runs after the files are written, so a row can change the folder the compiler writes to.
        if (row.prepare) row.prepare(dir);
        const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc", "-c", "c.xml"}, dir.path());
        if (row.aborts) {
            EXPECT_TRUE(r.aborted()) << r.exit_status << r.out;
        } else {
            EXPECT_EQ(r.exit_status, 1) << r.out;
        }
        // Some expected lines give only the start or a fragment of the message, e.g. the DTD row
        // leaves the column open.
        EXPECT_GE(count_lines_with(r.out, row.line), 1) << r.out;
        // Every failure, whether an abort or exit status 1, must leave the containers file byte
        // for byte as it was.
        EXPECT_EQ(read_file(dir / "c.xml"), row.file);
        EXPECT_EQ(fs::is_regular_file(dir / "exports" / "m" / "codec_tables.xml"), row.tables);
    }
}

// A containers file that may not be written is left as it was, though its
// folder would allow replacing it through a rename. The tests run as root in
// CI, whom access() lets write anything: a file without any write bit counts
// as read-only for root too.
TEST(XmlcEndToEnd, ReadOnlyContainersFileStopsTheRun) {
    TempDir dir;
    write_file(dir / "m.asn", kModule);
    const std::string stale = containers(entry("m", 9, "Pair", 2, "Small"));
    write_file(dir / "c.xml", stale);
    // No write bit at all, so even a run as root counts the file as read-only.
    ASSERT_EQ(::chmod((dir / "c.xml").c_str(), 0444), 0);
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc", "-c", "c.xml"}, dir.path());
    EXPECT_TRUE(r.aborted()) << r.exit_status << r.out;
    EXPECT_NE(r.err.find("Failed to update containers."), std::string::npos) << r.err;
    EXPECT_EQ(count_lines_with(r.out, "Failed to write container file c.xml: Permission denied"), 1) << r.out;
    EXPECT_EQ(read_file(dir / "c.xml"), stale);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "c.xml").c_str(), &st), 0);
    // The permission bits are kept too, not only the content.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // No temporary file stays beside it.
    std::set<std::string> names;
    // Any temporary file left beside c.xml would show up as an extra name here.
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"c.xml", "exports", "m.asn"}));
}

TEST(XmlcEndToEnd, MissingContainersFileIsFatal) {
    TempDir dir;
    write_file(dir / "m.asn", kModule);
    // The long option form --containers is accepted like -c.
    const auto r = run_cli({"-i", "m.asn", "-m", "aper", "xmlc", "--containers", "nope.xml"}, dir.path());
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(count_lines_with(r.out, kFatalTag + "Failed to open container file nope.xml: No such file or directory"),
              1)
        << r.out;
    // Read with the command line, before any export directory.
    EXPECT_FALSE(fs::exists(dir / "exports"));
}

}  // namespace
