// The built-in C templates end to end from a template context: the files
// the `cc` back end writes, the lines they must hold, and their compilation
// as C11 and C++ against liborvane's headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "pipeline.h"
#include "tessar-log/log.h"
#include "tessar/renderer.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc;
using tessar::context::EncodeMethod;
using tessar::context::ExportContext;

using pipeline::slurp;

// Each test gets its own directory, named after the process id and the test name. It is cleared
// first, so leftovers from an earlier run cannot satisfy the existence checks.
struct CcFiles : testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("tessar-cc-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A failed test keeps its directory for inspection, and so does every test when
        // TESSAR_KEEP is set.
        if (!HasFailure() && !std::getenv("TESSAR_KEEP")) fs::remove_all(dir);
    }

    // Renders the fixture into `dir`.
    void generate(ExportSettings s, EncodeMethod method = EncodeMethod::Aper, const std::string& ns = "fixture",
                  bool raw_text = false) {
        // The BER flag picks the fixture's BER descriptors. raw_text is passed through to
        // fixture::values to select the value texts.
        const auto descs = fixture::descriptors(method == EncodeMethod::Ber);
        const auto vals = fixture::values(descs, raw_text);
        ExportContext ctx(ns, dir, method);
        // ASSERT_TRUE inside a void helper returns only from this helper, so a caller keeps
        // running after a failed export and then fails on its missing files.
        auto r = export_files(fixture::context(descs, vals, method, ns), ctx, s);
        ASSERT_TRUE(r.ok()) << r.error();
    }

    std::string file(const char* name) { return slurp(dir / name); }

    // gcc (or g++ for C++) with every warning an error, against the
    // generated files and liborvane's headers.
    bool compiles(const fs::path& source, bool cxx = false, std::vector<std::string> extra = {}) {
        // Builds the compiler command: C11 or C++17 with all warnings as errors, then the caller's
        // extra flags, then include paths, source and output.
        std::vector<std::string> argv{cxx ? TESSAR_CXX_COMPILER : TESSAR_C_COMPILER,
                                      cxx ? "-std=c++17" : "-std=c11",
                                      "-Wall",
                                      "-Wextra",
                                      "-Werror"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The object file name gets ".cxx.o" for C++, so a C build and a C++ build of the same
        // source do not overwrite each other.
        const std::vector<std::string> rest{"-I" + dir.string(), std::string("-I") + ORVANE_INCLUDE_DIR, "-c",
                                            source.string(), "-o",
                                            (dir / (source.filename().string() + (cxx ? ".cxx.o" : ".o"))).string()};
        argv.insert(argv.end(), rest.begin(), rest.end());
        // A build counts as successful only when the compiler exits with status 0.
        return run_program(argv) == 0;
    }

    fs::path write(const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }

    // Full mode with values and value tests is what makes export_files write all six files checked
    // below.
    static ExportSettings full() {
        ExportSettings s;
        s.mode = Mode::Full;
        s.gen_value = true;
        s.gen_value_test = true;
        return s;
    }
};

void expect_lines(const std::string& text, std::initializer_list<const char*> lines) {
    // Each fragment must appear verbatim somewhere in the text. On a miss, the whole text is
    // printed next to the missing fragment.
    for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\n" << text;
}

TEST_F(CcFiles, FullModeFilesCompileAsC11AndCxx) {
    generate(full());
    for (const char* f : {"codec_interfaces.h", "codec_index.h", "codec_values.c", "codec_values.h",
                          "codec_testcases.h", "codec_tables.c"}) {
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    }
    // The tables must compile both with and without ASN_DDL_DEBUG, because the debug strings sit
    // inside #ifdef blocks in each row.
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir / "codec_tables.c", false, {"-DASN_DDL_DEBUG"}));
    EXPECT_TRUE(compiles(dir / "codec_values.c"));
    // A user file that expands CODEC_TESTSUITE_TEMPLATE as an array initializer checks that the
    // macro is valid C.
    const auto user = write("user.c", "#include \"codec_testcases.h\"\nCodecTestCase suite[] = CODEC_TESTSUITE_TEMPLATE;\n");
    EXPECT_TRUE(compiles(user));
    // A C++ user file includes both headers and takes the address of a generated value, which
    // checks the extern "C" wrapping and the declarations.
    const auto cxx = write("user.cpp",
                           "#include \"codec_testcases.h\"\n#include \"codec_interfaces.h\"\n"
                           "const void *p = &g_fixture_rec;\nunsigned n = CODEC_NUM_FIXTURE;\n");
    EXPECT_TRUE(compiles(cxx, true));
    // The tables themselves are valid C++ too.
    EXPECT_TRUE(compiles(dir / "codec_tables.c", true, {"-x", "c++"}));
}

