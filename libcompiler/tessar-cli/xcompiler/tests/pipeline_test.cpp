// Real modules through the pieces that exist (parser, syntax model,
// descriptor builder, encoding rules), CcStyle and the C templates; every
// generated file compiles against liborvane's headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pipeline.h"
#include "tessar-log/log.h"
#include "tessar/meta/test_support.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/try_compile.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc;
using tessar::context::EncodeMethod;
using tessar::context::ExportContext;

using pipeline::slurp;

// Every ASN.1 kind the C back end writes.
constexpr const char* kKinds = R"(Kinds DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Tiny ::= INTEGER (0..7)
Byte ::= INTEGER (0..255)
Word16 ::= INTEGER (0..65535)
Signed ::= INTEGER (-1000..1000)
Huge ::= INTEGER (0..18446744073709551615)
Free ::= INTEGER
Named ::= INTEGER { zero(0), one-more(1) } (0..10)
Ratio ::= REAL
Colour ::= ENUMERATED { red, green, ..., light-blue }
Plain ::= ENUMERATED { a, b, c }
Flags ::= BIT STRING (SIZE (12))
BigFlags ::= BIT STRING (SIZE (64))
Bits ::= BIT STRING (SIZE (1..160))
AnyBits ::= BIT STRING
Octets ::= OCTET STRING (SIZE (1..8))
Word ::= OCTET STRING (SIZE (2))
AnyOctets ::= OCTET STRING
Name ::= IA5String (SIZE (1..10))
Text ::= UTF8String
Visible ::= VisibleString (SIZE (0..300))
Items ::= SEQUENCE (SIZE (1..4)) OF Byte
Fixed4 ::= SEQUENCE (SIZE (4)) OF Byte
Many ::= SEQUENCE OF Name
Pick ::= CHOICE { small Tiny, name Name, ..., flag BOOLEAN }
Record ::= SEQUENCE {
    a BOOLEAN,
    b-part Octets OPTIONAL,
    c Pick,
    d Signed OPTIONAL,
    inner SEQUENCE { x INTEGER (0..3), y NULL OPTIONAL },
    items Items,
    colour Colour DEFAULT green,
    ...,
    e Plain OPTIONAL
}
Alias ::= Record
AliasOfAlias ::= Alias
Empty ::= SEQUENCE { }
max-items INTEGER ::= 4
rec-value Record ::= { a TRUE, b-part '0102'H, c name : "Q?\\x", d -5, inner { x 1 }, items { 1, 2 }, colour light-blue }
ratio-value Ratio ::= 0.5
huge-value Huge ::= 18446744073709551615
flags-value Flags ::= '101000000000'B
bits-value Bits ::= '101'B
word-value Word ::= '0102'H
text-value Text ::= "line"
many-value Many ::= { "a", "bc" }
pick-value Pick ::= flag : TRUE
alias-value Alias ::= { a FALSE, c small : 1, inner { x 2, y NULL }, items { 7 } }
enc-value OCTET STRING (CONTAINING Pick ENCODED BY aper) ::= '80'H
enc-value Pick ::= small : 2
END
)";

// Each test gets a directory named after the process id and the test name. SetUp removes what an
// earlier run left behind. TearDown keeps the files after a failure, or when TESSAR_KEEP is set.
struct Pipeline : testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("tessar-pipe-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure() && !std::getenv("TESSAR_KEEP")) fs::remove_all(dir);
    }

    bool compiles(const fs::path& source, const std::vector<std::string>& extra = {}) {
        return pipeline::compiles(dir, source, extra);
    }

    // The model is kept as a member so that CorpusPipeline::run can export the same compile model
    // a second time without parsing again.
    pipeline::Model model;

    // Generates the module in full mode and compiles every file.
    void generate_and_compile(const std::string& text, EncodeMethod method, const std::string& ns,
                              EnumCType enum_ctype = EnumCType::Enum) {
        // An ASSERT here returns from this helper only, not from the test. Callers that go on
        // afterwards must check HasFailure, as CorpusPipeline::run does.
        model = pipeline::build(text, method);
        ASSERT_EQ(model.error, "");
        ExportSettings s;
        s.mode = Mode::Full;
        s.gen_value = true;
        s.gen_value_test = true;
        s.enum_ctype = enum_ctype;
        ExportContext ctx(ns, dir, method);
        // Full mode with values and test cases writes the interfaces, index, values and test case
        // files. All of them are compiled next.
        auto r = export_model(*model.meta, ctx, s);
        ASSERT_TRUE(r.ok()) << r.error();
        pipeline::expect_full_mode_compiles(dir);
        // The tables are built a second time with ASN_DDL_DEBUG defined, so that code depending on
        // that macro is compiled too.
        EXPECT_TRUE(compiles(dir / "codec_tables.c", {"-DASN_DDL_DEBUG"}));
    }
};

