// `cc --extension rust`: RustStyle's names, the generator that installs it,
// and codec_rust.rs, compiled by rustc for the fixture, a module of every
// kind and the corpus modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "fixture.h"
#include "pipeline.h"
#include "tessar-log/log.h"
#include "tessar/renderer.h"
#include "xcompiler/cc.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/render.h"
#include "xcompiler/rust_style.h"
#include "xcompiler/try_compile.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc;
using tessar::context::EncodeMethod;
using tessar::context::ExportContext;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecNamedValue;
using I = CodecDescInfo;

using pipeline::slurp;

// The rows trace the splitting. In "protocolIEs" a word starts before each capital, so snake case
// gives protocol_i_es, while Pascal case keeps IEs. In "HTTPServer" the capital before "erver"
// starts a new word, giving http_server. Digits stay in their word, so E1AP gives e1ap and E1ap.
// Leading separators vanish and the empty text stays empty.
TEST(RustCase, SnakeAndPascalKeepDigitsInTheirWord) {
    struct Row {
        const char* text;
        const char* snake;
        const char* pascal;
    };
    const Row rows[] = {
        {"protocolIEs", "protocol_i_es", "ProtocolIEs"},
        {"HTTPServer", "http_server", "HttpServer"},
        {"E1AP", "e1ap", "E1ap"},  // Pascal case of the C style gives E1Ap
        {"ab9Cd", "ab9cd", "Ab9cd"},
        {"Id_UE-ID x", "id_ue_id_x", "IdUeIdX"},
        {"__a", "a", "A"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(rust_case::snake(row.text), row.snake);
        EXPECT_EQ(rust_case::pascal(row.text), row.pascal);
    }
}

// Only the name and the kind are set. Everything else in the descriptor keeps its default.
CodecDesc typed(const std::string& name, CodecDescInfo info) {
    CodecDesc d;
    d.name = name;
    d.info = info;
    return d;
}

using Table = tessar_cli::camel_style::Abbreviations;

TEST(RustStyle, TypeNames) {
    struct Row {
        const char* name;
        CodecDescInfo info;
        std::optional<std::string> prefix;
        Table short_table;
        const char* display;
        const char* macro;
        const char* enum_type;
    };
    // The suffix comes from the kind, and the macro is the display name in capitals. Vint{1} gives
    // Uint8, Vint{-8} gives Int64, and Vint{3} gives the placeholder Odd?. Vbitstr{4, 0} gives
    // Uint32, Voctstr{2, 0} gives Uint16, BOOLEAN and NULL give Uint8, and REAL gives Int64. Other
    // kinds give Stru. A prefix such as Ng goes first. The short table turns the word Procedure
    // into Proc whatever its case.
    const Row rows[] = {
        {"Cause-Radio", I::Vint{1}, {}, {}, "CauseRadioUint8", "CAUSERADIOUINT8", "CauseRadio"},
        {"Cause", I::Venum{}, {}, {}, "CauseEnumUint8", "CAUSEENUMUINT8", "CauseEnum"},
        {"Cause", I::Venum{}, "Ng", {}, "NgCauseEnumUint8", "NGCAUSEENUMUINT8", "NgCauseEnum"},
        {"Procedure-Code", I::Vint{1}, {}, {{"Procedure", "Proc"}}, "ProcCodeUint8", "PROCCODEUINT8", "ProcCode"},
        {"Procedure-Code", I::Vint{1}, {}, {{"procedure", "Proc"}}, "ProcCodeUint8", "PROCCODEUINT8", "ProcCode"},
        {"Outer::inner-Part", I::Vstru{}, {}, {}, "OuterInnerPartStru", "OUTERINNERPARTSTRU", "OuterInnerPart"},
        {"E1AP-Id", I::Vint{-8}, {}, {}, "E1apIdInt64", "E1APIDINT64", "E1apId"},
        {"Mask", I::Vbitstr{4, 0}, {}, {}, "MaskUint32", "MASKUINT32", "Mask"},
        {"Bits", I::Vbitstr{0, 0}, {}, {}, "BitsStru", "BITSSTRU", "Bits"},
        {"Word", I::Voctstr{2, 0}, {}, {}, "WordUint16", "WORDUINT16", "Word"},
        {"Odd", I::Vint{3}, {}, {}, "Odd?", "ODD?", "Odd"},
        {"Flag", I::Vbool{}, {}, {}, "FlagUint8", "FLAGUINT8", "Flag"},
        {"Nothing", I::Vnull{}, {}, {}, "NothingUint8", "NOTHINGUINT8", "Nothing"},
        {"Ratio", I::Vreal{}, {}, {}, "RatioInt64", "RATIOINT64", "Ratio"},
        {"Name", I::Vcharstr{}, {}, {}, "NameStru", "NAMESTRU", "Name"},
        {"Pick", I::Vchoice{}, {}, {}, "PickStru", "PICKSTRU", "Pick"},
        {"List", I::Vlist{}, {}, {}, "ListStru", "LISTSTRU", "List"},
        {"Any", I::Vopentype{}, {}, {}, "AnyStru", "ANYSTRU", "Any"},
        {"Other", I::Valias{}, {}, {}, "OtherStru", "OTHERSTRU", "Other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + std::string(" ") + row.display);
        // A fresh style is made for each row because a style remembers the names it has given (see
        // NamesMadeEqualGetANumber).
        RustStyle style({}, {}, row.short_table, row.prefix);
        const CodecDesc d = typed(row.name, row.info);
        EXPECT_EQ(style.type_display(d), row.display);
        EXPECT_EQ(style.type_macro_display(d), row.macro);
        EXPECT_EQ(style.enum_type_display(d), row.enum_type);
    }
}

TEST(RustStyle, LongTableChangesNoName) {
    // Neither type names nor member names use the long table. Procedure-Code keeps its full words
    // even though the table has an entry for exactly that name.
    RustStyle style({}, {{"Procedure-Code", "PC"}, {"Procedure", "P"}, {"Procedure_Code", "PC"}}, {}, std::nullopt);
    EXPECT_EQ(style.type_display(typed("Procedure-Code", I::Vint{1})), "ProcedureCodeUint8");
    EXPECT_EQ(style.member_display("X", "procedure", "P"), "procedure");
}

// Fault mend: names that the conversion makes equal stay apart. Type names,
// enumerators and macros share the one namespace of the C files, members
// one per type; the later of two equal names gets the next free number, and
// a name asked again is the one it got. One style answers the rows in order.
TEST(RustStyle, NamesMadeEqualGetANumber) {
    enum class Ask { Type, Macro, EnumType, Member, Present, Alternative, Value };
    struct Row {
        Ask ask;
        const char* owner;  // the type name for Type, Macro and EnumType, else the type's display
        const char* name;   // the member, alternative or named value
        const char* want;
        CodecDescInfo info = I::Vstru{};  // of the type, for Type, Macro and EnumType
    };
    const Row rows[] = {
        {Ask::Type, "ECGIList", "", "EcgiListStru"},
        {Ask::Type, "ECGI-List", "", "EcgiListStru_2"},
        {Ask::Type, "ECGI_List", "", "EcgiListStru_3"},
        {Ask::Type, "ECGI-List", "", "EcgiListStru_2"},
        {Ask::Macro, "ECGI-List", "", "ECGILISTSTRU_2"},
        {Ask::Type, "ECGIList", "", "EcgiListStru"},
        // Only the macros meet: the index macros must differ.
        {Ask::Type, "Ab-Cd", "", "AbCdStru"},
        {Ask::Type, "AbcD", "", "AbcDStru_2"},
        {Ask::Macro, "AbcD", "", "ABCDSTRU_2"},
        // Two named values of one type, then the same item in another type.
        {Ask::Value, "RangeEnumUint8", "dB-1", "DB1"},
        {Ask::Value, "RangeEnumUint8", "dB0", "DB0"},
        {Ask::Value, "RangeEnumUint8", "dB1", "DB1_2"},
        {Ask::Value, "RangeEnumUint8", "d-B1", "DB1_3"},
        {Ask::Value, "OtherEnumUint8", "dB1", "DB1_4"},
        {Ask::Value, "RangeEnumUint8", "dB1", "DB1_2"},
        // The alternatives of two CHOICE types, and two of one.
        {Ask::Alternative, "FailureValueStru", "cause", "Cause"},
        {Ask::Alternative, "SetupValueStru", "cause", "Cause_2"},
        {Ask::Alternative, "FailureValueStru", "cause", "Cause"},
        {Ask::Alternative, "PickStru", "abC", "AbC"},
        {Ask::Alternative, "PickStru", "ab-c", "AbC_2"},
        // A macro against an enumerator, a type name and an enumeration type.
        {Ask::Value, "FlagEnumUint8", "true", "True"},
        {Ask::Alternative, "ChoiceStru", "true", "True_2"},
        {Ask::Alternative, "ChoiceStru", "ecgiListStru", "EcgiListStru_4"},
        {Ask::EnumType, "Range", "", "RangeEnum", I::Venum{}},
        {Ask::Value, "KindEnumUint8", "range-enum", "RangeEnum_2"},
        // A type asked after a macro took its name.
        {Ask::Alternative, "SizeStru", "tinyUint8", "TinyUint8"},
        {Ask::Type, "Tiny", "", "TinyUint8_2", I::Vint{1}},
        // Self is a Rust keyword, never a variant.
        {Ask::Value, "WhoEnumUint8", "self", "Self_2"},
        {Ask::Alternative, "WhoStru", "self", "Self_3"},
        // Members meet only within their type.
        {Ask::Member, "RecordStru", "abC", "ab_c"},
        {Ask::Member, "RecordStru", "ab-c", "ab_c_2"},
        {Ask::Member, "OtherStru", "ab-c", "ab_c"},
        {Ask::Member, "RecordStru", "ab-c", "ab_c_2"},
        {Ask::Present, "RecordStru", "abC", "bitAbCPresent"},
        {Ask::Present, "RecordStru", "ab-c", "bitAbCPresent_2"},
        // The C files use member names too: C and C++ keywords get "_"
        // (codec_rust.rs writes Rust keywords as raw names).
        {Ask::Member, "RecordStru", "class", "class_"},
        {Ask::Member, "RecordStru", "int", "int_"},
        {Ask::Member, "RecordStru", "match", "match"},
    };
    // A single style answers all the rows, so their order is part of the test. ECGIList takes
    // EcgiListStru, ECGI-List converts to the same text and gets _2, and ECGI_List gets _3. Asking
    // for ECGI-List again returns the _2 it already got. Named values share one namespace across
    // types, so dB1 of OtherEnumUint8 gets DB1_4 after three earlier names converted to DB1. self
    // is reserved, so its first use is already Self_2.
    RustStyle style({}, {}, {}, std::nullopt);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.owner) + " " + row.name + " " + row.want);
        const CodecDesc d = typed(row.owner, row.info);
        std::string got;
        switch (row.ask) {
        case Ask::Type: got = style.type_display(d); break;
        case Ask::Macro: got = style.type_macro_display(d); break;
        case Ask::EnumType: got = style.enum_type_display(d); break;
        case Ask::Member: got = style.member_display(row.owner, row.name, "R"); break;
        case Ask::Present: got = style.member_present_display(row.owner, row.name, "R"); break;
        case Ask::Alternative: got = style.member_macro_display(row.owner, row.name, "R"); break;
        case Ask::Value: {
            // The style fills the display of each value in place. value_or("") turns a display
            // left unset into an empty string, which then fails against want.
            std::vector<CodecNamedValue> values(1);
            values[0].name = row.name;
            style.named_value_displays(row.owner, values);
            got = values[0].display.value_or("");
            break;
        }
        }
        EXPECT_EQ(got, row.want);
    }
}