TEST_F(CcFiles, InterfaceHeaderLayout) {
    generate(full());
    const std::string inf = file("codec_interfaces.h");
    // Fragments include their exact newlines, so typedef names, field order, field types and
    // comment lines are all pinned down.
    expect_lines(inf, {
        "#ifndef CODEC_INTERFACES_H\n#define CODEC_INTERFACES_H\n#include \"asn_codec_types.h\"\n",
        "#ifdef __cplusplus\nextern \"C\" {\n#endif\n#pragma pack(1)\n",
        "\n/* [asn1-name] Small */\n/* [type-name] Small */\n/* [asn1-type] INTEGER */\ntypedef uint8_t Small;\n",
        "typedef int16_t Int16;\n#define INT16_LOW -100 /* low */\n#define INT16_HIGH_END 30000 /* high-end */\n",
        "typedef uint64_t Big;\n",
        "typedef int64_t Neg;\n",
        "typedef double Ratio;\n",
        "typedef enum {\n    COLOUR_RED = 0, /* red */\n    COLOUR_GREEN = 1, /* green */\n"
        "    COLOUR_LIGHT_BLUE = 2, /* light-blue */\n    COLOUR_EXTENSION /* Enumeration is extensible */\n} Colour;\n",
        "typedef uint16_t Flags;\n",
        "typedef struct {\n    uint16_t bitCnt;\n    uint8_t item[20];\n} Bits;\n",
        "typedef struct {\n    uint8_t item[8];\n} Fixed_Bits;\n",
        "typedef struct {\n    uint16_t len;\n    uint8_t item[8];\n} Octets;\n",
        "typedef uint16_t Word;\n",
        "/* [asn1-type] CharecterString */\ntypedef struct {\n    uint16_t len;\n    uint8_t item[10];\n} Name;\n",
        "typedef struct {\n    uint16_t cnt;\n    Small item[4];\n} Items;\n",
        "typedef struct {\n    uint16_t cnt;\n    Name item[255];\n} Many;\n",
        "typedef struct {\n    uint8_t choice;\n#define PICK_SMALL 1\n#define PICK_NAME 2\n#define PICK_FLAG 3\n"
        "    union {\n        Small small;\n        Name name;\n        Record_a flag;\n    } u;\n} Pick;\n",
        "typedef struct {\n    uint8_t bitBPartPresent : 1;\n    uint8_t bitDPresent : 1;\n    uint8_t bitEPresent : 1;\n"
        "    uint8_t : 5; /* spare bits */\n\n    Record_a a;\n    Octets b_part;\n",
        "/* [asn1-type] FromType ::= ToType */\ntypedef Record Alias;\n",
        "typedef struct {\n    uint8_t spare;\n} Empty;\n",
        "#pragma pack()\n#ifdef __cplusplus\n}\n#endif\n#endif /* CODEC_INTERFACES_H */",
    });
    // An INTEGER whose C name is a standard type gets no block at all.
    EXPECT_EQ(inf.find("[asn1-name] INTEGER"), std::string::npos);
    // The file banner carries a fixed description line.
    EXPECT_NE(inf.find(" * Description: codec descriptors & interfaces\n"), std::string::npos);
}

