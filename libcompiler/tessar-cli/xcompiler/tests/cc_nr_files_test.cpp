// The `ccnr` back end's files: their layout (golden files and the blocks of
// every kind), their compilation with g++ -std=c++20 against liborvane's
// headers, and messages that go through the generated tables with liborvane
// and give the same octets as the `cc` back end's tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "pipeline.h"
#include "test_env.h"
#include "tessar-log/log.h"
#include "tessar/error.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/cc_nr.h"
#include "xcompiler/cc_nr_style.h"
#include "xcompiler/render.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using tessar::context::EncodeMethod;
using tessar::context::ExportContext;
using tessar_cli::cc::Mode;
using tessar_cli::cc::run_program;
using tessar_cli::cc_nr::CcNrStyle;
using tessar_cli::cc_nr::Wordformat;
namespace cc_nr = tessar_cli::cc_nr;

using pipeline::slurp;

// Every kind the C++ header declares; the golden files are made from it.
constexpr const char* kFixture = R"(Fixture DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Flag ::= BOOLEAN
Nothing ::= NULL
Ratio ::= REAL
Level ::= INTEGER { low(0), high(200) } (0..200)
Offset ::= INTEGER (-1000..1000)
Colour ::= ENUMERATED { red(5), green(7), ..., blue }
Mode ::= ENUMERATED { on, off }
Switch ::= ENUMERATED { on, standby }
Mask ::= BIT STRING (SIZE (12))
Signature ::= BIT STRING (SIZE (16..64))
Key ::= OCTET STRING (SIZE (4))
Blob ::= OCTET STRING (SIZE (1..20))
Label ::= IA5String (SIZE (1..8))
Levels ::= SEQUENCE (SIZE (1..4)) OF Level
Pick ::= CHOICE { level Level, label Label, ..., mode Mode }
Record ::= SEQUENCE {
    flag Flag,
    colour Colour OPTIONAL,
    offset Offset OPTIONAL,
    levels Levels,
    pick Pick,
    mask Mask OPTIONAL,
    signature Signature OPTIONAL,
    key Key OPTIONAL,
    blob Blob OPTIONAL,
    inner SEQUENCE { x INTEGER (0..3), nothing Nothing OPTIONAL },
    ...,
    state Switch OPTIONAL
}
Copy ::= Record
END
)";
// Renames applied through Wordformat, one per line. The fill code relies on them: signature
// becomes the sig member and levels gives FixtureLvlsStru and the lvls member.
constexpr const char* kFixtureTable = "signature Sig\nlevels Lvls\n";

// Decodes the message given in hex on the command line with the generated
// tables through liborvane's engine, encodes the value again and prints
// the octets in hex. Built with FILL_HEADER, it fills a value with fill()
// instead, prints its encoding, then decodes that and prints it again.
constexpr const char* kDriver = R"(#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "asn_codec_api.h"
#include IDX_HEADER
#ifdef FILL_HEADER
#include FILL_HEADER
#endif

static uint16_t first_message(uint8_t, uint8_t) { return 0; }

static bool encode(AsnCtx *ctx, uint8_t protocol, const void *value, uint32_t size, std::vector<uint8_t> &out)
{
    out.assign(1 << 16, 0);
    AsnBitStream s{(uint32_t)out.size(), out.data(), 0};
    uint32_t rc = CodecPerEncode(ctx, protocol, 0, value, size, &s);
    if (rc != 0) {
        printf("encode failed: %u\n", rc);
        return false;
    }
    out.resize(s.size);
    for (uint8_t b : out) printf("%02X", b);
    printf("\n");
    return true;
}

static bool round_trip(AsnCtx *ctx, uint8_t protocol, std::vector<uint8_t> in)
{
    AsnBitStream s{(uint32_t)in.size(), in.data(), 0};
    uint16_t index = 0;
    void *value = nullptr;
    uint32_t size = 0;
    uint32_t rc = CodecPerDecode(ctx, protocol, &index, &value, &size, &s);
    if (rc != 0) {
        printf("decode failed: %u\n", rc);
        return false;
    }
    std::vector<uint8_t> out;
    bool ok = encode(ctx, protocol, value, size, out);
    CodecPerFreeDecode(ctx, protocol, value);
    return ok;
}

