// The ccjaq limits file: what reading keeps, logs and stops on, and the
// checks of a compiled module against it.
#include <gtest/gtest.h>

#include <functional>

#include "jaq_support.h"
#include "tessar-log/log.h"
#include "xcompiler/cc_jaq_limits.h"

namespace {

using namespace tessar_cli::cc_jaq;

// Builds one "names" entry by pasting the three arguments in as raw JSON text, so callers quote
// texts themselves: entry("\"M\"", "8", "1") gives {"macro": "M", "value": 8, "override": 1}. A
// bare 7 for the macro or "\"5\"" for the value gives a wrongly typed field on purpose.
std::string entry(const char* macro, const char* value, const char* override_mode) {
    return std::string("{\"macro\": ") + macro + ", \"value\": " + value + ", \"override\": " + override_mode + "}";
}

// One case of the reading table: a label for SCOPED_TRACE, the file text, and the style handed to
// read_limits. When stop is set, the read must stop and error_lines and check go unused. When it
// is empty, the read must yield a LimitsFile.
struct ReadRow {
    const char* what;
    std::string text;
    const char* style;
    // A stop: whether it is fatal and its message; else the checks below.
    std::optional<LimitsStop> stop;
    // These are matched only as suffixes of the logged lines, so the log's own prefix need not be
    // spelled out. Their number must equal the number of lines logged.
    std::vector<std::string> error_lines;  // the Error lines, in order, as they end
    // Called only for rows without a stop. It holds the expectations on the LimitsFile that was
    // read.
    std::function<void(const LimitsFile&)> check;
};

// Each row goes through read_limits with stdout captured, so both the returned variant and every
// line the reader logs are checked.
TEST(JaqLimitsFile, Reading) {
    // The level is set before any capture, so the Error lines the rows expect are logged whatever
    // level an earlier test left behind.
    tessar_log::set_level(tessar_log::Level::Info);
    // The text that ends each Error line of an entry with an empty macro. The row below expects it
    // three times, and the third line must end with "[ERROR] " followed by it.
    const std::string empty_macro = "InvalidLimitName(\"Limit { macro_name: \\\"\\\", value: 5, generate: true }\")";
    // In these rows the fatal flag of a stop is true only for an unknown style. Every check of the
    // file's content stops with fatal false.
    const ReadRow rows[] = {
        {"not JSON", "{", "std", LimitsStop{false, "limits file: the text is not valid JSON"}, {}, {}},
        {"root not an object", "[]", "std", LimitsStop{false, "limits file: the root is not an object"}, {}, {}},
        {"no spec", "{}", "std", LimitsStop{false, "limits file: \"spec\" is missing"}, {}, {}},
        {"spec not an object", R"({"spec": 1})", "std", LimitsStop{false, "limits file: \"spec\" is not an object"},
         {}, {}},
        {"names not an object", R"({"spec": {"names": []}})", "std",
         LimitsStop{false, "limits file: \"spec\" \"names\" is not an object"}, {}, {}},
        {"entry not an object", R"({"spec": {"names": {"A": 1}}})", "std",
         LimitsStop{false, "limits file: the entry \"A\" is not an object"}, {}, {}},
        {"value as a fraction", R"({"spec": {"names": {"A": )" + entry("\"M\"", "2.0", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"value\" of \"A\" is missing or not an unsigned 64-bit integer"}, {}, {}},
        {"negative value", R"({"spec": {"names": {"A": )" + entry("\"M\"", "-1", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"value\" of \"A\" is missing or not an unsigned 64-bit integer"}, {}, {}},
        {"value as a text", R"({"spec": {"names": {"A": )" + entry("\"M\"", "\"5\"", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"value\" of \"A\" is missing or not an unsigned 64-bit integer"}, {}, {}},
        {"value with an exponent", R"({"spec": {"names": {"A": )" + entry("\"M\"", "1e3", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"value\" of \"A\" is missing or not an unsigned 64-bit integer"}, {}, {}},
        {"override missing", R"({"spec": {"names": {"A": {"macro": "M", "value": 1}}}})", "std",
         LimitsStop{false, "limits file: \"override\" of \"A\" is missing or not an unsigned 64-bit integer"}, {}, {}},
        {"macro not a text", R"({"spec": {"names": {"A": )" + entry("7", "1", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"macro\" of \"A\" is missing or not a text"}, {}, {}},
        // Our own: the macro is pasted into the limits header and the arrays.
        {"macro with C after it", R"({"spec": {"names": {"A": )" + entry("\"M 8; int x\"", "8", "1") + "}}}", "std",
         LimitsStop{false, "limits file: \"macro\" of \"A\" is no C identifier: \"M 8; int x\""}, {}, {}},
        {"macro that begins with a digit", R"({"spec": {"names": {"A": )" + entry("\"8M\"", "8", "0") + "}}}", "std",
         LimitsStop{false, "limits file: \"macro\" of \"A\" is no C identifier: \"8M\""}, {}, {}},
        // Our own: defined in the limits header, it would replace a platform type.
        {"macro named like a platform type", R"({"spec": {"names": {"A": )" + entry("\"UINT8\"", "8", "1") + "}}}",
         "tarvo", LimitsStop{false, "limits file: \"macro\" of \"A\" is a type name of the platform headers: \"UINT8\""},
         {}, {}},
        {"macro named like a Tarvo type", R"({"spec": {"names": {"A": )" + entry("\"QVX_CHAR\"", "8", "0") + "}}}",
         "std", LimitsStop{false, "limits file: \"macro\" of \"A\" is a type name of the platform headers: \"QVX_CHAR\""},
         {}, {}},
        // Our own: header names are written between the quotes of #include lines.
        {"include with a quote", R"({"spec": {"includes": ["a.h\"\nint x;//"]}})", "std",
         LimitsStop{false, "limits file: an element of \"spec\" \"includes\" cannot stand in an #include line: "
                           "\"a.h\\\"\\nint x;//\""},
         {}, {}},
        {"table include with a line break", R"({"spec": {}, "codec_table_includes": ["a.h\nint x;"]})", "std",
         LimitsStop{false, "limits file: an element of \"codec_table_includes\" cannot stand in an #include line: "
                           "\"a.h\\nint x;\""},
         {}, {}},
        {"includes not an array", R"({"spec": {"includes": "a.h"}})", "std",
         LimitsStop{false, "limits file: \"spec\" \"includes\" is not an array"}, {}, {}},
        {"scalable with a number", R"({"spec": {"scalable": ["A", 1]}})", "std",
         LimitsStop{false, "limits file: an element of \"spec\" \"scalable\" is not a text"}, {}, {}},
        {"style with a capital", R"({"spec": {}})", "Kiv", LimitsStop{true, "Unknown style: Kiv"}, {}, {}},
        // The style is read before any entry: its stop comes first.
        {"bad style and bad entry", R"({"spec": {"names": {"A": 1}}})", "qvx", LimitsStop{true, "Unknown style: qvx"},
         {}, {}},
        {"empty spec", R"({"spec": {}})", "std", std::nullopt, {},
         [](const LimitsFile& f) {
             // With "spec" empty, every map, list and set stays empty and packnum is 1. The three
             // optional top-level fields stay unset.
             EXPECT_TRUE(f.spec.type2limit.empty());
             EXPECT_TRUE(f.spec.limit2value.empty());
             EXPECT_TRUE(f.spec.includes.empty());
             EXPECT_TRUE(f.spec.scalables.empty());
             EXPECT_EQ(f.spec.packnum, 1);
             EXPECT_EQ(f.style, Style::Std);
             EXPECT_FALSE(f.variable_prefix || f.codec_table_includes || f.interface_includes);
         }},
        {"zero value, product macro, includes, scalables, prefix",
         R"({"spec": {"names": {"B": )" + entry("\"MB\"", "0", "1") + ", \"A\": " + entry("\"MA\"", "18446744073709551615", "0") +
             R"(}, "includes": ["p.h", "q.h"], "scalable": ["Outer-list", "Plain"]},
             "variable_prefix": "SEC", "codec_table_includes": ["t.h", 5], "interface_includes": "i.h"})",
         "kiv", std::nullopt, {},
         [](const LimitsFile& f) {
             // 18446744073709551615 is the largest unsigned 64-bit value, and it is kept whole.
             // Override 0 reads as false in the Limit's third field and override 1 as true, as the
             // next line shows.
             EXPECT_EQ(f.spec.type2limit.at("A"), (Limit{"MA", 18446744073709551615ULL, false}));
             EXPECT_EQ(f.spec.type2limit.at("B"), (Limit{"MB", 0, true}));
             // Only MB lands in limit2value; MA, whose override is 0, does not. MB's value of 0 is
             // kept, so zero is no reason to drop an entry.
             EXPECT_EQ(f.spec.limit2value, (std::map<std::string, std::uint64_t>{{"MB", 0}}));
             EXPECT_EQ(f.spec.includes, (std::vector<std::string>{"p.h", "q.h"}));
             // The dash of "Outer-list" becomes "::", while "Plain" is kept as written.
             EXPECT_EQ(f.spec.scalables, (std::set<std::string>{"Outer::list", "Plain"}));
             // packnum is 4 in this row, where the style is kiv, against 1 in the Std row above.
             EXPECT_EQ(f.spec.packnum, 4);
             EXPECT_EQ(f.style, Style::Kiv);
             EXPECT_EQ(f.variable_prefix, "SEC");
             // The number 5 in codec_table_includes is dropped without a stop. interface_includes
             // given as a text rather than an array stays unset. Wrong types in "spec" includes or
             // scalable stop the read instead, as the rows above show.
             EXPECT_EQ(f.codec_table_includes, (std::vector<std::string>{"t.h"}));
             EXPECT_FALSE(f.interface_includes);
             EXPECT_FALSE(f.spec.err_limit_redefined);
         }},
        {"empty macro: three Error lines, entry dropped",
         R"({"spec": {"names": {"A": )" + entry("\"\"", "5", "1") + ", \"B\": " + entry("\"MB\"", "3", "1") + "}}}",
         "tarvo", std::nullopt, {empty_macro, empty_macro, "[ERROR] " + empty_macro},
         [](const LimitsFile& f) {
             // The entry with the empty macro is dropped and only B remains. The read still
             // succeeds, after the three Error lines.
             EXPECT_EQ(f.spec.type2limit.size(), 1u);
             EXPECT_EQ(f.spec.limit2value, (std::map<std::string, std::uint64_t>{{"MB", 3}}));
             EXPECT_EQ(f.style, Style::Tarvo);
         }},
        {"one macro, equal values", R"({"spec": {"names": {"A": )" + entry("\"M\"", "4", "1") + ", \"B\": " +
                                        entry("\"M\"", "4", "1") + "}}}",
         "std", std::nullopt, {},
         [](const LimitsFile& f) {
             // Two entries with one macro and equal values leave a single macro in limit2value and
             // no redefinition flag.
             EXPECT_EQ(f.spec.limit2value.size(), 1u);
             EXPECT_FALSE(f.spec.err_limit_redefined);
         }},
        // The entry whose IeName sorts last wins, whatever the file's order.
        {"one macro, different values", R"({"spec": {"names": {"Z": )" + entry("\"M\"", "9", "1") + ", \"A\": " +
                                            entry("\"M\"", "5", "1") + "}}}",
         "std", std::nullopt, {"[ERROR] Limit redefined with differenct value: \"M\": 9 <-> 5"},
         [](const LimitsFile& f) {
             // Z sorts after A, so its 9 is kept over A's 5. The flag raised here is what the
             // module check later reports as LimitMacroRedefined.
             EXPECT_EQ(f.spec.limit2value.at("M"), 9u);
             EXPECT_TRUE(f.spec.err_limit_redefined);
         }},
    };
    // Every row follows the same order: capture, read, collect the lines, then assert.
    for (const ReadRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Capture starts before read_limits so that each line it logs is collected.
        // GetCapturedStdout ends the capture before any ASSERT can leave the iteration, so a
        // failing row cannot leave stdout redirected.
        testing::internal::CaptureStdout();
        const auto read = read_limits(r.text, std::string(r.style));
        const auto lines = jaq_support::plain_lines(testing::internal::GetCapturedStdout());
        if (r.stop) {
            const auto* stop = std::get_if<LimitsStop>(&read);
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop->fatal, r.stop->fatal);
            EXPECT_EQ(stop->message, r.stop->message);
            // A stop must be silent: no row that stops logs any line.
            EXPECT_TRUE(lines.empty());
            continue;
        }
        const auto* file = std::get_if<LimitsFile>(&read);
        // When a row expected a file but got a stop, the stop's message is printed with the
        // failure.
        ASSERT_NE(file, nullptr) << std::get<LimitsStop>(read).message;
        // The exact count makes any extra logged line fail. The loop then requires each line to
        // start with "[ERROR] " and end with the row's text, leaving the middle free.
        ASSERT_EQ(lines.size(), r.error_lines.size()) << testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("[ERROR] ", 0), 0u) << lines[i];
            EXPECT_TRUE(lines[i].ends_with(r.error_lines[i])) << lines[i];
        }
        r.check(*file);
    }
    // With no style given (nullopt), the read falls back to Std.
    EXPECT_EQ(std::get<LimitsFile>(read_limits(R"({"spec": {}})", std::nullopt)).style, Style::Std);
}