TEST_F(CcFiles, IndexValuesAndTestCases) {
    generate(full(), EncodeMethod::Aper, "fixture");
    // Index macros number descriptors from 0 in fixture order. The totals of 21 descriptors and 17
    // members must agree between the count macro and the extern array sizes.
    expect_lines(file("codec_index.h"), {
        "/* index of descriptor Small */\n#define CODEC_IDX_FIXTURE_SMALL 0\n",
        "#define CODEC_IDX_FIXTURE_FIXED_BITS 9\n",
        "/* total number of descriptors */\n#define CODEC_NUM_FIXTURE 21\n",
        "/* get any codec */\n#define CODEC_GET_FIXTURE(id) \\\n    (&g_fixtureDescriptors[id])\n",
        "extern AsnDescriptor g_fixtureDescriptors[21];\nextern AsnCmMemberDesc g_fixtureCmMembers[17];",
    });
    // The context has no tag members, so no TagMembers declaration is written.
    EXPECT_EQ(file("codec_index.h").find("TagMembers"), std::string::npos);
    expect_lines(file("codec_values.h"), {
        "#include \"codec_interfaces.h\"\n",
        "\n/* [asn1-type-name] Record */\n/* [asn1-value-name] rec */\nextern Record g_fixture_rec;\n",
        "extern Alias g_fixture_alias_v;\n",
    });
    // Values are written as designated initializers. Presence bits appear only for optional
    // members that are present, so bitDPresent is absent from g_fixture_rec.
    expect_lines(file("codec_values.c"), {
        "#include \"codec_values.h\"\n",
        "Small g_fixture_small_one = 7 /* INTEGER */;\n",
        "Big g_fixture_big_v = 18446744073709551615ULL /* INTEGER */;\n",
        "Colour g_fixture_colour_v = COLOUR_GREEN;\n",
        "Record g_fixture_rec = {\n    .bitBPartPresent = 1,\n    .bitEPresent = 1,\n    /* members of Record */\n"
        "    .a = 1 /* BOOLEAN */,\n    .b_part = {\n        .len = 2,\n        .item = \"\\x01\\x02\" /* OCTET STRING */\n    },\n",
        "    .c = { /* CHOICE: name */\n        .choice = PICK_NAME,\n        .u = {\n            .name = {\n",
        ".bitCnt = 3,\n",
        // An array the octets fill is a brace list; one with room keeps the string (b_part above).
        "    .fixed = {\n        .item = { 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07 } /* BIT STRING */\n    },\n",
        "    .flags = 5 /* BIT STRING */,\n",
        "    .items = { /* SEQUENCE OF (1..4) */\n        .cnt = 2,\n        .item = {\n            1 /* INTEGER */,\n",
        "    .ratio = 0.5 /* REAL */,\n    .nothing = 0 /* NULL */,\n    .e = COLOUR_LIGHT_BLUE,\n",
    });
    // The header defines the CodecTestCase struct, then one case for value rec whose name,
    // descriptor, data, bytes and rule are filled into the suite macro.
    expect_lines(file("codec_testcases.h"), {
        "#include \"codec_values.h\"\n#include \"codec_index.h\"\n",
        "    const char *name;\n    AsnDescriptor *desc;\n    void *userData;\n    const char *encoded;\n"
        "    size_t encodedBytes;\n    uint8_t encodingRule;\n#define TEST_ENC_DEC 1\n#define TEST_DEC_ENC 2\n"
        "    uint8_t testMethod;\n    uint8_t expectOk;\n} CodecTestCase;\n",
        ".name = \"<Type=\\\"Record\\\" Value=\\\"rec\\\">\", \\\n",
        ".desc = CODEC_GET_FIXTURE(CODEC_IDX_FIXTURE_RECORD), \\\n",
        ".userData = &g_fixture_rec, \\\n",
        ".encoded = \"\\x80\\x01\", \\\n        .encodedBytes = 2, \\\n        .encodingRule = ASN_APER, \\\n",
        "#define CODEC_TESTCASE_NUM 1",
    });
    // The encoding rules of the test cases are the method codes.
    const std::string rules = "#define ASN_UPER " + std::to_string(tessar::method_code(EncodeMethod::Uper)) +
                              "\n#define ASN_APER " + std::to_string(tessar::method_code(EncodeMethod::Aper)) +
                              "\n#define ASN_BER " + std::to_string(tessar::method_code(EncodeMethod::Ber)) + "\n";
    expect_lines(file("codec_testcases.h"), {rules.c_str()});
}