// The expected lines follow from the ranges. 0..7 gives uint8_t, -1000..1000 gives int16_t, and
// 0..18446744073709551615 gives uint64_t. The named number one-more becomes NAMED_ONE_MORE, and
// each alias is a typedef of the type it names. The extensible enumeration ends in a
// COLOUR_EXTENSION entry.
TEST_F(Pipeline, EveryKindInAlignedPer) {
    generate_and_compile(kKinds, EncodeMethod::Aper, "kinds");
    const std::string inf = slurp(dir / "codec_interfaces.h");
    for (const char* line : {"typedef uint8_t Tiny;", "typedef int16_t Signed;", "typedef uint64_t Huge;",
                             "#define NAMED_ONE_MORE 1 /* one-more */", "typedef Record Alias;",
                             "typedef Alias AliasOfAlias;", "    COLOUR_EXTENSION /* Enumeration is extensible */\n"}) {
        EXPECT_NE(inf.find(line), std::string::npos) << line << "\n" << inf;
    }
    // The upper bound of Huge does not fit in int64_t. The tables write it as an unsigned literal
    // cast to int64_t.
    EXPECT_NE(slurp(dir / "codec_tables.c").find("(int64_t)18446744073709551615ULL"), std::string::npos);
}

TEST_F(Pipeline, EveryKindInUnalignedPerWithEnumAsUint) {
    generate_and_compile(kKinds, EncodeMethod::Uper, "kinds", EnumCType::U8);
    // With EnumCType::U8 the enumerators still live in a named C enum, Colour_Enum_, while the
    // type itself becomes a uint8_t typedef.
    EXPECT_NE(slurp(dir / "codec_interfaces.h").find("} Colour_Enum_;\ntypedef uint8_t Colour;"), std::string::npos);
}

// Fault mend: an export name that is no C identifier.
TEST_F(Pipeline, ExportNameThatIsNoIdentifier) {
    // The dot and the hyphen of "my.proto-v2" become underscores. That gives MY_PROTO_V2 in the
    // index macros and my_proto_v2 in the descriptor array's name.
    generate_and_compile(kKinds, EncodeMethod::Aper, "my.proto-v2");
    const std::string idx = slurp(dir / "codec_index.h");
    EXPECT_NE(idx.find("#define CODEC_IDX_MY_PROTO_V2_TINY "), std::string::npos) << idx;
    EXPECT_NE(idx.find("extern AsnDescriptor g_my_proto_v2Descriptors["), std::string::npos) << idx;
}

// No text checks are made here; generating and compiling without errors is the test.
TEST_F(Pipeline, EveryKindInBer) { generate_and_compile(kKinds, EncodeMethod::Ber, "kinds"); }

TEST_F(Pipeline, BundledExample) {
    // The module is read from the source tree, so this test depends on that example file.
    generate_and_compile(slurp(fs::path(TESSAR_SOURCE_DIR) / "examples" / "demo.asn"), EncodeMethod::Aper, "demo");
}