// A module with each kind of sized type the limit check handles: fixed and bounded octet strings,
// bit strings whose bit bounds are checked in octets, a bounded and an empty list, and an INTEGER
// that takes no limit entry. The list inside Outer is configured under the IeName Outer-inner.
constexpr const char* kSized = R"(Sized DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Small ::= OCTET STRING (SIZE (1..4))
Four ::= OCTET STRING (SIZE (4))
Five ::= OCTET STRING (SIZE (1..5))
Free ::= OCTET STRING
Bits40 ::= BIT STRING (SIZE (1..40))
Bits32 ::= BIT STRING (SIZE (32))
Bits160 ::= BIT STRING (SIZE (1..160))
List ::= SEQUENCE (SIZE (2..8)) OF BOOLEAN
None ::= SEQUENCE (SIZE (0)) OF BOOLEAN
Num ::= INTEGER (0..7)
Outer ::= SEQUENCE { inner SEQUENCE (SIZE (1..10)) OF BOOLEAN }
END
)";

// One case of the module check: a label, the text pasted between the braces of "names", the error
// kind pre_export must fail with (or none for success), and the expected last Error line.
struct CheckRow {
    const char* what;
    std::string names;  // the members of "names"
    std::optional<tessar::Error::Kind> error;
    std::string line;  // the last log line at Error, or "" for none
};