TEST_F(CcFiles, TablesLines) {
    generate(full());
    const std::string tab = file("codec_tables.c");
    // Member rows point at their element's descriptor as an offset into g_fixtureDescriptors and
    // locate the field with offsetof. Descriptor rows carry sizes, constraints, tags, type and PER
    // routines.
    expect_lines(tab, {
        "#include \"asn_codec_types.h\"\n#include \"asn_per_enc.h\"\n#include \"asn_per_dec.h\"\n#include \"codec_interfaces.h\"\n",
        "extern AsnCmMemberDesc g_fixtureCmMembers[17];\nextern AsnDescriptor g_fixtureDescriptors[21];\n",
        "{ /* Items's Small */ g_fixtureDescriptors + 0, 0, 255, offsetof(Items, item), ASN_DDL_NAME(\"item\") }",
        "{ /* Pick's Name */ g_fixtureDescriptors + 12, 0, 255, offsetof(Pick, u), ASN_DDL_NAME(\"name\") }",
        "{ /* Record's Int16 */ g_fixtureDescriptors + 1, 5, 1, offsetof(Record, d), ASN_DDL_NAME(\"d\") }",
        "    /* array[1] Int16 */\n    { 1, 512, 0, 0, 0,\n      { .vint = { 2, 1 } } /* information */,\n      sizeof(Int16),\n"
        "      { .noMember = NULL } /* members */,\n      0,\n      { -100LL, 30000LL } /* constrains */,\n"
        "      { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT },\n      ASN1_TYPE_INTEGER,\n"
        "#ifdef ASN_DDL_DEBUG\n      \"Int16\", \"low (-100), high-end (30000)\",\n#endif\n"
        "      AsnPerEncodeIntAperWordMore, AsnPerDecodeIntAperWordMore },",
        "{ 0LL, (int64_t)18446744073709551615ULL } /* constrains */",
        "{ (-9223372036854775807LL - 1), 0LL } /* constrains */",
        "{ .venum = { 4, 2 } }",
        "{ .vstr = { 2, 0 } }",
        // a fixed-size BIT STRING array has no count in front: its second byte is
        // 0 whatever number of named bits the model carries there
        "    /* array[9] Fixed-Bits */\n    { 9, 512, 8, 0, 0,\n      { .vstr = { 0, 0 } } /* information */,",
        "{ .vchar = { ASN_CSTYPE_IA5STRING, 0 } }",
        "{ .vchoice = { 2 } }",
        "{ .vstru = { 2, 0 } }",
        "/* array[19] Alias */\n    { 19, 1, 0, 12, 1,\n      { .vstru = { 2, 0 } } /* information */,\n      sizeof(Alias),\n"
        "      { .cm = g_fixtureCmMembers + 5 } /* members */,",
        "    /* array[15] Items */\n    { 15, 512, 4, 1, 0,\n",
    });
    // No TLV or BER headers and arrays for a PER specification.
    for (const char* absent : {"asn_tlv_enc.h", "asn_ber_enc.h", "TagMembers", "ExprDescriptors", "BerMembers"}) {
        // A PER specification with no tag members must not pull in TLV or BER includes or tables.
        EXPECT_EQ(tab.find(absent), std::string::npos) << absent;
    }
}

// Default mode writes only the tables. They hold plain numbers where Full mode uses offsetof and
// sizeof, so they compile without the interface header.
TEST_F(CcFiles, DefaultModeWritesOnlyTablesWithPlaceholderOffsets) {
    ExportSettings s;
    s.gen_value = s.gen_value_test = true;
    generate(s);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // codec_tables.c is the only file written, even though gen_value and gen_value_test are set.
    EXPECT_EQ(names, std::vector<std::string>{"codec_tables.c"});
    const std::string tab = file("codec_tables.c");
    EXPECT_EQ(tab.find("codec_interfaces.h"), std::string::npos);
    EXPECT_EQ(tab.find("offsetof"), std::string::npos);
    EXPECT_EQ(tab.find("sizeof"), std::string::npos);
    expect_lines(tab, {", 32, ASN_DDL_NAME(\"item\") }", "      0,\n      { .cm = g_fixtureCmMembers + 0 }"});
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir / "codec_tables.c", false, {"-DASN_DDL_DEBUG"}));
}

TEST_F(CcFiles, EnumAsUintGetsItsOwnEnumerationName) {
    auto s = full();
    s.enum_ctype = EnumCType::U16;
    generate(s);
    // With a 16-bit enum C type, the constants move to an enum named with an "_Enum_" suffix, and
    // the type itself becomes a uint16_t typedef.
    expect_lines(file("codec_interfaces.h"),
                 {"typedef enum {\n    COLOUR_RED = 0, /* red */\n    COLOUR_GREEN = 1, /* green */\n"
                  "    COLOUR_LIGHT_BLUE = 2, /* light-blue */\n    COLOUR_EXTENSION /* Enumeration is extensible */\n"
                  "} Colour_Enum_;\ntypedef uint16_t Colour;\n"});
    // The enum's information pair changes from { 4, 2 } in Full mode to { 2, 2 } here.
    expect_lines(file("codec_tables.c"), {"{ .venum = { 2, 2 } }"});
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir / "codec_values.c"));
}