int main(int argc, char **argv)
{
    if (argc < 7) return 2;
    AsnSystemHooks hooks{};
    hooks.malloc = malloc;
    hooks.free = free;
    AsnSystemImplement(&hooks);
    CodecMsgEntry msg{};
    msg.desc = GET_DESC(atoi(argv[1]));
    msg.procCode = (uint8_t)atoi(argv[4]);
    msg.msgType = (uint8_t)atoi(argv[5]);
    msg.criticality = (uint8_t)atoi(argv[6]);
    CodecProtocol protocol{};
    protocol.protocolId = (uint8_t)atoi(argv[3]);
    protocol.aligned = (uint8_t)atoi(argv[2]);
    protocol.msgCount = 1;
    protocol.msgs = &msg;
    protocol.msgIndexOf = first_message;
    CodecCreateParam param{};
    param.protocolCount = 1;
    param.protocols = &protocol;
    AsnCtx *ctx = CodecCreate(&param);
    bool ok = false;
#ifdef FILL_HEADER
    std::vector<uint8_t> value(msg.desc->csize, 0);
    std::vector<uint8_t> bytes;
    if (!fill(msg.desc, value.data())) {
        printf("fill failed\n");
    } else if (encode(ctx, protocol.protocolId, value.data(), (uint32_t)value.size(), bytes)) {
        ok = round_trip(ctx, protocol.protocolId, bytes);
    }
#else
    std::string hex = argc > 7 ? argv[7] : "";
    std::vector<uint8_t> in;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) in.push_back((uint8_t)std::stoul(hex.substr(i, 2), nullptr, 16));
    ok = round_trip(ctx, protocol.protocolId, in);
#endif
    CodecDestroy(ctx);
    return ok ? 0 : 1;
}
)";

// A Record filled through the C++ header. Built with the limit of Levels
// set to 2 ahead of the generated definition, which the descriptor must
// follow as well.
constexpr const char* kFill = R"(#include "fixture.h"

static_assert(sizeof(FixtureLvlsStru) == 2 + 2, "the application's limit sizes the array");

static bool fill(const AsnDescriptor *desc, void *p)
{
    if (desc->csize != sizeof(FixtureRecordStru)) return false;
    if (CODEC_GET_FIXTURE(CODEC_IDX_FIXTURE_FIXTURE_LVLS_STRU)->limit != 2) return false;
    FixtureRecordStru *r = static_cast<FixtureRecordStru *>(p);
    r->flag = true;
    r->bitColourPresent = true;
    r->colour = FIXTURE_BLUE;
    r->bitOffsetPresent = true;
    r->offset = -5;
    r->lvls.cnt = 2;
    r->lvls.item[0] = FIXTURE_LOW + 1;
    r->lvls.item[1] = FIXTURE_HIGH;
    r->pick.choice = FIXTUREPICKSTRU_LABEL;
    r->pick.u.label.len = 3;
    memcpy(r->pick.u.label.item, "abc", 3);
    r->bitMaskPresent = true;
    r->mask = 0xA01;
    r->bitSigPresent = true;
    r->sig.bitCnt = 16;
    r->sig.item[0] = 0xAB;
    r->sig.item[1] = 0xCD;
    r->bitKeyPresent = true;
    r->key = 0xDEADBEEF;
    r->bitBlobPresent = true;
    r->blob.len = 2;
    r->blob.item[0] = 1;
    r->blob.item[1] = 2;
    r->inner.x = 2;
    r->inner.bitNothingPresent = true;
    r->bitStatePresent = true;
    r->state = FIXTURE_STANDBY;
    return true;
}
)";

// Erlang asn1 (per) encoding of that Record: { flag TRUE, colour blue,
// offset -5, levels { 1, 200 }, pick label : "abc", mask '101000000001'B,
// signature 'ABCD'H, key 'DEADBEEF'H, blob '0102'H, inner { x 2, nothing
// NULL }, state standby }.
constexpr const char* kFixtureRecordPer = "FF8003E3407214616263A01000ABCDDEADBEEF080102C0200180";

// Only file names at the top level are collected. A set makes comparisons independent of directory
// order.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());
    return files;
}