// Fault mend: one IE type under two ids of one object set. The open type's
// alternatives are named after the ids, so the header has no duplicate macro
// or union member.
constexpr const char* kSharedIeType = R"(Shared DEFINITIONS AUTOMATIC TAGS ::= BEGIN
id-UE-ID INTEGER ::= 0
id-UE-ID-2 INTEGER ::= 1
id-Cause INTEGER ::= 2
UE-ID ::= INTEGER (0..4095)
Cause ::= ENUMERATED { busy, gone, ... }
IES ::= CLASS { &id INTEGER (0..65535) UNIQUE, &Value }
WITH SYNTAX { ID &id TYPE &Value }
Field {IES : Set} ::= SEQUENCE {
    id IES.&id ({Set}),
    value IES.&Value ({Set}{@id})
}
Request ::= SEQUENCE (SIZE (0..8)) OF Field {{RequestIEs}}
RequestIEs IES ::= {
    { ID id-UE-ID TYPE UE-ID } |
    { ID id-Cause TYPE Cause } |
    { ID id-UE-ID-2 TYPE UE-ID },
    ...
}
END
)";

TEST_F(Pipeline, OneIeTypeUnderTwoIds) {
    // The alternatives are numbered 1, 2 and 3 in the order of the object set, not by id value:
    // the third object has id 1 but gets _UE_ID_2 3. Both UE-ID alternatives keep the type UE_ID
    // under different union member names.
    generate_and_compile(kSharedIeType, EncodeMethod::Aper, "shared");
    const std::string inf = slurp(dir / "codec_interfaces.h");
    for (const char* text : {"_UE_ID 1\n", "_CAUSE 2\n", "_UE_ID_2 3\n", "        UE_ID uE_ID;\n",
                             "        Cause cause;\n", "        UE_ID uE_ID_2;\n"}) {
        EXPECT_NE(inf.find(text), std::string::npos) << text << "\n" << inf;
    }
}

// Members named after C and C++ keywords, in a SEQUENCE and a CHOICE.
TEST_F(Pipeline, MembersNamedAfterKeywords) {
    // Only the compilers judge this module. A member left under a keyword's name would stop the C
    // or C++ build.
    generate_and_compile(R"(Keywords DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Pick ::= CHOICE { short INTEGER (0..7), long INTEGER (0..65535), class BOOLEAN }
Record ::= SEQUENCE { switch Pick, default BOOLEAN OPTIONAL, new OCTET STRING (SIZE (2)) }
END
)",
                         EncodeMethod::Aper, "keywords");
}

// A type written in place as an object setting, with or without a
// constraint, is taken like any other such type: the object is skipped with
// four Warn lines that show the type as written, and the open type keeps the
// objects whose type is a named one.
TEST_F(Pipeline, TypesWrittenInPlaceAsObjectSettings) {
    struct Case {
        const char* setting;
        bool skipped;  // four Warn lines and no alternative; otherwise an alternative and no line
    };
    const Case cases[] = {
        {"OCTET STRING", true},
        {"OCTET STRING (CONTAINING Inner)", true},
        {"INTEGER (0..255)", true},
        {"BIT STRING (SIZE (8))", true},
        {"Inner", false},
    };
    // Each setting produces its own module text, and the trace names the setting whose case fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::string text = std::string(R"(Ext DEFINITIONS AUTOMATIC TAGS ::= BEGIN
EXT ::= CLASS { &id INTEGER (0..255) UNIQUE, &Extension } WITH SYNTAX { ID &id EXTENSION &Extension }
Inner ::= SEQUENCE { a INTEGER (0..7) }
Other ::= BOOLEAN
ExtSet EXT ::= { { ID 1 EXTENSION )") + c.setting + R"( } | { ID 2 EXTENSION Other }, ... }
Msg ::= SEQUENCE { id EXT.&id ({ExtSet}), ext EXT.&Extension ({ExtSet}{@id}) }
END
)";
        // Log lines are captured while the model is built. Afterwards the level is set to Info so
        // that later cases and tests start from that level.
        std::vector<std::string> lines = tessar::meta::testing_support::log_lines(
            [&] { model = pipeline::build(text, EncodeMethod::Aper); });
        tessar_log::set_level(tessar_log::Level::Info);
        ASSERT_EQ(model.error, "");
        // The open type's descriptor is found by its member path, "Msg::ext".
        const tessar::meta::CodecDesc* open = model.meta->find_desc("Msg::ext");
        ASSERT_NE(open, nullptr);
        if (c.skipped) {
            const std::vector<std::string> warn{
                "[WARN] Anonymous type constraint is not supported yet (builder.cpp:219)",
                "[WARN] >> Open type name: \"Msg::ext\" (builder.cpp:220)",
                "[WARN] >> Type constraint: \"" + std::string(c.setting) + "\" (builder.cpp:221)",
                "[WARN] >> This type constraint will not be generated (builder.cpp:222)"};
            // The expected lines carry the builder's file name and line numbers. Moving those log
            // statements in builder.cpp changes what this test must expect.
            EXPECT_EQ(lines, warn);
            // Only the object with ID 2 stays, so Other is the sole alternative.
            ASSERT_EQ(open->members.size(), 1u);
            EXPECT_EQ(open->members[0].refname, "Other");
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{});
            ASSERT_EQ(open->members.size(), 2u);
            // The Inner object comes first in the set, so it is the first alternative when nothing
            // is skipped.
            EXPECT_EQ(open->members[0].refname, "Inner");
        }
    }
}