TEST_F(CcFiles, BerTablesUseBerMembersAndAsn1Numbers) {
    // BER output uses BER member rows with choice indexes and tags instead of PER member rows.
    generate(full(), EncodeMethod::Ber);
    const std::string tab = file("codec_tables.c");
    expect_lines(tab, {
        "#include \"asn_ber_enc.h\"\n#include \"asn_ber_dec.h\"\n",
        "AsnBerMemberDesc g_fixtureBerMembers[17];",
        "{ /* Pick's Name */ g_fixtureDescriptors + 12, offsetof(Pick, u), PICK_NAME-1, 0, 255, "
        "{ -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT } }",
        "{ /* Record's Octets */ g_fixtureDescriptors + 10, offsetof(Record, b_part), 0, 5, 0, ",
        "{ .ber = g_fixtureBerMembers + 0 }",
    });
    // BER descriptors carry their own enumeration numbers, so GREEN becomes 5 rather than 1.
    expect_lines(file("codec_interfaces.h"), {"    COLOUR_GREEN = 5, /* green */\n"});
    expect_lines(file("codec_testcases.h"), {".encodingRule = ASN_BER, \\\n"});
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir / "codec_tables.c", false, {"-DASN_DDL_DEBUG"}));
}

// Fault mend: texts from values reach C string literals only as byte escapes.
TEST_F(CcFiles, ValueTextsAreEscapedInStringLiterals) {
    // raw_text picks value texts that contain characters that are special in C literals.
    generate(full(), EncodeMethod::Aper, "fixture", true);
    const std::string values = file("codec_values.c");
    // Each byte of the text is written as its own \x escape, so no character from the value can
    // end the string literal or the comment that follows it.
    expect_lines(values, {".item = \"\\x51\\x22\\x5c\\x0a\\x3f\\x3f\\x2f\\x2a\\x2f\" /* CharacterString */"});
    expect_lines(file("codec_testcases.h"), {".encoded = \"\\x22\\x5c\", \\\n"});
    EXPECT_TRUE(compiles(dir / "codec_values.c"));
    const auto user = write("user.c", "#include \"codec_testcases.h\"\nCodecTestCase suite[] = CODEC_TESTSUITE_TEMPLATE;\n");
    EXPECT_TRUE(compiles(user));
}

TEST(CText, LiteralPiecesAndIdentifiers) {
    using Escapes = std::vector<std::string>;
    EXPECT_EQ(byte_escapes("\\x0a"), Escapes{"\\x0a"});
    EXPECT_EQ(byte_escapes("\\xAF"), Escapes{"\\xAF"});
    // "\\x0" has only one hex digit, so it is not kept as an escape, and each of its three
    // characters is escaped separately.
    EXPECT_EQ(byte_escapes("\\x0"), (Escapes{"\\x5c", "\\x78", "\\x30"}));
    EXPECT_EQ(byte_escapes("a\"\n"), (Escapes{"\\x61", "\\x22", "\\x0a"}));
    // Empty input gives no escapes.
    EXPECT_EQ(byte_escapes(""), Escapes{});
    // Each run of bytes that cannot appear in an identifier becomes one '_' per character, so a
    // multi-byte UTF-8 character gives a single '_'. A leading digit gets a '_' in front, and
    // empty input gives "_".
    const std::pair<const char*, const char*> stems[] = {
        {"S1AP-PDU-Contents", "S1AP_PDU_Contents"}, {"my.proto", "my_proto"}, {"plain_1", "plain_1"},
        {"a b", "a_b"}, {"r\xc3\xa9seau", "r_seau"}, {"\xe4\xb8\xad-x", "__x"},
        {"3gpp__s1ap", "_3gpp__s1ap"}, {"a+b", "a_b"}, {"-1", "_1"}, {"", "_"},
    };
    for (const auto& [in, out] : stems) EXPECT_EQ(c_identifier(in), out) << in;
    // Unlike c_identifier, identifier_tail does not prefix a leading digit.
    EXPECT_EQ(identifier_tail("3gpp s1ap"), "3gpp_s1ap");
    // Include guards: "my mod.h" gives MY_MOD_H, not "MY MOD_H".
    EXPECT_EQ(guard_macro("codec_interfaces.h"), "CODEC_INTERFACES_H");
    EXPECT_EQ(guard_macro("my mod.h"), "MY_MOD_H");
    // Guards are built from c_identifier and then upper-cased, so a leading digit gives a leading
    // underscore.
    EXPECT_EQ(guard_macro("3gpp__s1ap_spec.h"), "_3GPP__S1AP_SPEC_H");
    // Macro names a limits file may give.
    for (const char* good : {"MAX_ITEMS", "_M", "m8"}) EXPECT_TRUE(is_c_identifier(good)) << good;
    // Rejects the empty string, a leading digit, spaces, punctuation, the keyword "int", a
    // trailing newline and non-ASCII bytes.
    for (const char* bad : {"", "8M", "M 8; int injected", "M-1", "int", "M\n", "M\xc3\xa9"}) {
        EXPECT_FALSE(is_c_identifier(bad)) << bad;
    }
}