TEST(RustStyle, MemberAndValueNames) {
    struct Row {
        const char* member;
        Table short_table;
        const char* display;
        const char* macro;
        const char* present;
    };
    const Row rows[] = {
        {"protocolIEs", {}, "protocol_i_es", "ProtocolIEs", "bitProtocolIEsPresent"},
        {"id-Cause", {}, "id_cause", "IdCause", "bitIdCausePresent"},
        {"id-UE-ID", {}, "id_ue_id", "IdUeId", "bitIdUeIdPresent"},
        {"e1AP", {}, "e1ap", "E1ap", "bitE1ApPresent"},
        {"procedure-Code", {{"Procedure", "Proc"}}, "proc_code", "ProcedureCode", "bitProcedureCodePresent"},
        {"procedureCode", {{"Procedure", "Proc"}}, "procedure_code", "ProcedureCode", "bitProcedureCodePresent"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        RustStyle style({}, {}, row.short_table, std::nullopt);
        // The short table changes procedure-Code into proc_code but leaves procedureCode as
        // procedure_code, and the alternative macro ignores the table in both rows. e1AP gives the
        // present name bitE1ApPresent but the macro E1ap, so the two are not the same word.
        EXPECT_EQ(style.member_display("T", row.member, "R"), row.display);
        EXPECT_EQ(style.member_macro_display("T", row.member, "R"), row.macro);
        EXPECT_EQ(style.member_present_display("T", row.member, "R"), row.present);
    }

    // value_display keeps the case of the words and only turns hyphens into underscores. The named
    // values get the Ng prefix. In these rows network becomes Nw only in transport_network;
    // radio-network keeps Network.
    RustStyle ng({}, {}, {{"network", "Nw"}}, "Ng");
    EXPECT_EQ(ng.value_display("id-MME-UE"), "id_MME_UE");
    std::vector<CodecNamedValue> values(2);
    values[0].name = "radio-network";
    values[1].name = "transport_network";
    ng.named_value_displays("NgCauseEnumUint8", values);
    EXPECT_EQ(values[0].display, "NgRadioNetwork");
    EXPECT_EQ(values[1].display, "NgTransportNw");
}

TEST(RustStyle, LimitNamesAsInTheCStyle) {
    RustStyle style({{"Items", "MAX_NO_OF_ITEMS"}}, {}, {}, std::nullopt);
    // A size is mapped by the last component of its path, so Msg::Items uses the Items entry. For
    // unmapped sizes, 1024 gives "255" and 16 stays "16". used_macros lists only the macros that
    // were actually handed out.
    EXPECT_EQ(style.limit_name("Msg::Items", 4), "MAX_NO_OF_ITEMS");
    EXPECT_EQ(style.limit_name("Other", 1024), "255");
    EXPECT_EQ(style.limit_name("Other", 16), "16");
    EXPECT_EQ(style.used_macros(), std::set<std::string>{"MAX_NO_OF_ITEMS"});
}

// The generator installs RustStyle, and loads both tables, only with
// --extension rust.
struct RustGenerator : pipeline::ScratchTest {};

TEST_F(RustGenerator, InstallsTheStyleAndLoadsTheTables) {
    std::ofstream(dir / "long.csv") << "Procedure-Code,PC\n";
    std::ofstream(dir / "short.csv") << "Procedure,Proc\nnetwork,Nw\n";
    tessar_log::set_level(tessar_log::Level::Info);
    // The same configuration runs with and without the Rust extension. With rust set to false, C
    // naming gives Procedure_Code, and the prefix, the tables and the load lines all have no
    // effect.
    for (bool rust : {true, false}) {
        SCOPED_TRACE(rust ? "rust" : "c");
        Config config;
        config.extension_rust = rust;
        config.long_abbrs_path = (dir / "long.csv").string();
        config.short_abbrs_path = (dir / "short.csv").string();
        config.prefix = "Ng";
        // The load messages go to stdout and are matched word for word. The counts 1 and 2 are the
        // number of lines in each CSV file.
        testing::internal::CaptureStdout();
        auto gen = config.create_generator(ExportContext("x", dir, EncodeMethod::Aper));
        const std::string log = testing::internal::GetCapturedStdout();
        // The style the generator installed sits in its compile model. The dynamic_cast tells
        // whether it is RustStyle.
        auto& style = gen->meta_mut().style();
        EXPECT_EQ(dynamic_cast<RustStyle*>(&style) != nullptr, rust);
        const CodecDesc d = typed("Procedure-Code", I::Vint{1});
        EXPECT_EQ(style.type_display(d), rust ? "NgProcCodeUint8" : "Procedure_Code");
        EXPECT_EQ(log.find("1 abbriviations loaded from " + (dir / "long.csv").string()) != std::string::npos, rust)
            << log;
        EXPECT_EQ(log.find("2 abbriviations loaded from " + (dir / "short.csv").string()) != std::string::npos, rust)
            << log;
    }
}

// The macro declares rustc as a local variable once the program check passes. It sits after the
// text checks in each test, so those checks still run on a machine without rustc.
#define REQUIRE_RUSTC()                  \
    TESSAR_NEED_PROGRAM("rustc", "rustc"); \
    const std::string rustc = "rustc"

// rustc as a library crate of the 2021 edition, output into `out_dir`;
// warnings (names not in Rust's case, fields never read) are not shown.
bool rust_compiles(const std::string& rustc, const fs::path& file, const fs::path& out_dir) {
    // "-A warnings" allows every lint, so only real errors make the exit status nonzero.
    return run_program({rustc, "--crate-type", "lib", "--edition", "2021", "-A", "warnings", "--out-dir",
                        out_dir.string(), file.string()}) == 0;
}

// `text` with the year and the date of the header turned into fixed ones.
std::string undated(const std::string& text) {
    static const std::regex year(R"(\(c\) \d{4}-\d{4}\.)");
    static const std::regex date(R"(Create: \d{4}-\d{2}-\d{2})");
    return std::regex_replace(std::regex_replace(text, year, "(c) YYYY-YYYY."), date, "Create: YYYY-MM-DD");
}

struct RustFile : pipeline::ScratchTest {
    // Renders codec_rust.rs of the fixture, named by RustStyle.
    std::string generate(EnumCType enum_ctype = EnumCType::Enum) {
        const auto descs = fixture::rust_descriptors();
        ExportSettings s;
        s.mode = Mode::Full;
        s.extension_rust = true;
        s.enum_ctype = enum_ctype;
        // The fixture's hand-made descriptors are rendered directly, without a compile model, so
        // no ASN.1 text is parsed.
        auto r = export_files(fixture::context(descs, {}, EncodeMethod::Aper, "fixture"), ExportContext("fixture", dir, EncodeMethod::Aper),
                              s);
        EXPECT_TRUE(r.ok()) << r.error();
        return slurp(dir / "codec_rust.rs");
    }
};

// The whole file of the fixture. The mends: REAL, alias and character
// string types get Rust declarations; the BIT STRING array form is a Rust
// struct; the named numbers of an INTEGER end in plain comments.
const std::string kFixtureRust = R"(//! Copyright (c) YYYY-YYYY. All rights reserved.
//! Description: codec descriptors & interfaces
//! Author: generated by tessar-cli
//! Create: YYYY-MM-DD

/// - [asn1-name] Small
/// - [asn1-type] INTEGER
pub type SmallUint8 = u8;

/// - [asn1-name] Int16
/// - [asn1-type] INTEGER
pub type Int16Int16 = i16;
pub enum Int16Int16Enum {
    Low = -100, /* low */
    HighEnd = 30000, /* high-end */
}

/// - [asn1-name] Big
/// - [asn1-type] INTEGER
pub type BigUint64 = u64;

/// - [asn1-name] Neg
/// - [asn1-type] INTEGER
pub type NegInt64 = i64;

/// - [asn1-name] Ratio
/// - [asn1-type] REAL
pub type RatioInt64 = f64;

/// - [asn1-name] Colour
/// - [asn1-type] ENUMERATED
pub enum ColourEnumUint8 {
    Red, /* red */
    Green, /* green */
    LightBlue, /* light-blue */
    COLOURENUMUINT8_EXTENSION /* Enumeration is extensible */
}

/// - [asn1-name] Flags
/// - [asn1-type] BIT STRING
pub struct FlagsUint16 {
    val: Vec<u8>
}

/// - [asn1-name] Bits
/// - [asn1-type] BIT STRING
pub struct BitsStru {
    pub bitCnt: u16,
    pub item: Vec<u8>,
}

/// - [asn1-name] Fixed-Bits
/// - [asn1-type] BIT STRING
pub struct FixedBitsStru {
    pub item: Vec<u8>,
}

/// - [asn1-name] Octets
/// - [asn1-type] OCTET STRING
pub struct OctetsStru {
    pub item: Vec<u8>
}

/// - [asn1-name] Word
/// - [asn1-type] OCTET STRING
pub struct WordUint16 {
    pub item: Vec<u8>
}

/// - [asn1-name] Name
/// - [asn1-type] CharacterString
pub struct NameStru {
    pub item: Vec<u8>
}

/// - [asn1-name] Record::a
/// - [asn1-type] BOOLEAN
pub type RecordAUint8 = bool;

/// - [asn1-name] Record::nothing
/// - [asn1-type] NULL
pub type RecordNothingUint8 = u8;

/// - [asn1-name] Items
/// - [asn1-type] SEQUENCE OF
pub struct ItemsStru {
    pub item: Vec<SmallUint8>,
}

/// - [asn1-name] Many
/// - [asn1-type] SEQUENCE OF
pub struct ManyStru {
    pub item: Vec<NameStru>,
}

/// - [asn1-name] Pick
/// - [asn1-type] CHOICE
pub enum PickStru {
    Small(SmallUint8),
    Name(NameStru),
    Flag(RecordAUint8),
}

/// - [asn1-name] Record
/// - [asn1-type] SEQUENCE
pub struct RecordStru {
    pub a: RecordAUint8,
    pub b_part: Option<OctetsStru>,
    pub c: PickStru,
    pub d: Option<Int16Int16>,
    pub bits: BitsStru,
    pub fixed: FixedBitsStru,
    pub flags: FlagsUint16,
    pub word: WordUint16,
    pub items: ItemsStru,
    pub ratio: RatioInt64,
    pub nothing: RecordNothingUint8,
    pub e: Option<ColourEnumUint8>,
}

/// - [asn1-name] Alias
/// - [asn1-type] FromType ::= ToType
pub type AliasStru = RecordStru;

/// - [asn1-name] Empty
/// - [asn1-type] SEQUENCE
pub struct EmptyStru {
    spare: u8,
}
)";

