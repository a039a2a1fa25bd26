// CcStyle names, Pascal case and the abbreviation tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tessar-log/log.h"
#include "xcompiler/camel_style.h"
#include "xcompiler/style.h"

namespace {

using tessar::meta::CodecDesc;
using tessar::meta::CodecNamedValue;
using tessar_cli::cc::CcStyle;
namespace camel = tessar_cli::camel_style;

CodecDesc named(const std::string& name) {
    CodecDesc d;
    d.name = name;
    return d;
}

// Type names replace hyphens and "::" with underscores and keep the letter case, so "E-RAB-Item"
// gives "E_RAB_Item". The macro form is the same text upper-cased, giving "E_RAB_ITEM".
TEST(CcStyle, TypeMemberAndValueNames) {
    CcStyle style;
    const CodecDesc item = named("E-RAB-Item");
    EXPECT_EQ(style.type_display(item), "E_RAB_Item");
    EXPECT_EQ(style.type_macro_display(item), "E_RAB_ITEM");
    EXPECT_EQ(style.enum_type_display(item), "E_RAB_Item");
    EXPECT_EQ(style.type_display(named("Outer::inner-Part")), "Outer_inner_Part");
    EXPECT_EQ(style.value_display("id-MME-UE"), "id_MME_UE");

    // member_display takes the parent type name, the member name and the member's type name, but
    // only the member name shows in these results.
    EXPECT_EQ(style.member_display("E_RAB_Item", "id-Cause", "Cause"), "id_Cause");
    // Member names that are C or C++ keywords still name a field.
    for (const char* k : {"long", "short", "switch", "default", "class", "new", "and"}) {
        // A member named by a bare keyword gets a trailing underscore so it can still declare a
        // field.
        EXPECT_EQ(style.member_display("X", k, "T"), std::string(k) + "_") << k;
    }
    // The underscore is added only when the whole converted name is a keyword, so "long-Form"
    // stays "long_Form".
    EXPECT_EQ(style.member_display("X", "long-Form", "T"), "long_Form");
    // Presence flags wrap the Pascal-case member name in "bit" and "Present", so the keyword
    // "long" needs no suffix here.
    EXPECT_EQ(style.member_present_display("X", "long", "T"), "bitLongPresent");
    EXPECT_EQ(style.member_present_display("E_RAB_Item", "id-Cause", "Cause"), "bitIdCausePresent");
    EXPECT_EQ(style.member_present_display("X", "protocolIEs", "P"), "bitProtocolIEsPresent");
    // Member macros join the upper-cased parent and member names: "Cause_Choice" and "id-Cause"
    // give "CAUSE_CHOICE_ID_CAUSE".
    EXPECT_EQ(style.member_macro_display("Cause_Choice", "id-Cause", "Cause"), "CAUSE_CHOICE_ID_CAUSE");

    std::vector<CodecNamedValue> values(2);
    values[0].name = "radio-network";
    values[1].name = "misc";
    // named_value_displays writes each value's display field in place, prefixing the upper-cased
    // type name to the upper-cased value name.
    style.named_value_displays("E_RAB_Item", values);
    EXPECT_EQ(values[0].display, "E_RAB_ITEM_RADIO_NETWORK");
    EXPECT_EQ(values[1].display, "E_RAB_ITEM_MISC");
}

TEST(CcStyle, LimitNames) {
    CcStyle plain;
    // Without a mapping, a missing limit or any limit above 255 prints "255". Limits from 255
    // down, negatives included, print as their own number.
    EXPECT_EQ(plain.limit_name("Items", std::nullopt), "255");
    EXPECT_EQ(plain.limit_name("Items", 1024), "255");
    EXPECT_EQ(plain.limit_name("Items", 300), "255");
    EXPECT_EQ(plain.limit_name("Items", 255), "255");
    EXPECT_EQ(plain.limit_name("Items", 254), "254");
    EXPECT_EQ(plain.limit_name("Items", 16), "16");
    EXPECT_EQ(plain.limit_name("Items", -3), "-3");

    // A mapped key prints its macro name whatever the limit, and used_macros records every macro
    // that was printed.
    CcStyle mapped(tessar_cli::cc::LimitNames{{"Items", "MAX_NO_OF_ITEMS"}});
    EXPECT_EQ(mapped.limit_name("Items", 1024), "MAX_NO_OF_ITEMS");
    // The last "::" segment is the key.
    EXPECT_EQ(mapped.limit_name("Msg::Items", 4), "MAX_NO_OF_ITEMS");
    // A key that is absent from the mapping falls back to the numeric rule.
    EXPECT_EQ(mapped.limit_name("Other", 4), "4");
    EXPECT_EQ(mapped.used_macros(), std::set<std::string>{"MAX_NO_OF_ITEMS"});
}

TEST(PascalCase, SplitsAtCaseDigitsAndSeparators) {
    // Words split at lower-to-upper changes, letter-digit boundaries and separators. A capital run
    // followed by a lower-case letter hands its last capital to the next word, so "HTTPServer"
    // gives "HttpServer" and "ABCdef" gives "AbCdef".
    const std::pair<const char*, const char*> cases[] = {
        {"protocolIEs", "ProtocolIEs"}, {"id_RAN_UE", "IdRanUe"},   {"e1AP", "E1Ap"},
        {"id-Cause", "IdCause"},        {"ABCdef", "AbCdef"},       {"x2 setup", "X2Setup"},
        {"__a--b  c", "ABC"},           {"", ""},                   {"UE5G", "Ue5G"},
        {"ab9cd", "Ab9Cd"},             {"HTTPServer", "HttpServer"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(camel::pascal_case(in), out) << in;
}

TEST(Abbreviations, LineFormat) {
    // Parses key,value lines. Text after a second comma is dropped, lines without a comma are
    // skipped, an empty key is kept, a trailing '\r' stays in the value, and a later duplicate key
    // overwrites the earlier one. That leaves 4 entries here.
    const auto t = camel::parse_abbreviations("bearer,Brr,extra\nbearer\n,x\nkey,\r\na,1\na,2\nno comma");
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.at("bearer"), "Brr");
    EXPECT_EQ(t.at(""), "x");
    EXPECT_EQ(t.at("key"), "\r");
    EXPECT_EQ(t.at("a"), "2");
    EXPECT_TRUE(camel::parse_abbreviations("").empty());
}

struct AbbreviationFile : testing::Test {
    // The directory name carries the process id, so concurrent test processes get separate
    // directories.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessar-abbr-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir);
        // Info level lets the loader's "[INFO]" count line reach stdout, where the next test looks
        // for it.
        tessar_log::set_level(tessar_log::Level::Info);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        // Binary mode writes the bytes exactly as given, with no newline translation.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

TEST_F(AbbreviationFile, LoadsAndReportsMergedCount) {
    // Three lines with a repeated key merge into two entries, the later value wins, and the merged
    // count of 2 is the one reported.
    const std::string path = write("long.csv", "bearer,Brr\ncontext,Ctx\nbearer,Br\n");
    testing::internal::CaptureStdout();
    const auto t = camel::load_abbreviations(path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.at("bearer"), "Br");
    EXPECT_NE(out.find("[INFO]"), std::string::npos);
    EXPECT_NE(out.find("2 abbriviations loaded from " + path), std::string::npos) << out;
}

TEST_F(AbbreviationFile, MissingUnreadableOrNotUtf8GivesEmptySilently) {
    // Four inputs are tried: no path, an absent file, a directory, and a file with invalid UTF-8
    // bytes. Each one must give an empty table and print nothing.
    const std::string bad = write("bad.csv", std::string("a,\xff\xfe\n"));
    for (const std::optional<std::string>& p :
         {std::optional<std::string>(), std::optional<std::string>((dir / "absent.csv").string()),
          std::optional<std::string>(dir.string()), std::optional<std::string>(bad)}) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(camel::load_abbreviations(p).empty());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

}  // namespace