// Fault mend: a stem that is no C identifier gives identifiers that compile.
TEST_F(CcFiles, StemThatIsNoIdentifier) {
    // The namespace goes through c_identifier first, and the macros and array names built from it
    // must still compile.
    generate(full(), EncodeMethod::Aper, c_identifier("S1AP-PDU.Contents"));
    expect_lines(file("codec_index.h"), {"#define CODEC_IDX_S1AP_PDU_CONTENTS_SMALL 0\n",
                                         "extern AsnDescriptor g_S1AP_PDU_ContentsDescriptors[21];"});
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    const auto user = write("user.c", "#include \"codec_testcases.h\"\nCodecTestCase suite[] = CODEC_TESTSUITE_TEMPLATE;\n");
    EXPECT_TRUE(compiles(user));
}

// TLV members point into the expression table; imported bounds come from
// the variables.
TEST_F(CcFiles, TagMembersExpressionsAndImportedBounds) {
    using tessar::json::Array;
    using tessar::json::Object;
    auto descs = fixture::descriptors();
    descs[fixture::kMany].ub_import = "max-names";
    auto ctx = fixture::context(descs, {}, EncodeMethod::Aper, "fixture");
    auto& root = ctx.as_object();
    root.set("vars", Object{{"max-names", 3}, {"len", 0}});
    // Four expression elements: a variable given as id and name, a literal value, an operator, and
    // a second variable.
    root.set("expres", Array{Object{{"VarId", Array{0, "len"}}}, Object{{"Value", 2}},
                             Object{{"Op", Array{"+", "+"}}}, Object{{"VarId", Array{1, "max-names"}}}});
    // One tag member whose fields appear in the generated row in a fixed order. idx_export 3 and
    // idx_exec 0 become pointers into the expression table.
    Object tag{{"name", "b-part"}, {"display", "b_part"}, {"parentid", 18}, {"refid", 10}, {"attrs", 5},
               {"pridx", 0},       {"tag_attrs", 3},      {"tag", 200},     {"taglen", 8},  {"lenlen", 8},
               {"vallen", 0},      {"export_num", 1},     {"when_num", 0},  {"exec_num", 3}, {"idx_export", 3},
               {"idx_when", 0},    {"idx_exec", 0}};
    root.set("tag_members", Array{tag});
    ExportSettings s = full();
    // The hand-built context has no values, so value generation is turned off.
    s.gen_value = false;
    auto r = export_files(ctx, ExportContext("fixture", dir, EncodeMethod::Aper), s);
    ASSERT_TRUE(r.ok()) << r.error();
    expect_lines(file("codec_tables.c"), {
        "#include \"asn_tlv_enc.h\"\n#include \"asn_tlv_dec.h\"\n",
        "extern AsnTagMemberDesc g_fixtureTagMembers[1];\nextern AsnExprDescriptor g_fixtureExprDescriptors[4];\n",
        "{ /* Record's Octets */ g_fixtureDescriptors + 10, 5, 0, 3, 8, 8, 0, 0, 0, 0, 3, 200ULL,\n"
        "      g_fixtureExprDescriptors + 3, NULL, g_fixtureExprDescriptors + 0, offsetof(Record, b_part), "
        "ASN_DDL_NAME(\"b-part\") }",
        "    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 0 } }, /* len */\n"
        "    { .type = CODEC_EXPR_ELEM_VALUE, .u = { .value = 2 } },\n"
        "    { .type = CODEC_EXPR_ELEM_OPERATOR, .u = { .op = \"+\" } },\n",
        "{ 0LL, 3 /* max-names */ } /* constrains */",
    });
    expect_lines(file("codec_index.h"), {"extern AsnTagMemberDesc g_fixtureTagMembers[1];\n",
                                         "extern AsnExprDescriptor g_fixtureExprDescriptors[4];"});
    EXPECT_TRUE(compiles(dir / "codec_tables.c"));
    EXPECT_TRUE(compiles(dir / "codec_tables.c", false, {"-DASN_DDL_DEBUG"}));
}