TEST_F(RustFile, FixtureLayout) {
    // The whole file must equal the golden text after the dates are fixed. The rustc build runs
    // only after that comparison.
    const std::string text = generate();
    EXPECT_EQ(undated(text), kFixtureRust);
    REQUIRE_RUSTC();
    EXPECT_TRUE(rust_compiles(rustc, dir / "codec_rust.rs", dir));
}

TEST_F(RustFile, EnumAsUintKeepsTheTypeName) {
    const std::string text = generate(EnumCType::U16);
    // With EnumCType::U16 the Rust enumeration takes the name ColourEnum and ends in an Unknown
    // variant instead of the extension marker. ColourEnumUint8 remains the type name, now an alias
    // of u16 even though its name still says Uint8.
    EXPECT_NE(text.find("pub enum ColourEnum {\n    Red, /* red */\n    Green, /* green */\n"
                        "    LightBlue, /* light-blue */\n    Unknown\n}\npub type ColourEnumUint8 = u16;\n"),
              std::string::npos)
        << text;
    REQUIRE_RUSTC();
    EXPECT_TRUE(rust_compiles(rustc, dir / "codec_rust.rs", dir));
}

TEST_F(RustFile, OnlyInFullMode) {
    const auto descs = fixture::rust_descriptors();
    ExportSettings s;
    // Mode is left at its default. Even with values, test cases and the Rust extension requested,
    // only the tables file is written.
    s.gen_value = s.gen_value_test = s.extension_rust = true;
    auto r = export_files(fixture::context(descs, {}, EncodeMethod::Aper, "fixture"), ExportContext("fixture", dir, EncodeMethod::Aper),
                          s);
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Exactly one file is expected, so the directory's iteration order cannot affect the
    // comparison.
    EXPECT_EQ(names, std::vector<std::string>{"codec_tables.c"});
}