struct CcNrFiles : testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("tessar-ccnr-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    // Holds the model of the most recent build; each build replaces it.
    pipeline::Model model;
    // Set by build to the CcNrStyle it hands to pipeline::build, so generate and the tests can
    // give the exporter the same naming.
    const CcNrStyle* style = nullptr;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure() && !std::getenv("TESSAR_KEEP")) fs::remove_all(dir);
    }

    // The compile model of `text` named by CcNrStyle for the export name `ns`.
    void build(const std::string& text, EncodeMethod method, const std::string& ns = "fixture",
               const char* shrink = kFixtureTable) {
        Wordformat table;
        table.add_lines(shrink);
        auto s = std::make_unique<CcNrStyle>(ns, std::move(table));
        // The raw pointer has to be taken before std::move(s) empties the unique_ptr.
        style = s.get();
        // Every call rebuilds from the text, so a test can switch encoding methods, as
        // FilesCompileInEveryForm does.
        model = pipeline::build(text, method, std::move(s));
        ASSERT_EQ(model.error, "");
    }

    // build, then the files of `mode` into `out`.
    void generate(const std::string& text, EncodeMethod method, Mode mode, const fs::path& out,
                  const std::string& ns = "fixture") {
        build(text, method, ns);
        // A failed ASSERT in build returns only from build. This check keeps generate from
        // exporting a model that failed to build.
        if (HasFatalFailure()) return;
        fs::create_directories(out);
        // The settings are the mode and no try-compile directory, so no compiler runs during
        // export.
        auto r = cc_nr::export_model(*model.meta, *style, ExportContext(ns, out, method), {mode, std::nullopt});
        ASSERT_TRUE(r.ok()) << r.error();
    }

    // g++ -std=c++20 with every warning an error, against the files in
    // `inc` and liborvane's headers.
    static std::vector<std::string> gxx(const fs::path& inc) {
        return {TESSAR_CXX_COMPILER, "-std=c++20", "-Wall", "-Wextra", "-Werror",
                "-I" + inc.string(), std::string("-I") + ORVANE_INCLUDE_DIR};
    }
    static void link_orvane(std::vector<std::string>& argv) {
        argv.push_back(TESSAR_ORVANE_LIB);
        argv.push_back("-Wl,-rpath," + fs::path(TESSAR_ORVANE_LIB).parent_path().string());
        // An empty sanitizer value adds no argument.
        for (std::string flag : {TESSAR_SANITIZE_LINK}) {
            if (!flag.empty()) argv.push_back(flag);
        }
    }
    bool compiles(const fs::path& inc, const fs::path& source, std::vector<std::string> extra = {}) {
        auto argv = gxx(inc);
        argv.insert(argv.end(), extra.begin(), extra.end());
        // Each compile writes the same dir/out.o, replacing the last one; only the exit status
        // counts.
        for (std::string a : {std::string("-c"), source.string(), std::string("-o"), (dir / "out.o").string()}) {
            argv.push_back(a);
        }
        return run_program(argv) == 0;
    }

    // The driver built with the generated files of `inc` (index header
    // `idx`, descriptor macro `get`) and the extra sources or objects.
    bool build_driver(const fs::path& inc, const std::string& idx, const std::string& get,
                      std::vector<std::string> extra, const fs::path& exe) {
        // driver.cpp is rewritten on each call. IDX_HEADER and GET_DESC choose the index header
        // and the descriptor macro, and FILL_HEADER, when wanted, arrives through `extra`.
        std::ofstream(dir / "driver.cpp") << kDriver;
        auto argv = gxx(inc);
        argv.push_back("-DIDX_HEADER=\"" + idx + "\"");
        argv.push_back("-DGET_DESC=" + get);
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back((dir / "driver.cpp").string());
        argv.push_back("-o");
        argv.push_back(exe.string());
        link_orvane(argv);
        return run_program(argv) == 0;
    }

    // The lines a program prints.
    std::vector<std::string> output_of(std::vector<std::string> argv) {
        const fs::path out = dir / "output.txt";
        // sh -c with "$0" "$@" runs argv exactly as given, without re-splitting, and sends stdout
        // to output.txt. A non-zero exit records a failure that shows the output, but the lines
        // are still returned.
        std::vector<std::string> sh{"/bin/sh", "-c", "\"$0\" \"$@\" > " + out.string()};
        sh.insert(sh.end(), argv.begin(), argv.end());
        EXPECT_EQ(run_program(sh), 0) << slurp(out);
        std::vector<std::string> lines;
        std::istringstream in(slurp(out));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// The date lines of the comment blocks change every day.
std::string without_dates(const std::string& text) {
    static const std::regex years(R"(\(c\) \d{4}-\d{4}\.)");
    static const std::regex date(R"(Create: \d{4}-\d{2}-\d{2})");
    return std::regex_replace(std::regex_replace(text, years, "(c) YYYY-YYYY."), date, "Create: YYYY-MM-DD");
}

TEST_F(CcNrFiles, GoldenFiles) {
    generate(kFixture, EncodeMethod::Aper, Mode::Full, dir);
    // The golden files live in the source tree. With TESSAR_UPDATE_GOLDEN set, each one is written
    // before the comparison, which then passes.
    const fs::path golden = fs::path(TESSAR_SOURCE_DIR) / "libcompiler/tessar-cli/xcompiler/tests/golden/ccnr";
    for (const char* name : {"fixture.h", "fixture_idx.h", "fixture_codec.cpp"}) {
        SCOPED_TRACE(name);
        const std::string got = without_dates(slurp(dir / name));
        const fs::path file = golden / (std::string(name) + ".golden");
        if (std::getenv("TESSAR_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << got;
        EXPECT_EQ(got, slurp(file)) << "regenerate with TESSAR_UPDATE_GOLDEN=1 after checking the difference";
    }
}

TEST_F(CcNrFiles, HeaderBlocksByKind) {
    struct Row {
        const char* types;
        std::vector<const char*> blocks;
        std::vector<const char*> absent;
    };
    // Each row is a module with one type. Every block must appear in fixture.h and every absent
    // string must not. The rows show: BOOLEAN as bool; integer widths chosen from the range
    // (0..70000 as uint32_t, -5..5 as int8_t); an 8-bit fixed BIT STRING as a plain uint8_t alias
    // against a struct for 40 bits; nine optionals spilling into a second byte with seven spare
    // bits while eight fill one exactly; and the member new renamed new_.
    const Row rows[] = {
        {"Flag ::= BOOLEAN", {"typedef bool FLAG;"}, {"typedef uint8_t FLAG;"}},
        // Enumerators count from 0; the ASN.1 numbers go to the tables only.
        {"E ::= ENUMERATED { a(5), b(7) }",
         {"enum FixtureEEnum : uint8_t {\n    FIXTURE_A = 0, /* a */\n    FIXTURE_B = 1 /* b */\n\n} ;"},
         {}},
        {"E ::= ENUMERATED { a, ..., b }",
         {"    FIXTURE_A = 0, /* a */\n    FIXTURE_B = 1, /* b */\n    FIXTURE_EENUM_EXTENSION /* Enumeration is "
          "extensible */\n} ;"},
         {}},
        {"I ::= INTEGER { zero(0), top(70000) } (0..70000)",
         {"/* 取值范围 INTEGER */\nusing FIXTURE_I_UINT32 = uint32_t;\n#define FIXTURE_ZERO 0 /* zero */\n"
          "#define FIXTURE_TOP 70000 /* top */"},
         {}},
        {"S ::= INTEGER (-5..5)", {"using FIXTURE_S_UINT8 = int8_t;"}, {}},
        {"B ::= BIT STRING (SIZE (40))", {"struct FixtureBStru {\n    uint8_t item[FIXTURE_MAX_LEN_OF_B];\n};"}, {}},
        {"B ::= BIT STRING (SIZE (8))", {"/* 取值范围 BIT STRING */\nusing FixtureBStru = uint8_t;"}, {}},
        {"O ::= OCTET STRING (SIZE (16))", {"struct FIXTURE_O_UINT64 {\n    uint8_t item[FIXTURE_MAX_LEN_OF_O];\n};"},
         {}},
        {"O ::= OCTET STRING", {"struct FixtureOStru {\n    uint16_t len;\n    uint8_t item[FIXTURE_MAX_LEN_OF_O];"},
         {}},
        {"C ::= IA5String (SIZE (1..4))",
         {"/* 取值范围 CharecterString */\nstruct FixtureCStru {\n    uint16_t len;\n    uint8_t "
          "item[FIXTURE_MAX_LEN_OF_C];\n};",
          "#define FIXTURE_MAX_LEN_OF_C 4\n"},
         {}},
        {"L ::= SEQUENCE (SIZE (1..3)) OF BOOLEAN",
         {"/* 取值范围 SEQUENCE OF */\nstruct FixtureLStru {\n    uint16_t cnt;\n    "},
         {}},
        {"P ::= CHOICE { a BOOLEAN, b-c NULL }",
         {"/* 取值范围 CHOICE */\nstruct FixturePStru {\n    uint8_t choice;\n#define FIXTUREPSTRU_A 1\n"
          "#define FIXTUREPSTRU_B_C 2\n    union {\n"},
         {}},
        // Nine presence bits, eight, none.
        {"Q ::= SEQUENCE { a BOOLEAN OPTIONAL, b BOOLEAN OPTIONAL, c BOOLEAN OPTIONAL, d BOOLEAN OPTIONAL, "
         "e BOOLEAN OPTIONAL, f BOOLEAN OPTIONAL, g BOOLEAN OPTIONAL, h BOOLEAN OPTIONAL, i BOOLEAN OPTIONAL }",
         {"    bool bitIPresent : 1;\n    bool : 7; /* spare bits */\n\n    Q_A a;"},
         {}},
        {"Q ::= SEQUENCE { a BOOLEAN OPTIONAL, b BOOLEAN OPTIONAL, c BOOLEAN OPTIONAL, d BOOLEAN OPTIONAL, "
         "e BOOLEAN OPTIONAL, f BOOLEAN OPTIONAL, g BOOLEAN OPTIONAL, h BOOLEAN OPTIONAL }",
         {"    bool bitHPresent : 1;\n\n    Q_A a;"},
         {"spare bits"}},
        {"Q ::= SEQUENCE { a BOOLEAN, new BOOLEAN }", {"struct FixtureQStru{\n    Q_A a;\n    Q_NEW new_;\n};"},
         {"Present"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.types);
        // Each row starts from an empty directory; generate creates it again.
        fs::remove_all(dir);
        generate(std::string("Fixture DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n") + row.types + "\nEND\n",
                 EncodeMethod::Aper, Mode::Full, dir);
        const std::string h = slurp(dir / "fixture.h");
        for (const char* block : row.blocks) EXPECT_NE(h.find(block), std::string::npos) << block << "\n" << h;
        for (const char* text : row.absent) EXPECT_EQ(h.find(text), std::string::npos) << text << "\n" << h;
    }
}

// Descriptors the model does not give from ASN.1 text: a structure of a
// PDU, which the header cannot declare, and string forms of sizes the model
// makes scalars.
TEST_F(CcNrFiles, HandMadeDescriptors) {
    using tessar::meta::CodecDesc;
    using tessar::meta::CodecDescInfo;
    // Builds a descriptor by hand, with def_info equal to info. The display T_ becomes the struct
    // name and the limit name L sizes the array.
    auto make = [](CodecDescInfo info, std::optional<tessar::meta::i128> lb, std::optional<tessar::meta::i128> ub) {
        CodecDesc d;
        d.name = "T";
        d.info = info;
        d.def_info = info;
        d.display = "T_";
        d.limit_name = "L";
        d.lb = lb;
        d.ub = ub;
        return d;
    };
    struct Row {
        CodecDesc desc;
        const char* block;
    };
    const Row rows[] = {
        {make(CodecDescInfo::Vpdustru{}, {}, {}), "/* ASN 文本: T */\n???? << {\"Vpdustru\":[]}"},
        // A size of 0 does not count as a fixed size.
        {make(CodecDescInfo::Vbitstr{0, 0}, 0, 0), "struct T_ {\n    uint16_t bitCnt;\n    uint8_t item[L];\n};"},
        {make(CodecDescInfo::Vbitstr{0, 0}, 8, 8), "struct T_ {\n    uint8_t item[L];\n};"},
        {make(CodecDescInfo::Voctstr{0, 0}, 0, 0), "struct T_ {\n    uint16_t len;\n    uint8_t item[L];\n};"},
        {make(CodecDescInfo::Vbitstr{3, 0}, 20, 20), "/* 取值范围 BIT STRING */\n???? << {\"Vbitstr\":[3,0]}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        // A render context of this one descriptor. fname supplies the header name that
        // ccnr-inf.j2, the interface header template, needs.
        tessar::json::Value context = pipeline::render_context({row.desc}, {}, EncodeMethod::Aper, "fixture");
        context.as_object().set("fname", "fixture.h");
        auto text = tessar_cli::cc::render(context, "ccnr-inf.j2");
        ASSERT_TRUE(text.ok());
        EXPECT_NE(text.value().find(row.block), std::string::npos) << text.value();
    }
}

// The round trip and the cc back end's octets for the same message.
TEST_F(CcNrFiles, FixtureRecordRoundTripsLikeTheCcTables) {
    generate(kFixture, EncodeMethod::Aper, Mode::Full, dir / "nr");
    // The same id must select Record in both table sets, so the same driver arguments test both.
    const std::uint16_t id = model.meta->find_desc("Record")->id;
    std::ofstream(dir / "nr" / "fill.h") << kFill;
    const fs::path nr = dir / "nr-driver";
    // FIXTURE_MAX_LEN_OF_LVLS=2 on the command line overrides the generated limit, which is
    // guarded by #ifndef. kFill's static_assert and its limit check confirm that both the struct
    // and the descriptor follow it.
    ASSERT_TRUE(build_driver(dir / "nr", "fixture_idx.h", "CODEC_GET_FIXTURE",
                             {"-DFILL_HEADER=\"fill.h\"", "-DFIXTURE_MAX_LEN_OF_LVLS=2",
                              (dir / "nr" / "fixture_codec.cpp").string()},
                             nr));
    // With FILL_HEADER the driver prints two lines: the encoding of the filled value, and the
    // re-encoding after decoding it. Both must equal the expected octets.
    const std::vector<std::string> want{kFixtureRecordPer, kFixtureRecordPer};
    // The arguments after the id are: aligned 1, protocol 20, then procedure code, message type
    // and criticality all 0. A protocol of 20 is not below 10, so no envelope is added.
    EXPECT_EQ(output_of({nr.string(), std::to_string(id), "1", "20", "0", "0", "0"}), want);

    // The cc back end's tables of the same module.
    auto cc_model = pipeline::build(kFixture, EncodeMethod::Aper);
    ASSERT_EQ(cc_model.error, "");
    ASSERT_EQ(cc_model.meta->find_desc("Record")->id, id);
    tessar_cli::cc::ExportSettings full;
    full.mode = Mode::Full;
    fs::create_directories(dir / "cc");
    ASSERT_TRUE(tessar_cli::cc::export_model(*cc_model.meta, ExportContext("fixture", dir / "cc", EncodeMethod::Aper),
                                             full)
                    .ok());
    // The cc tables are C, compiled separately into an object that is then linked into the C++
    // driver.
    ASSERT_EQ(run_program({TESSAR_C_COMPILER, "-std=c11", "-Wall", "-Wextra", "-Werror", "-I" + (dir / "cc").string(),
                           std::string("-I") + ORVANE_INCLUDE_DIR, "-c", (dir / "cc" / "codec_tables.c").string(),
                           "-o", (dir / "cc.o").string()}),
              0);
    const fs::path cc = dir / "cc-driver";
    ASSERT_TRUE(build_driver(dir / "cc", "codec_index.h", "CODEC_GET_FIXTURE", {(dir / "cc.o").string()}, cc));
    // Without FILL_HEADER the cc driver decodes the given octets and must print them back
    // unchanged.
    EXPECT_EQ(output_of({cc.string(), std::to_string(id), "1", "20", "0", "0", "0", kFixtureRecordPer}),
              std::vector<std::string>{kFixtureRecordPer});
}

// Tables alone, and every file in unaligned PER and in BER.
TEST_F(CcNrFiles, FilesCompileInEveryForm) {
    // NoInf writes only the tables file, with no interface or index header.
    generate(kFixture, EncodeMethod::Aper, Mode::NoInf, dir / "noinf");
    EXPECT_EQ(files_in(dir / "noinf"), std::set<std::string>{"fixture_codec.cpp"});
    const std::string tables = slurp(dir / "noinf" / "fixture_codec.cpp");
    // No interface header: placeholder offsets and sizes.
    EXPECT_EQ(tables.find("#include \"fixture.h\""), std::string::npos);
    EXPECT_EQ(tables.find("offsetof"), std::string::npos);
    EXPECT_EQ(tables.find("sizeof("), std::string::npos);
    EXPECT_NE(tables.find("ASN_DDL_NAME(\"flag\")"), std::string::npos);
    EXPECT_NE(tables.find(", 32, ASN_DDL_NAME(\"flag\") }"), std::string::npos) << tables;
    // Limits are defined under #ifndef, so a -D on the compiler command line wins over the
    // generated value.
    EXPECT_NE(tables.find("#ifndef FIXTURE_MAX_LEN_OF_BLOB\n#define FIXTURE_MAX_LEN_OF_BLOB 20\n#endif"),
              std::string::npos);
    EXPECT_TRUE(compiles(dir / "noinf", dir / "noinf" / "fixture_codec.cpp"));
    EXPECT_TRUE(compiles(dir / "noinf", dir / "noinf" / "fixture_codec.cpp", {"-DASN_DDL_DEBUG"}));

    // Unaligned PER and BER each produce all three files.
    for (EncodeMethod method : {EncodeMethod::Uper, EncodeMethod::Ber}) {
        const fs::path out = dir / (method == EncodeMethod::Ber ? "ber" : "uper");
        generate(kFixture, method, Mode::Full, out);
        EXPECT_EQ(files_in(out), (std::set<std::string>{"fixture.h", "fixture_idx.h", "fixture_codec.cpp"}));
        // user.cpp uses the index count and the Record struct size together, checking that both
        // headers compile in one unit.
        std::ofstream(out / "user.cpp") << "#include \"fixture.h\"\n#include \"fixture_idx.h\"\n"
                                           "unsigned n = CODEC_NUM_FIXTURE + sizeof(FixtureRecordStru);\n";
        EXPECT_TRUE(compiles(out, out / "user.cpp")) << out;
        EXPECT_TRUE(compiles(out, out / "fixture_codec.cpp", {"-DASN_DDL_DEBUG"})) << out;
    }
    // A module with TLV members and their tag table.
    const fs::path tlv = dir / "tlv";
    // A TLV module with two tagged members. Its tables must hold a tag-member array of two
    // entries.
    generate("Tlv DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
             "Msg ::= <TLV> SEQUENCE { a [1] INTEGER (0..255), b [2] OCTET STRING (SIZE (1..4)) OPTIONAL }\n"
             "END\n",
             EncodeMethod::Aper, Mode::Full, tlv, "tlv");
    EXPECT_NE(slurp(tlv / "tlv_codec.cpp").find("AsnTagMemberDesc g_tlvTagMembers[2] = {"), std::string::npos);
    EXPECT_TRUE(compiles(tlv, tlv / "tlv_codec.cpp", {"-DASN_DDL_DEBUG"}));

    // BER tables number CHOICE alternatives by the header's macros.
    EXPECT_NE(slurp(dir / "ber" / "fixture_codec.cpp").find("FIXTUREPICKSTRU_LABEL-1"), std::string::npos);
}

TEST_F(CcNrFiles, RenderFailuresKeepTheFilesBeforeThem) {
    build(kFixture, EncodeMethod::Aper);
    const ExportContext ctx("fixture", dir, EncodeMethod::Aper);
    const cc_nr::ExportSettings full{Mode::Full, std::nullopt};
    // make_context gives the JSON the templates render. Each copy is then broken in one place to
    // make a single template fail.
    auto context = cc_nr::make_context(*model.meta, *style, ctx, full);
    ASSERT_TRUE(context.ok());

    // The header fails: nothing is written.
    auto broken = context.value();
    // A single empty descriptor object in ordered_descriptors makes the header template fail. The
    // header is rendered first, so nothing at all is written.
    broken.as_object().set("ordered_descriptors", tessar::json::Array{tessar::json::Object{}});
    testing::internal::CaptureStdout();
    auto r = cc_nr::export_files(broken, ctx, full);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), tessar::Error::Kind::RenderFailed);
    EXPECT_TRUE(fs::is_empty(dir));

    // The index fails: only the header is written, and no try-compile runs.
    broken = context.value();
    // Removing macro_display from the first descriptor leaves the header renderable but breaks the
    // index. Only fixture.h is written, and the try-compile step, which comes after all files,
    // never starts.
    broken.as_object().find("descriptors")->as_array()[0].as_object().erase("macro_display");
    auto with_try = full;
    with_try.try_compile_dir = (dir / "nothing").string();
    testing::internal::CaptureStdout();
    r = cc_nr::export_files(broken, ctx, with_try);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(files_in(dir), std::set<std::string>{"fixture.h"});
    EXPECT_EQ(out.find("Start compiling"), std::string::npos);
}

TEST_F(CcNrFiles, TryCompileAfterAllFiles) {
    build(kFixture, EncodeMethod::Aper);
    tessar_log::set_level(tessar_log::Level::Info);
    // setenv with overwrite 1 makes try-compile use the compiler the test was configured with.
    setenv("CXX", TESSAR_CXX_COMPILER, 1);
    // The try-compile directory is liborvane's include directory, so the generated tables find the
    // engine's headers.
    const cc_nr::ExportSettings s{Mode::Full, std::string(ORVANE_INCLUDE_DIR)};
    testing::internal::CaptureStdout();
    auto r = cc_nr::export_model(*model.meta, *style, ExportContext("fixture", dir, EncodeMethod::Aper), s);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Start compiling CPP source files..."), std::string::npos);
    ASSERT_TRUE(r.ok());
    // A successful try-compile leaves an archive named after the codec source.
    EXPECT_TRUE(fs::exists(dir / "libfixture_codec.cpp.a"));
    // Without liborvane's headers the tables do not compile: exit status 1.
    fs::create_directories(dir / "nothing");
    // An empty include directory lacks liborvane's headers. EXPECT_EXIT runs the export in a child
    // process, which must exit with status 1 and print "try-compile failed".
    const cc_nr::ExportSettings bad{Mode::NoInf, (dir / "nothing").string()};
    EXPECT_EXIT((void)cc_nr::export_model(*model.meta, *style, ExportContext("fixture", dir / "nothing",
                                                                             EncodeMethod::Aper),
                                          bad),
                testing::ExitedWithCode(1), "try-compile failed");
}

// Real modules: the files of each compile once as C++20, and one message
// of each goes through the tables with liborvane to the same octets as
// through the cc back end's tables.
struct CorpusMessage {
    const char* module;
    EncodeMethod method;
    const char* type;
    // The engine's protocol record: aligned PER below protocol 10 wraps the
    // message in the elementary-procedure envelope.
    std::vector<std::string> protocol;  // aligned, protocol id, procedure code, message type, criticality
    const char* hex;                    // Erlang asn1's encoding of the message
};

// S1AP is aligned with protocol 1, below 10, so it carries the envelope with procedure code 12 and
// criticality 1. RRC and LPP are unaligned with protocol 20 and no envelope.
const CorpusMessage kCorpusMessages[] = {
    // tests/interop/messages/s1ap-initial-ue-message.term, as S1AP-PDU.
    {"s1ap_14_4_0", EncodeMethod::Aper, "InitialUEMessage", {"1", "1", "12", "0", "1"},
     "000C405B000005000800020001001A00333207417108091010103254867905F070C0401900050201D011D15200F11000015C0A003103"
     "E5E0349011035758A65D0100E0C1004300060000F1100001006440080000F110E00A30100086400130"},
    // tests/interop/messages/rrc-rrc-connection-setup.term.
    {"rrc_8_6_0", EncodeMethod::Uper, "DL-CCCH-Message", {"0", "20", "0", "0", "0"}, "68129808FCCE0642C990AFFE6E00"},
    // tests/interop/messages/lpp-request-location-information.term.
    {"lpp_14_3_0", EncodeMethod::Uper, "LPP-Message", {"0", "20", "0", "0", "0"}, "F00E03C0881238166A8A44878A80"},
};

// Lets gtest print a row as its module and type instead of raw bytes.
void PrintTo(const CorpusMessage& m, std::ostream* os) { *os << m.module << " " << m.type; }

// The file fixture with a CorpusMessage parameter, so every helper above is available to the
// parameterized test.
struct CcNrCorpus : CcNrFiles, testing::WithParamInterface<CorpusMessage> {};

TEST_P(CcNrCorpus, MessageRoundTripsLikeTheCcTables) {
    const CorpusMessage& row = GetParam();
    TESSAR_NEED_CORPUS_FILE(std::string(row.module) + ".asn");
    const fs::path path = tessar_test::corpus_file(std::string(row.module) + ".asn");
    const std::string text = slurp(path);
    const std::string ns = row.module;
    std::string upper_ns = ns;
    // The descriptor macro is named from the upper-case module name; for example s1ap_14_4_0 gives
    // CODEC_GET_S1AP_14_4_0.
    for (char& c : upper_ns) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // One parse, a model named by each style.
    auto nr_style = std::make_unique<CcNrStyle>(ns, Wordformat{});
    // The reference is taken before nr_style is moved into the vector, and is used when exporting
    // the first model.
    const CcNrStyle& names = *nr_style;
    std::vector<std::unique_ptr<tessar::meta::NamingStyle>> styles;
    styles.push_back(std::move(nr_style));
    // The null style yields the second model, the one exported through the cc back end. Both
    // models come from a single parse.
    styles.push_back(nullptr);
    auto models = pipeline::build_each(text, row.method, std::move(styles));
    ASSERT_EQ(models[0].error, "");
    ASSERT_EQ(models[1].error, "");
    const std::string id = std::to_string(models[0].meta->find_desc(row.type)->id);
    // Both drivers receive the same id, so the message type must have the same id in both models.
    ASSERT_EQ(std::to_string(models[1].meta->find_desc(row.type)->id), id);

    fs::create_directories(dir / "nr");
    ASSERT_TRUE(cc_nr::export_model(*models[0].meta, names, ExportContext(ns, dir / "nr", row.method),
                                    {Mode::Full, std::nullopt})
                    .ok());
    const fs::path nr = dir / "nr-driver";
    ASSERT_TRUE(build_driver(dir / "nr", ns + "_idx.h", "CODEC_GET_" + upper_ns,
                             {(dir / "nr" / (ns + "_codec.cpp")).string()}, nr));

    tessar_cli::cc::ExportSettings full;
    full.mode = Mode::Full;
    fs::create_directories(dir / "cc");
    ASSERT_TRUE(tessar_cli::cc::export_model(*models[1].meta, ExportContext(ns, dir / "cc", row.method), full).ok());
    const fs::path object = dir / "cc.o";
    // The cc tables are compiled as C11 into an object that the cc driver links.
    ASSERT_EQ(run_program({TESSAR_C_COMPILER, "-std=c11", "-I" + (dir / "cc").string(),
                           std::string("-I") + ORVANE_INCLUDE_DIR, "-c", (dir / "cc" / "codec_tables.c").string(), "-o",
                           object.string()}),
              0);
    const fs::path cc = dir / "cc-driver";
    ASSERT_TRUE(build_driver(dir / "cc", "codec_index.h", "CODEC_GET_" + upper_ns, {object.string()}, cc));

    // Each driver decodes the message and re-encodes it, and must print exactly the input octets.
    for (const fs::path& exe : {nr, cc}) {
        SCOPED_TRACE(exe.filename().string());
        std::vector<std::string> argv{exe.string(), id};
        argv.insert(argv.end(), row.protocol.begin(), row.protocol.end());
        argv.push_back(row.hex);
        EXPECT_EQ(output_of(argv), std::vector<std::string>{row.hex});
    }
}

// Each instance is named after its module, for example
// Modules/CcNrCorpus.MessageRoundTripsLikeTheCcTables/s1ap_14_4_0.
INSTANTIATE_TEST_SUITE_P(Modules, CcNrCorpus, testing::ValuesIn(kCorpusMessages),
                         [](const auto& info) { return std::string(info.param.module); });

}  // namespace
