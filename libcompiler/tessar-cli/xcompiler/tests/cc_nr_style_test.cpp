// The shrink table (file format, loading, shrinking, type names) and the
// names CcNrStyle gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xcompiler/cc_nr.h"
#include "xcompiler/cc_nr_shrink.h"
#include "xcompiler/cc_nr_style.h"

namespace {

namespace fs = std::filesystem;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecNamedValue;
using tessar::meta::i128;
using tessar_cli::cc_nr::CcNrStyle;
using tessar_cli::cc_nr::Wordformat;
using I = CodecDescInfo;

Wordformat table(std::string_view lines) {
    Wordformat f;
    f.add_lines(lines);
    return f;
}

CodecDesc desc(const std::string& name, CodecDescInfo info, std::optional<i128> ub = std::nullopt) {
    CodecDesc d;
    d.name = name;
    d.info = info;
    d.ub = ub;
    return d;
}

// Each row gives raw table text, the entries expected in abbrs.shrink and the map's size. The size
// check catches stray keys: "-- comment here" must yield exactly one entry, key "--" with value
// "comment", because no comment syntax exists and fields after the second are ignored.
TEST(CcNrShrinkTable, LineFormat) {
    struct Row {
        const char* text;
        std::vector<std::pair<const char*, const char*>> entries;
        std::size_t size;
    };
    const Row rows[] = {
        {"connection Conn\n", {{"connection", "Conn"}}, 1},
        {"a\tb\r\n", {{"a", "b"}}, 1},                          // a carriage return before the line feed goes
        {"  lead   Lead  extra fields\n", {{"lead", "Lead"}}, 1},  // blanks around, fields after the second
        {"one\n\n   \nkey val", {{"key", "val"}}, 1},            // one field, empty lines; no final line feed
        {"KEY Val\n", {{"key", "Val"}}, 1},                       // the key in lower case, the value as written
        {"k A\nk B\n", {{"k", "B"}}, 1},                          // a later line wins
        {"x\u3000Y\n", {{"x", "Y"}}, 1},                          // any Unicode white space separates
        {"ÄNDERUNG Änd\n", {{"änderung", "Änd"}}, 1},             // full Unicode lower case
        {"-- comment here\n", {{"--", "comment"}}, 1},            // no comment syntax
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Wordformat f = table(row.text);
        EXPECT_EQ(f.abbrs.shrink.size(), row.size);
        for (const auto& [key, value] : row.entries) {
            // The key is checked before at() because at() throws on a missing key. ASSERT_TRUE
            // returns from the whole test body, so one missing key skips the remaining rows.
            ASSERT_TRUE(f.abbrs.shrink.count(key)) << key;
            EXPECT_EQ(f.abbrs.shrink.at(key), value);
        }
    }
}

// The directory name carries the process id, so two runs of the test binary at once do not share
// files. SetUp creates the directory and TearDown removes it with everything written into it.
struct CcNrShrinkFiles : testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tessar-shrink-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode writes bytes such as "\r" and "\xff" unchanged. The returned full path is what
    // Wordformat::load takes.
    std::string write(const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

// Tables load in the order given, and a key in a later file replaces the earlier one: "connection"
// becomes Cnx, while "setup", found only in the first file, stays Stp. Lookup lower-cases the
// word, so "Connection" finds its key. For the shrink, the whole name matches "rrcconnectionsetup"
// and gives RrcSetup. That is cut into Rrc and Setup, and Setup is looked up again, giving
// Rrc_Stp.
TEST_F(CcNrShrinkFiles, MultiWordTableReadSecondWins) {
    const auto single = write("single.txt", "connection Conn\nsetup Stp\n");
    const auto multi = write("multi.txt", "connection Cnx\nrrcconnectionsetup RrcSetup\n");
    const Wordformat f = Wordformat::load({single, multi});
    EXPECT_EQ(f.lookup("Connection"), "Cnx");
    EXPECT_EQ(f.lookup("Setup"), "Stp");
    // The whole-name abbreviation is cut again and its words looked up.
    EXPECT_EQ(f.shrink("RRCConnectionSetup"), "Rrc_Stp");
}

// Each failure ends the process with a message on stderr. The first names the file that does not
// exist. The second counts lines from 1 and flags the line with bytes that are not UTF-8. The
// third passes a directory, which gives "couldn't read" rather than "couldn't open".
TEST_F(CcNrShrinkFiles, UnreadableTablesStopTheProcess) {
    const auto good = write("good.txt", "a b\n");
    EXPECT_DEATH(Wordformat::load({good, (dir / "missing.txt").string()}),
                 "^couldn't open " + (dir / "missing.txt").string() + "\n");
    const auto bad = write("bad.txt", "ok fine\nbad \xff\xfe\n");
    EXPECT_DEATH(Wordformat::load({bad}), "line 2 is not UTF-8");
    EXPECT_DEATH(Wordformat::load({dir.string()}), "couldn't read " + dir.string());
}

// Worked trace for the first row: RRCConnectionSetup has no whole-name entry, so it is cut into
// RRC, Connection and Setup. RRC is under five characters and is not looked up. Connection becomes
// Conn, and Setup has no entry, so the result is RRC_Conn_Setup. Hyphens become underscores:
// leading and trailing ones vanish, and inner ones are kept one for one ("a--b" gives "a__b").
// Length counts characters, not bytes: "Äöüß" is four characters, so it is not replaced even
// though its key is in the table.
TEST(CcNrShrink, CutsLooksUpAndJoins) {
    struct Row {
        const char* table;
        const char* name;
        const char* shrunk;
    };
    const Row rows[] = {
        {"connection Conn", "RRCConnectionSetup", "RRC_Conn_Setup"},
        {"connection Conn", "protocolIEs", "protocol_IEs"},
        {"connection Conn", "x2ap-PDU", "x2ap_PDU"},
        {"", "E-RAB-List", "E_RAB_List"},
        // The whole name first; then its segments cut at case boundaries.
        {"ProtocolIE PIE", "protocolIE", "PIE"},
        {"ProtocolIE PIE", "protocolIE-Field", "protocol_IE_Field"},
        // A whole-name abbreviation is cut again.
        {"rrcconnectionsetup RrcSetup", "RRCConnectionSetup", "Rrc_Setup"},
        // Segments shorter than five characters are never looked up.
        {"pdu Pdu\nx2ap X2", "x2ap-PDU", "x2ap_PDU"},
        {"äöüß Umlaut", "Äöüß-Ab", "Äöüß_Ab"},
        // Underscores cut only after the last hyphen.
        {"protocol Prot", "protocol_ie", "Prot_ie"},
        {"protocol Prot", "protocol_ie-x", "protocol_ie_x"},
        {"", "abc-", "abc"},
        {"", "-abc", "abc"},
        {"", "a--b", "a__b"},
        {"", "a__b", "a__b"},
        // Capital runs and digits.
        {"", "HTTPServerName", "HTTP_Server_Name"},
        {"", "x2apSetup", "x2ap_Setup"},
        {"", "UE-S1AP-IDs", "UE_S1AP_IDs"},
        {"", "CancelledCellinEAI", "Cancelled_Cellin_EAI"},
        {"", "SystemInformationBlockType1", "System_Information_Block_Type1"},
        {"information Info\nblock Blk", "SystemInformationBlockType1", "System_Info_Blk_Type1"},
        {"änderung Änd", "Änderung-Info", "Änd_Info"},
        {"", "", ""},
    };
    // The trace joins the table and the name, so a failure shows both.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.table) + " | " + row.name);
        EXPECT_EQ(table(row.table).shrink(row.name), row.shrunk);
    }
}

// pascal_case splits only at underscores, drops empty pieces, and capitalises each piece's first
// letter while lowering the rest. A hyphen stays inside its piece ("a-b_c" gives "A-bC"). Case
// mapping is Unicode-aware ("ÄND" gives "Änd"). In the camel rows each underscore piece's first
// letter is lowered and the pieces are joined, so "Ab_Cd" becomes "abcd" and "ABC" becomes "aBC".
TEST(CcNrShrink, PascalAndCamelCase) {
    const std::pair<const char*, const char*> pascal[] = {
        {"RRC_Conn_Setup", "RrcConnSetup"}, {"x2_ap", "X2Ap"}, {"protocol_IEs", "ProtocolIes"},
        {"a-b_c", "A-bC"},                  {"__x__", "X"},    {"", ""},
        {"ÄND_info", "ÄndInfo"},
    };
    for (const auto& [in, out] : pascal) EXPECT_EQ(Wordformat::pascal_case(in), out) << in;
    const std::pair<const char*, const char*> camel[] = {
        {"ProtocolIes", "protocolIes"}, {"Ab_Cd", "abcd"}, {"ABC", "aBC"}, {"_X_", "x"}, {"Änd", "änd"},
    };
    for (const auto& [in, out] : camel) EXPECT_EQ(Wordformat::camel_case(in), out) << in;
}

// Structure-like kinds (structure, list, choice, bit string, character string, and octet string
// without a bound) get the Pascal prefix, the shrunk Pascal name and "Stru". Enumerations end in
// "Enum". Integers, and octet strings with a bound, become upper snake case: prefix_NAME_UINTn. An
// integer's bound picks the width: up to 255 (negatives included) gives 8, up to 65535 gives 16,
// below 2^32 gives 32, otherwise 64. For octet strings the bound 1, 2, 3–4 or 5 maps to 8, 16, 32
// or 64. An integer without a bound keeps a bare trailing "_". Boolean, null, real, alias and open
// type give the upper snake name without the prefix.
TEST(CcNrShrink, TypeNamesByKind) {
    struct Row {
        const char* prefix;
        CodecDesc desc;
        const char* name;
    };
    // 2^32 marks the boundary: two32 - 1 still fits UINT32, and two32 itself needs UINT64.
    const i128 two32 = i128{1} << 32;
    const Row rows[] = {
        {"S1ap", desc("RRCConnectionSetup", I::Vstru{}), "S1apRrcConnSetupStru"},
        {"S1ap", desc("E-RAB-List", I::Vlist{}), "S1apERabListStru"},
        {"S1ap", desc("Cause", I::Vchoice{}), "S1apCauseStru"},
        {"S1ap", desc("Flags", I::Vbitstr{}), "S1apFlagsStru"},
        {"S1ap", desc("Name", I::Vcharstr{}), "S1apNameStru"},
        {"S1ap", desc("Criticality", I::Venum{}), "S1apCriticalityEnum"},
        {"S1ap", desc("Outer::inner-Part", I::Vstru{}), "S1apOuterInnerPartStru"},
        {"S1ap", desc("Blob", I::Voctstr{}), "S1apBlobStru"},
        {"S1ap", desc("Blob", I::Voctstr{}, 1), "S1AP_BLOB_UINT8"},
        {"S1ap", desc("Blob", I::Voctstr{}, 2), "S1AP_BLOB_UINT16"},
        {"S1ap", desc("Blob", I::Voctstr{}, 3), "S1AP_BLOB_UINT32"},
        {"S1ap", desc("Blob", I::Voctstr{}, 4), "S1AP_BLOB_UINT32"},
        {"S1ap", desc("Blob", I::Voctstr{}, 5), "S1AP_BLOB_UINT64"},
        {"S1ap", desc("Foo-Id", I::Vint{}, 65535), "S1AP_FOO_ID_UINT16"},
        {"S1ap", desc("Foo", I::Vint{}), "S1AP_FOO_"},
        {"S1ap", desc("Foo", I::Vint{}, 255), "S1AP_FOO_UINT8"},
        {"S1ap", desc("Foo", I::Vint{}, -5), "S1AP_FOO_UINT8"},
        {"S1ap", desc("Foo", I::Vint{}, 256), "S1AP_FOO_UINT16"},
        {"S1ap", desc("Foo", I::Vint{}, 65536), "S1AP_FOO_UINT32"},
        {"S1ap", desc("Foo", I::Vint{}, two32 - 1), "S1AP_FOO_UINT32"},
        {"S1ap", desc("Foo", I::Vint{}, two32), "S1AP_FOO_UINT64"},
        {"", desc("Foo", I::Vint{}, 3), "_FOO_UINT8"},
        {"S1ap", desc("My-Flag", I::Vbool{}), "MY_FLAG"},
        {"S1ap", desc("Nothing", I::Vnull{}), "NOTHING"},
        {"S1ap", desc("Ratio", I::Vreal{}), "RATIO"},
        {"S1ap", desc("Alias-Of", I::Valias{}), "ALIAS_OF"},
        // An inner type's "::" does not stay in the name.
        {"S1ap", desc("Field-A::value", I::Vopentype{}), "FIELD_A_VALUE"},
    };
    // The single table entry makes "RRCConnectionSetup" shrink to RrcConn... in the first row.
    const Wordformat f = table("connection Conn");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.desc.name);
        EXPECT_EQ(f.type_name(row.prefix, row.desc), row.name);
    }
}