// A module of every kind, with member names that are Rust keywords, names
// that the conversion makes equal, and named values and alternatives that
// two types share, with values of them.
constexpr const char* kKinds = R"(Kinds DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Tiny ::= INTEGER (0..7)
Signed ::= INTEGER (-1000..1000)
Huge ::= INTEGER (0..18446744073709551615)
Named ::= INTEGER { low(-5), zero(0), one-more(1) } (-5..10)
Ratio ::= REAL
Colour ::= ENUMERATED { red, green, ..., light-blue }
Range ::= ENUMERATED { dB-1, dB0, dB1 }
Flags ::= BIT STRING (SIZE (12))
BigFlags ::= BIT STRING (SIZE (64))
Bits ::= BIT STRING (SIZE (1..160))
Octets ::= OCTET STRING (SIZE (1..8))
Word ::= OCTET STRING (SIZE (2))
Name ::= IA5String (SIZE (1..10))
Text ::= UTF8String
ECGIList ::= SEQUENCE (SIZE (1..4)) OF Tiny
ECGI-List ::= SEQUENCE (SIZE (1..8)) OF Name
Pick ::= CHOICE { small Tiny, name Name, ..., flag BOOLEAN }
Shade ::= ENUMERATED { green, light-blue }
Other-Pick ::= CHOICE { small Tiny, green BOOLEAN }
Record ::= SEQUENCE {
    type Tiny,
    self Name OPTIONAL,
    match Pick,
    inner SEQUENCE { x INTEGER (0..3), y NULL OPTIONAL },
    list ECGI-List,
    colour Colour DEFAULT green,
    ...,
    e Range OPTIONAL
}
Alias ::= Record
Empty ::= SEQUENCE { }
IES ::= CLASS { &id INTEGER (0..65535) UNIQUE, &Value }
WITH SYNTAX { ID &id TYPE &Value }
Field {IES : Set} ::= SEQUENCE {
    id IES.&id ({Set}),
    value IES.&Value ({Set}{@id})
}
Request ::= SEQUENCE (SIZE (0..8)) OF Field {{RequestIEs}}
RequestIEs IES ::= { { ID 1 TYPE Tiny } | { ID 2 TYPE Colour }, ... }
shade-value Shade ::= light-blue
enc-value OCTET STRING (CONTAINING Other-Pick ENCODED BY aper) ::= '0080'H
enc-value Other-Pick ::= green : TRUE
END
)";