// An extension container shaped like those of current 3GPP modules, with a
// contents constraint written in the object, compiles to C.
TEST_F(Pipeline, ContainedTypeInAnObjectSetting) {
    generate_and_compile(R"(Ext DEFINITIONS AUTOMATIC TAGS ::= BEGIN
EXT ::= CLASS { &id INTEGER (0..255) UNIQUE, &Extension } WITH SYNTAX { ID &id EXTENSION &Extension }
Inner ::= SEQUENCE { a INTEGER (0..7) }
Marker ::= NULL
ExtSet EXT ::= { { ID 1 EXTENSION OCTET STRING (CONTAINING Inner) } | { ID 2 EXTENSION Marker }, ... }
Field ::= SEQUENCE { id EXT.&id ({ExtSet}), ext EXT.&Extension ({ExtSet}{@id}) }
Msg ::= SEQUENCE (SIZE (1..4)) OF Field
END
)",
                         EncodeMethod::Aper, "ext");
}

struct CorpusPipeline : Pipeline {
    // Full mode with values and test cases, then the default mode's tables.
    void run(const char* name, EncodeMethod method, const char* ns) {
        // The corpus file must be present before its path is looked up. That is why IsSkipped is
        // checked below as well as HasFailure.
        TESSAR_NEED_CORPUS_FILE(name);
        const fs::path path = tessar_test::corpus_file(name);
        generate_and_compile(slurp(path), method, ns);
        // Returning here keeps the full-mode files in dir, because TearDown does not remove them
        // after a failure.
        if (HasFailure() || IsSkipped()) return;  // keeps the full-mode files for a look
        // The directory is emptied so that full-mode files cannot hide what the default mode
        // writes. The check that codec_interfaces.h is absent depends on this.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ExportContext ctx(ns, dir, method);
        // Default settings are the default mode, which writes the tables without
        // codec_interfaces.h.
        auto r = export_model(*model.meta, ctx, ExportSettings{});
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_FALSE(fs::exists(dir / "codec_interfaces.h"));
        EXPECT_TRUE(compiles(dir / "codec_tables.c"));
        EXPECT_TRUE(compiles(dir / "codec_tables.c", {"-DASN_DDL_DEBUG"}));
    }
};

TEST_F(CorpusPipeline, S1apInAlignedPer) {
    run("s1ap_14_4_0.asn", EncodeMethod::Aper, "s1ap_14_4_0");
}

TEST_F(CorpusPipeline, RrcInUnalignedPer) { run("rrc_8_6_0.asn", EncodeMethod::Uper, "rrc_8_6_0"); }

TEST_F(CorpusPipeline, LppInUnalignedPer) { run("lpp_14_3_0.asn", EncodeMethod::Uper, "lpp_14_3_0"); }

}  // namespace