// Each row builds kSized against a config made from its names, runs pre_export, and checks the
// result's kind and the last Error line logged.
TEST(JaqLimitsFile, ChecksAgainstTheModule) {
    tessar_log::set_level(tessar_log::Level::Info);
    using K = tessar::Error::Kind;
    // Entries that make every sized type of kSized pass.
    const std::string pass = R"("Small": {"macro": "M_SMALL", "value": 4, "override": 1},
        "Five": {"macro": "M_FIVE", "value": 5, "override": 1},
        "Free": {"macro": "M_FREE", "value": 100, "override": 0},
        "Bits40": {"macro": "M_B40", "value": 5, "override": 1},
        "Bits160": {"macro": "M_B160", "value": 20, "override": 1},
        "List": {"macro": "M_LIST", "value": 2, "override": 1},
        "Outer-inner": {"macro": "M_INNER", "value": 10, "override": 1})";
    // Appends one more entry to the full passing set, for rows that add a type or macro rather
    // than replace one.
    auto with = [&](const std::string& extra) { return pass + ", " + extra; };
    // Rebuilds pass without the entry of one IeName. For each other name it finds the entry's
    // start at "\"Name\":" and cuts up to the next '}', which works because no entry in pass nests
    // an object. For example, without("Five") joins the other six entries with ", ".
    auto without = [&](const std::string& ie) {
        std::string out;
        for (const std::string line : {"Small", "Five", "Free", "Bits40", "Bits160", "List", "Outer-inner"}) {
            if (line == ie) continue;
            const auto at = pass.find("\"" + line + "\":");
            const auto end = pass.find('}', at);
            out += (out.empty() ? "" : ", ") + pass.substr(at, end + 1 - at);
        }
        return out;
    };
    // Rows that change an entry first drop it with without and then append the new one, so each
    // IeName appears once in "names".
    const CheckRow rows[] = {
        {"every sized type configured", pass, std::nullopt, ""},
        {"OCTET STRING (SIZE (1..5)) without entry", without("Five"), K::UnconfiguredLimitName,
         "[ERROR] Upper limit of the array list not configured in _tweak.json file. IeName:Five. Spec in ASN proto "
         "file Some(5)"},
        // Our own: an array sized 0 would drop every octet, so a variable
        // size of at most 4 needs its entry too ...
        {"OCTET STRING (SIZE (1..4)) without entry", without("Small"), K::UnconfiguredLimitName,
         "[ERROR] Upper limit of the array list not configured in _tweak.json file. IeName:Small. Spec in ASN "
         "proto file Some(4)"},
        // ... and so does a string without bound.
        {"OCTET STRING without entry", without("Free"), K::UnconfiguredLimitName,
         "[ERROR] Upper limit of the array list not configured in _tweak.json file. IeName:Free. Spec in ASN proto "
         "file None"},
        // The bound of a BIT STRING counts octets: 40 bits are 5.
        {"BIT STRING (SIZE (1..40)) without entry", without("Bits40"), K::UnconfiguredLimitName,
         "[ERROR] Upper limit of the array list not configured in _tweak.json file. IeName:Bits40. Spec in ASN "
         "proto file Some(5)"},
        {"inner list without entry", without("Outer-inner"), K::UnconfiguredLimitName,
         "[ERROR] Upper limit of the array list not configured in _tweak.json file. IeName:Outer::inner. Spec in "
         "ASN proto file Some(10)"},
        {"value above the upper bound",
         without("List") + R"(, "List": {"macro": "M_LIST", "value": 9, "override": 1})", K::InvalidLimitName,
         "[ERROR] Invalid limit specificion. IeName: List. Macro name: M_LIST, Macro Value : 9, lb: Some(2) ub: "
         "Some(8)"},
        {"value below the lower bound",
         without("List") + R"(, "List": {"macro": "M_LIST", "value": 1, "override": 1})", K::InvalidLimitName,
         "[ERROR] Invalid limit specificion. IeName: List. Macro name: M_LIST, Macro Value : 1, lb: Some(2) ub: "
         "Some(8)"},
        // A BIT STRING limit counts octets, as liborvane reads it.
        {"BIT STRING limit in bits",
         without("Bits160") + R"(, "Bits160": {"macro": "M_B160", "value": 160, "override": 1})",
         K::InvalidLimitName,
         "[ERROR] Invalid limit specificion. IeName: Bits160. Macro name: M_B160, Macro Value : 160, lb: Some(1) "
         "ub: Some(20)"},
        // Our own: a macro of 0 for an array that must hold items.
        {"zero for a string without lower bound",
         without("Free") + R"(, "Free": {"macro": "M_FREE", "value": 0, "override": 1})", K::InvalidLimitName,
         "[ERROR] Invalid limit specificion. IeName: Free. Macro name: M_FREE, Macro Value : 0, lb: None ub: None"},
        {"zero for a list of size 0", with(R"("None": {"macro": "M_NONE", "value": 0, "override": 1})"),
         std::nullopt, ""},
        {"fixed string held in an integer", with(R"("Four": {"macro": "M_FOUR", "value": 4, "override": 1})"),
         std::nullopt, ""},
        {"entry for an INTEGER", with(R"("Num": {"macro": "M_NUM", "value": 4, "override": 1})"),
         K::UnusedLimitName, "[ERROR] Unused limit specifician config Num in json file"},
        {"entry for no type", with(R"("Gone": {"macro": "M_GONE", "value": 4, "override": 1})"), K::UnusedLimitName,
         "[ERROR] Unused limit specifician config Gone in json file"},
        {"one macro generated and referenced",
         without("Five") + R"(, "Five": {"macro": "M_SMALL", "value": 5, "override": 0})",
         K::LimitMacroWithDiffOverride, "[ERROR] Limit defined with differenced override mode: \"M_SMALL\": 4"},
        // Logged while reading; the run fails once every other check passed.
        {"one macro, two values",
         without("Five") + R"(, "Five": {"macro": "M_SMALL", "value": 5, "override": 1})",
         K::LimitMacroRedefined, "[ERROR] Limit redefined with differenct value: \"M_SMALL\": 4 <-> 5"},
    };
    for (const CheckRow& r : rows) {
        SCOPED_TRACE(r.what);
        testing::internal::CaptureStdout();
        // The row's entries are wrapped into a whole limits file with no style given.
        const auto cfg = jaq_support::config("{\"spec\": {\"names\": {" + r.names + "}}}");
        const auto built = jaq_support::build(*cfg, kSized, "sized");
        // pre_export runs only when build returned a generator; otherwise result is a
        // default-constructed Result.
        auto result = built.generator ? built.generator->pre_export() : tessar::Result<void>{};
        const auto lines = jaq_support::plain_lines(testing::internal::GetCapturedStdout());
        // Asserted only after the capture has ended, so a failed build cannot leave stdout
        // captured for the next row.
        ASSERT_EQ(built.error, "");
        if (r.error) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().kind(), *r.error);
        } else {
            EXPECT_TRUE(result.ok()) << result.error();
        }
        // Only the last Error line is compared, so earlier Error lines a row may log go unchecked.
        // An empty string means no Error line was logged at all.
        std::string last;
        for (const std::string& l : lines) {
            if (l.rfind("[ERROR] ", 0) == 0) last = l;
        }
        EXPECT_EQ(last, r.line);
    }
}

}  // namespace