// The file name "s1ap" becomes the Pascal prefix S1ap. member_display takes the shrunk name,
// Pascal-cases it and lowers its first letter: protocolIEs → protocol_IEs → ProtocolIes →
// protocolIes. member_macro_display upper-cases the type name whole and appends the member in
// upper snake case. In limit_name, "::" turns into "_". For "S1apCount" the prefix is not
// repeated, and the leading "_" matches the empty-prefix integer row above.
TEST(CcNrStyle, NamesOfTheOperations) {
    CcNrStyle style("s1ap", table("connection Conn"));
    EXPECT_EQ(style.prefix(), "S1ap");
    const CodecDesc setup = desc("RRCConnectionSetup", I::Vstru{});
    const CodecDesc criticality = desc("Criticality", I::Venum{});
    const CodecDesc own = desc("S1apThing", I::Vstru{});
    const CodecDesc own_int = desc("S1apCount", I::Vint{}, 7);
    struct Row {
        std::string got;
        const char* want;
    };
    const Row rows[] = {
        {style.type_display(setup), "S1apRrcConnSetupStru"},
        {style.type_macro_display(setup), "S1AP_RRC_CONN_SETUP_STRU"},
        {style.enum_type_display(setup), "S1apRrcConnSetupStru"},
        {style.type_display(criticality), "S1apCriticalityEnum"},
        {style.type_macro_display(criticality), "S1AP_CRITICALITY_ENUM"},
        // A name that begins with the prefix gets no second one.
        {style.type_display(own), "S1apThingStru"},
        {style.type_display(own_int), "_S1AP_COUNT_UINT8"},
        {style.value_display("id-MME-UE"), "id_MME_UE"},
        {style.member_display("S1apRrcConnSetupStru", "protocolIEs", "X"), "protocolIes"},
        {style.member_present_display("S1apRrcConnSetupStru", "protocolIEs", "X"), "bitProtocolIesPresent"},
        {style.member_display("T", "id-MME-UE-S1AP-ID", "X"), "idMmeUeS1apId"},
        {style.member_macro_display("S1apCauseStru", "radio-Network", "X"), "S1APCAUSESTRU_RADIO_NETWORK"},
        // The bound does not change the macro.
        {style.limit_name("E-RAB-List", 256), "S1AP_MAX_LEN_OF_E_RAB_LIST"},
        {style.limit_name("E-RAB-List", std::nullopt), "S1AP_MAX_LEN_OF_E_RAB_LIST"},
        {style.limit_name("Outer::items", 4), "S1AP_MAX_LEN_OF_OUTER_ITEMS"},
        // Member names that are C++ keywords get "_".
        {style.member_display("T", "new", "X"), "new_"},
        {style.member_display("T", "class", "X"), "class_"},
        {style.member_display("T", "or", "X"), "or_"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want);
}

// One style object serves all rows, and the names it has handed out stay taken, so the rows must
// run in this order. Trace: Criticality claims S1AP_REJECT. In Other, "reject" is therefore taken
// and gets the long form, with the type's base appended (S1AP_REJECT_OTHER), while "on" is still
// free. Switch's "on" then falls back to S1AP_ON_SWITCH, which the first Later row needs, so that
// row falls back further.
TEST(CcNrStyle, NamedValuesKeepTheFirstShortForm) {
    CcNrStyle style("s1ap", table("connection Conn"));
    auto values = [](std::initializer_list<const char*> names) {
        std::vector<CodecNamedValue> v;
        // Only the names vary here; the other fields keep the same values in every entry.
        for (const char* n : names) v.push_back(CodecNamedValue{n, 0, std::nullopt, {}});
        return v;
    };
    struct Row {
        const char* type;
        std::vector<CodecNamedValue> values;
        std::vector<const char*> displays;
    };
    // The rows are not const because named_value_displays writes each value's display in place.
    Row rows[] = {
        {"Criticality", values({"reject", "ignore", "notify"}), {"S1AP_REJECT", "S1AP_IGNORE", "S1AP_NOTIFY"}},
        {"Other", values({"reject", "on"}), {"S1AP_REJECT_OTHER", "S1AP_ON"}},
        {"Switch", values({"on"}), {"S1AP_ON_SWITCH"}},
        // Two names that differ only in case give two identifiers.
        {"Case", values({"ab", "aB"}), {"S1AP_AB", "S1AP_AB_CASE"}},
        // A short form that a long one already took gets the long form.
        {"Later", values({"on-Switch"}), {"S1AP_ON_SWITCH_LATER"}},
        // Its long form taken as well: a number makes it unique.
        {"Later", values({"on-Switch"}), {"S1AP_ON_SWITCH_LATER_2"}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.type);
        const CodecDesc d = desc(row.type, I::Venum{});
        style.named_value_displays(style.type_display(d), row.values);
        ASSERT_EQ(row.values.size(), row.displays.size());
        for (std::size_t i = 0; i < row.displays.size(); ++i) EXPECT_EQ(row.values[i].display, row.displays[i]);
    }
    // The base of a type that is no enumeration is its whole display.
    std::vector<CodecNamedValue> bits = values({"reject"});
    // For a type that is no enumeration, the whole display string serves as the base appended to
    // the long form.
    style.named_value_displays("S1AP_FLAGS_UINT8", bits);
    EXPECT_EQ(bits[0].display, "S1AP_REJECT_S1AP_FLAGS_UINT8");
}

// Fault mends: every name is one identifier, and no two types share one.
TEST(CcNrStyle, NamesStayIdentifiers) {
    // The hyphenated file name gives NgapIes in Pascal form and NGAPIES in macros built from a
    // type display. The limit macro instead cuts it into NGAP_IES, as a shrunk name.
    CcNrStyle ngap("NGAP-IEs", Wordformat{});
    EXPECT_EQ(ngap.prefix(), "NgapIes");
    EXPECT_EQ(ngap.type_display(desc("Cause", I::Vchoice{})), "NgapIesCauseStru");
    EXPECT_EQ(ngap.type_display(desc("Id", I::Vint{}, 9)), "NGAPIES_ID_UINT8");
    EXPECT_EQ(ngap.limit_name("Items", 4), "NGAP_IES_MAX_LEN_OF_ITEMS");
    std::vector<CodecNamedValue> v{{"on", 0, std::nullopt, {}}};
    ngap.named_value_displays("NgapIesModeEnum", v);
    EXPECT_EQ(v[0].display, "NGAPIES_ON");
    EXPECT_EQ(ngap.type_display(desc("Field::value", I::Vopentype{})), "FIELD_VALUE");

    // Names of the types, named values and CHOICE macros meet in the
    // header's one scope: the item reject of file coll and a NULL type
    // COLL-REJECT, whichever is named first, and a CHOICE macro.
    CcNrStyle coll("coll", Wordformat{});
    // Named values, type displays and CHOICE member macros draw on one pool of taken names.
    // "reject" claims COLL_REJECT first, so the NULL type COLL-REJECT gets COLL_REJECT_2.
    // COLL_ACCEPT is claimed by the type first, so the named value "accept" takes its long form
    // and the member macro takes _2.
    std::vector<CodecNamedValue> verdict{{"reject", 0, std::nullopt, {}}};
    coll.named_value_displays("CollVerdictEnum", verdict);
    EXPECT_EQ(verdict[0].display, "COLL_REJECT");
    EXPECT_EQ(coll.type_display(desc("COLL-REJECT", I::Vnull{})), "COLL_REJECT_2");
    EXPECT_EQ(coll.type_display(desc("COLL-ACCEPT", I::Vnull{})), "COLL_ACCEPT");
    std::vector<CodecNamedValue> other{{"accept", 0, std::nullopt, {}}};
    coll.named_value_displays("CollOtherEnum", other);
    EXPECT_EQ(other[0].display, "COLL_ACCEPT_OTHER");
    EXPECT_EQ(coll.member_macro_display("COLL", "accept", "X"), "COLL_ACCEPT_2");

    // A prefix beginning with a digit gets a leading "_" so that the result is still an
    // identifier. The hyphen disappears in the Pascal form but becomes "_" in the limit macro.
    CcNrStyle digits("36413-e40", Wordformat{});
    EXPECT_EQ(digits.type_display(desc("Cause", I::Vchoice{})), "_36413E40CauseStru");
    EXPECT_EQ(digits.limit_name("Items", 4), "_36413_E40_MAX_LEN_OF_ITEMS");

    // ECGIList and ECGI-List shrink to one name: the later type gets "_2",
    // and keeps it whenever it is named again.
    CcNrStyle s1ap("s1ap", Wordformat{});
    const CodecDesc a = desc("ECGIList", I::Vlist{});
    const CodecDesc b = desc("ECGI-List", I::Vlist{});
    EXPECT_EQ(s1ap.type_display(a), "S1apEcgiListStru");
    EXPECT_EQ(s1ap.type_display(b), "S1apEcgiListStru_2");
    EXPECT_EQ(s1ap.type_display(a), "S1apEcgiListStru");
    EXPECT_EQ(s1ap.type_macro_display(a), "S1AP_ECGI_LIST_STRU");
    EXPECT_EQ(s1ap.type_macro_display(b), "S1AP_ECGI_LIST_STRU_2");
    EXPECT_EQ(s1ap.enum_type_display(b), "S1apEcgiListStru_2");

    // Members that a table abbreviates alike, and CHOICE macros that differ
    // only in case, stay apart within their type.
    CcNrStyle cfg("s1ap", table("configuration Cfg\nconfig Cfg"));
    struct Row {
        std::string got;
        const char* want;
    };
    const Row rows[] = {
        {cfg.member_display("T", "ueConfiguration", "X"), "ueCfg"},
        {cfg.member_display("T", "ueConfig", "X"), "ueCfg_2"},
        {cfg.member_display("T", "ueConfiguration", "X"), "ueCfg"},
        {cfg.member_display("U", "ueConfig", "X"), "ueCfg"},
        {cfg.member_present_display("T", "ueConfiguration", "X"), "bitUeCfgPresent"},
        {cfg.member_present_display("T", "ueConfig", "X"), "bitUeCfgPresent_2"},
        {cfg.member_macro_display("T", "fooBar", "X"), "T_FOOBAR"},
        {cfg.member_macro_display("T", "foobar", "X"), "T_FOOBAR_2"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want);
}

// limit_defaults collects one size per macro. "Items-" shrinks to the same macro as "Items", and
// the larger of 16 and 20 is kept. A size above 255, or no size at all, becomes 255, and zero or a
// negative size becomes 1.
TEST(CcNrStyle, LimitMacrosWithTheirDefaultSizes) {
    CcNrStyle style("x", Wordformat{});
    style.limit_name("Items", 16);
    style.limit_name("Items-", 20);  // the same macro: the larger size
    style.limit_name("Big", 300);
    style.limit_name("Free", std::nullopt);
    style.limit_name("Zero", 0);
    style.limit_name("Negative", -3);
    const std::map<std::string, i128> want{{"X_MAX_LEN_OF_ITEMS", 20}, {"X_MAX_LEN_OF_BIG", 255},
                                           {"X_MAX_LEN_OF_FREE", 255}, {"X_MAX_LEN_OF_ZERO", 1},
                                           {"X_MAX_LEN_OF_NEGATIVE", 1}};
    EXPECT_EQ(style.limit_defaults(), want);
}

// The table lists b before a, but describe prints the shrink map sorted by key. A default Config
// shows mode NoInf and try_compile_dir None.
TEST(CcNrConfig, Describe) {
    tessar_cli::cc_nr::Config c;
    c.wordformat = table("b B\na A\n");
    EXPECT_EQ(c.describe(),
              "Config { mode: NoInf, try_compile_dir: None, wordformat: Wordformat { abbrs: WordAbbrivations { "
              "shrink: {\"a\": \"A\", \"b\": \"B\"} } } }");
    c.mode = tessar_cli::cc::Mode::Full;
    c.try_compile_dir = "../libcodec";
    // rfind with position 0 returns 0 only when describe() starts with this text, so this checks a
    // prefix and ignores the rest of the string.
    EXPECT_EQ(c.describe().rfind("Config { mode: Full, try_compile_dir: Some(\"../libcodec\"), ", 0), 0u);
}

}  // namespace