TEST_F(CcFiles, RenderFailureKeepsEarlierFiles) {
    const auto descs = fixture::descriptors();
    auto ctx = fixture::context(descs, fixture::values(descs, false), EncodeMethod::Aper, "fixture");
    // Values that name no descriptor break the values template only.
    ctx.as_object().set("values", tessar::json::Array{tessar::json::Object{{"name", "x"}}});
    testing::internal::CaptureStdout();
    auto r = export_files(ctx, ExportContext("fixture", dir, EncodeMethod::Aper), full());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), tessar::Error::Kind::RenderFailed);
    // Files rendered before the failure stay on disk, and nothing after it is written. So
    // interfaces and index come before values, and tables after.
    EXPECT_TRUE(fs::exists(dir / "codec_interfaces.h"));
    EXPECT_TRUE(fs::exists(dir / "codec_index.h"));
    EXPECT_FALSE(fs::exists(dir / "codec_values.c"));
    EXPECT_FALSE(fs::exists(dir / "codec_tables.c"));
}

TEST_F(CcFiles, TryCompileOfTheTables) {
    auto s = full();
    // Try-compile uses the CC environment variable and this include directory.
    s.try_compile_dir = ORVANE_INCLUDE_DIR;
    setenv("CC", TESSAR_C_COMPILER, 1);
    generate(s);
    // A successful try-compile leaves the archive libcodec_tables.c.a in the output directory.
    EXPECT_TRUE(fs::exists(dir / "libcodec_tables.c.a"));
    // Without liborvane's headers the tables do not compile: exit status 1.
    s.try_compile_dir = (dir / "nothing").string();
    fs::create_directories(dir / "nothing");
    const auto descs = fixture::descriptors();
    const auto ctx = fixture::context(descs, fixture::values(descs, false), EncodeMethod::Aper, "fixture");
    // EXPECT_EXIT runs the export in a child process. Without the headers it must exit with code 1
    // and print "try-compile failed" on stderr.
    EXPECT_EXIT((void)export_files(ctx, ExportContext("fixture", dir / "nothing", EncodeMethod::Aper), s),
                testing::ExitedWithCode(1), "try-compile failed");
}

// The character-string kind byte carries the array offset: an IA5String
// goes through the generated descriptor and liborvane's PER routines.
TEST_F(CcFiles, Ia5StringThroughGeneratedDescriptor) {
    generate(full());
    // The program encodes a three-character Name with aligned PER, expecting 32 bits: one byte,
    // then the characters. It then decodes them back. Exit codes 2 and 3 tell which half failed.
    const auto main_c = write("main.c", R"(#include <string.h>
#include "codec_index.h"
#include "codec_interfaces.h"
int main(void)
{
    uint8_t buf[16] = { 0 };
    AsnBitStream bs = { sizeof buf, buf, 0 };
    AsnCtx ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.stream = &bs;
    ctx.aligned = 1;
    AsnDescriptor *d = CODEC_GET_FIXTURE(CODEC_IDX_FIXTURE_NAME);
    Name in = { 3, "abc" };
    d->enc(d, &in, &ctx);
    if (ctx.ret != 0 || bs.bitPos != 32 || memcmp(buf, "\x20" "abc", 4) != 0) return 2;
    Name out;
    memset(&out, 0, sizeof out);
    AsnBitStream rd = { 4, buf, 0 };
    ctx.stream = &rd;
    d->dec(d, &out, &ctx);
    if (ctx.ret != 0 || out.len != 3 || memcmp(out.item, "abc", 3) != 0) return 3;
    return 0;
}
)");
    const std::string exe = (dir / "ia5").string();
    // Links the program with the generated tables through the pipeline helper, then runs it and
    // expects exit status 0.
    ASSERT_TRUE(pipeline::build_c_program(dir, {main_c, dir / "codec_tables.c"}, exe));
    EXPECT_EQ(run_program({exe}), 0);
}

}  // namespace