TEST_F(RustFile, EveryKindCompiles) {
    auto model = pipeline::build(kKinds, EncodeMethod::Aper,
                                 std::make_unique<RustStyle>(LimitNames{}, Table{}, Table{}, std::nullopt));
    ASSERT_EQ(model.error, "");
    ExportSettings s;
    s.mode = Mode::Full;
    s.gen_value = s.gen_value_test = s.extension_rust = true;
    auto r = export_model(*model.meta, ExportContext("kinds", dir, EncodeMethod::Aper), s);
    ASSERT_TRUE(r.ok()) << r.error();
    const std::string text = slurp(dir / "codec_rust.rs");
    // Rust keywords among members become raw names: r#type and r#match. self cannot be a raw name
    // in Rust, so it becomes self_. ECGI-List is EcgiListStru_2 after ECGIList. Range's values are
    // DB1, DB0 and DB1_2. Shade's green and light-blue get Green_3 and LightBlue_2, after Colour
    // and Other-Pick took the earlier numbers. Other-Pick's small becomes Small_2 after Pick's
    // Small.
    for (const char* line : {"    pub r#type: TinyUint8,\n", "    pub self_: Option<NameStru>,\n",
                             "    pub r#match: PickStru,\n", "pub struct EcgiListStru {\n",
                             "pub struct EcgiListStru_2 {\n    pub item: Vec<TinyUint8>,\n}\n",
                             "    DB1, /* dB-1 */\n    DB0, /* dB0 */\n    DB1_2 /* dB1 */\n",
                             "    Low = -5, /* low */\n", "pub type HugeUint64 = u64;\n",
                             "    Green_3, /* green */\n    LightBlue_2 /* light-blue */\n", "    Small_2(TinyUint8),\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // The C files name the shared items apart too, and their values and test
    // cases use the style's names.
    const std::string inf = slurp(dir / "codec_interfaces.h");
    // The numbered names from the Rust file also appear in the C header: Other-Pick's alternatives
    // are the macros Small_2 and Green_2.
    for (const char* line : {"    Green_3 = 0, /* green */\n    LightBlue_2 = 1 /* light-blue */\n",
                             "#define Small_2 1\n#define Green_2 2\n"}) {
        EXPECT_NE(inf.find(line), std::string::npos) << line << "\n" << inf;
    }
    const std::string values = slurp(dir / "codec_values.c");
    // The values file uses the style's names too: the Shade value is LightBlue_2 and the CHOICE
    // value selects Green_2.
    for (const char* line : {"ShadeEnumUint8 g_kinds_shade_value = LightBlue_2;", "OtherPickStru g_kinds_enc_value = {",
                             "    .choice = Green_2,\n"}) {
        EXPECT_NE(values.find(line), std::string::npos) << line << "\n" << values;
    }
    // The test case list reaches the Other-Pick descriptor through its index macro, which is built
    // from the type's display name OtherPickStru.
    EXPECT_NE(slurp(dir / "codec_testcases.h").find("CODEC_GET_KINDS(CODEC_IDX_KINDS_OTHERPICKSTRU)"),
              std::string::npos);
    // All the C files, and the headers as C++, are compiled before rustc is required, so the C
    // checks still run without rustc.
    pipeline::expect_full_mode_compiles(dir);
    REQUIRE_RUSTC();
    EXPECT_TRUE(rust_compiles(rustc, dir / "codec_rust.rs", dir));
}

// The corpus modules: one model with RustStyle, the files of full mode with
// values and test cases, each C file, the headers as C++ and codec_rust.rs
// compiled once.
struct RustCorpus : pipeline::ScratchTest {
    void run(const char* name, EncodeMethod method) {
        TESSAR_NEED_CORPUS_FILE(name);
        const fs::path path = tessar_test::corpus_file(name);
        // A single RustStyle model per module feeds every generated file, the C ones as well as
        // codec_rust.rs.
        auto model = pipeline::build(slurp(path), method,
                                     std::make_unique<RustStyle>(LimitNames{}, Table{}, Table{}, std::nullopt));
        ASSERT_EQ(model.error, "");
        ExportSettings s;
        s.mode = Mode::Full;
        s.gen_value = s.gen_value_test = s.extension_rust = true;
        // Every corpus module is exported under the one namespace "corpus", since each test has
        // its own directory.
        auto r = export_model(*model.meta, ExportContext("corpus", dir, method), s);
        ASSERT_TRUE(r.ok()) << r.error();
        pipeline::expect_full_mode_compiles(dir);
        REQUIRE_RUSTC();
        EXPECT_TRUE(rust_compiles(rustc, dir / "codec_rust.rs", dir));
    }
};

TEST_F(RustCorpus, S1apInAlignedPer) { run("s1ap_14_4_0.asn", EncodeMethod::Aper); }
TEST_F(RustCorpus, RrcInUnalignedPer) { run("rrc_8_6_0.asn", EncodeMethod::Uper); }
TEST_F(RustCorpus, LppInUnalignedPer) { run("lpp_14_3_0.asn", EncodeMethod::Uper); }

}  // namespace
