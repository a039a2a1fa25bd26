// What the input language leaves out, as the README's "What the system does
// not do" lists it, through the built program under -m aper (or the method a
// row names): one small module per line (or several), each refused where the
// construct stands (or where the line says the position points), refused
// later with a message, skipped with a warning or taken as the line says. The
// table and the README's list must name the same lines.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "tessar/parser.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// The Outcome decides what EachConstructIsRefusedWhereItStands checks: ParseError and Message need
// exit status 1, while Warning and Silent need exit status 0 and no [ERROR] line.
enum class Outcome {
    ParseError,  // refused, the parse error's row and column inside the «marked» text
    Message,     // refused with `text`, without a position in the file
    Warning,     // taken (exit status 0, no Error line), with the log line `text`
    Silent,      // taken without a warning or an Error line; the README line says how it is coded
};

// With the defaults, a row that gives only a line and a module expects a parse error under aper,
// so its module must mark the construct with « and ».
struct Row {
    const char* line;  // the README line: its first text in backquotes
    const char* module;
    Outcome outcome = Outcome::ParseError;
    const char* text = "";
    const char* method = "aper";  // the -m word
};

// Pastes body between the module header and END by literal concatenation, so body must be a string
// literal; the header line puts the body on the module's second row.
#define MODULE(body) "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n" body "\nEND\n"

// A CHOICE of `n` NULL alternatives, a0 to a<n-1>.
std::string wide_choice(int n) {
    // For n = 256 the alternatives run from a0 to a255; an n of 1 or less leaves a0 alone.
    std::string text = "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= CHOICE { a0 NULL";
    for (int i = 1; i < n; ++i) text += ", a" + std::to_string(i) + " NULL";
    return text + " }\nEND\n";
}
// Defined before kRows, which stores kChoice256.c_str(), so within this file the string is built
// first and the pointer refers to a live string throughout the tests.
const std::string kChoice256 = wide_choice(256);

// Information objects of a class with a type field, and a SEQUENCE whose
// open type they constrain.
#define OBJECTS(set)                                                                                      \
    MODULE("C ::= CLASS { &id INTEGER UNIQUE, &Value } WITH SYNTAX { ID &id TYPE &Value }\n" set          \
           "\nT ::= INTEGER\nF ::= SEQUENCE { id C.&id ({Ies}), value C.&Value ({Ies}{@id}) }")

// Where a value that cannot be read fails: the parse error's row and column
// count in the value's text, whose first character they point at.
const char* const kValueStart = R"(error position is : \"row[1], col[0]\")";

// A permitted alphabet that PER codes the characters by.
#define DIGITS "T ::= IA5String (FROM (\"0\"..\"9\"))"
// Matched as is under aper, uper and eper; the ber row takes the same module silently.
const char* const kDigitsRefused = "Type \"T\": the permitted alphabet FROM (\"0\"..\"9\") is not supported";

// Several rows may share one README line, since the set comparison keeps each line once. Where «
// and » appear, a parse error must point inside them, and every row whose outcome is ParseError
// needs both marks. For example, INTEGER (1«<..<»10) requires the reported column to fall on the
// <..< range of that row.
const Row kRows[] = {
    {"SET { … }", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= «SET {» a INTEGER }\nEND\n"},
    {"EXPORTS", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n«EXPORTS T;»\nT ::= INTEGER\nEND\n"},
    {"EXPORTS", "M DEFINITIONS AUTOMATIC TAGS «::=» BEGIN\nEXPORTS v, T;\nT ::= INTEGER\nv T ::= 1\nEND\n"},
    {"EXPORTS", "M «DEFINITIONS» ::= BEGIN\nEXPORTS v, T;\nT ::= INTEGER\nv T ::= 1\nEND\n"},
    {"FROM Module { … }",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nIMPORTS A «FROM N { itu-t (0) x (1) }»;\nT ::= INTEGER\nEND\n"},
    {"SEQUENCE SIZE (…) OF", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= «SEQUENCE SIZE (1..4) OF» INTEGER\nEND\n"},
    {"COMPONENTS OF",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nA ::= SEQUENCE { x INTEGER }\n"
     "T ::= SEQUENCE { «COMPONENTS OF A», b BOOLEAN }\nEND\n"},
    {"EXTENSIBILITY IMPLIED", "M DEFINITIONS AUTOMATIC TAGS «EXTENSIBILITY IMPLIED» ::= BEGIN\nT ::= INTEGER\nEND\n"},
    {"EXTENSIBILITY IMPLIED", "M «DEFINITIONS» EXTENSIBILITY IMPLIED ::= BEGIN\nT ::= INTEGER\nEND\n"},
    {"(SIZE (…), ...)", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= OCTET STRING «(SIZE (1..4), ...)»\nEND\n"},
    {"(SIZE (…), ...)", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= OCTET STRING «(SIZE (1) | SIZE (4))»\nEND\n"},
    {"ANY DEFINED BY",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= SEQUENCE { id INTEGER, v «ANY DEFINED BY id» }\nEND\n"},
    {"WITH COMPONENT",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nU ::= SEQUENCE OF INTEGER\nV ::= U («WITH COMPONENT» (0..7))\nEND\n"},
    {"^", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (1..10 «^» 5..20)\nEND\n"},
    {"^", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (1..10 «INTERSECTION» 5..20)\nEND\n"},
    {"^", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (1..10 «UNION» 20..30)\nEND\n"},
    {"^", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (1..10 «EXCEPT» 5)\nEND\n"},
    {"1<..<10", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (1«<..<»10)\nEND\n"},
    {"INTEGER (0..10) (1..5)", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER (0..10) «(1..5)»\nEND\n"},
    {"{ &id 1, &Type T }",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nC ::= CLASS { &id INTEGER UNIQUE, &Type }\n"
     "o C ::= { «&id 1, &Type BOOLEAN» }\nEND\n"},
    {"&Set CLASS", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nC ::= CLASS { &id INTEGER UNIQUE, «&Set D» }\nEND\n"},
    {"&Set CLASS", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nC ::= CLASS { &id INTEGER UNIQUE, «&Ids INTEGER» }\nEND\n"},
    {"&Set CLASS",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nD ::= CLASS { &code INTEGER } WITH SYNTAX { CODE &code }\n"
     "C ::= CLASS { &id INTEGER UNIQUE, «&obj D» } WITH SYNTAX { ID &id OBJ &obj }\n"
     "d1 D ::= { CODE 5 }\nc1 C ::= { ID 1 OBJ d1 }\nEND\n"},
    {"IA5String (FROM (…))", MODULE(DIGITS), Outcome::Message, kDigitsRefused},
    {"IA5String (FROM (…))", MODULE(DIGITS), Outcome::Message, kDigitsRefused, "uper"},
    {"IA5String (FROM (…))", MODULE(DIGITS), Outcome::Message, kDigitsRefused, "eper"},
    {"IA5String (FROM (…))", MODULE(DIGITS), Outcome::Silent, "", "ber"},
    {"INTEGER (Small)", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nSmall ::= INTEGER (1..2)\nT ::= INTEGER (Small)\nEND\n",
     Outcome::Message, "Type \"T\": the constraint (Small) names a type; a type as a constraint is not supported"},
    {"v {INTEGER:x} INTEGER ::= …", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n«v {INTEGER:x}» INTEGER ::= x\nEND\n"},
    {"v {INTEGER:x} INTEGER ::= …",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nC ::= CLASS { &id INTEGER UNIQUE } WITH SYNTAX { ID &id }\n"
     "«S {C:o} C» ::= { o }\nEND\n"},
    {"T ::= SEQUENCE { next T OPTIONAL }",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= SEQUENCE { a INTEGER, next T OPTIONAL }\nEND\n", Outcome::Message,
     "type T refers to itself recursively"},
    {"T ::= SEQUENCE { next T OPTIONAL }",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= SEQUENCE { a INTEGER, next U OPTIONAL }\nU ::= SEQUENCE OF T\nEND\n",
     Outcome::Message, "type U refers to itself recursively"},
    {"OBJECT IDENTIFIER", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= SEQUENCE { a OBJECT IDENTIFIER }\nEND\n",
     Outcome::Warning, "Unsupport ObjectIdentifier type, transfer it to NULL type"},
    {"{ iso org dod }", MODULE("o OBJECT IDENTIFIER ::= { iso org dod }"), Outcome::Message,
     "Failed to parse: \"{ iso org dod }\""},
    {"{ iso org dod }", MODULE("o OBJECT IDENTIFIER ::= { itu-t (0) identified-organization (4) }"), Outcome::Message,
     "Failed to parse: \"{ itu-t (0) identified-organization (4) }\""},
    {"{ iso org dod }", MODULE("o OBJECT IDENTIFIER ::= { iso 3 }"), Outcome::Message, "Failed to parse: \"{ iso 3 }\""},
    {"{ iso org dod }", MODULE("o OBJECT IDENTIFIER ::= { «1 3 6 1» }")},
    {"{ iso org dod }", MODULE("o OBJECT IDENTIFIER ::= { «iso 3 6» }")},
    {"{ iso org dod }", MODULE("a OBJECT IDENTIFIER ::= { iso 3 }\no OBJECT IDENTIFIER ::= { «a 6 1» }")},
    {"{ iso org dod }",
     MODULE("C ::= CLASS { &id OBJECT IDENTIFIER UNIQUE, &Value } WITH SYNTAX { ID &id TYPE &Value }\n"
            "Ies C ::= { { ID { iso org } TYPE T } }\nT ::= INTEGER\n"
            "F ::= SEQUENCE { id C.&id ({Ies}), value C.&Value ({Ies}{@id}) }"),
     Outcome::Message, "Type \"F\": the value \"{ iso org }\" of an object of the set \"Ies\" has no number"},
    {"M { 1 3 6 1 1 18 }", "M { «1» 3 6 1 1 18 } DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER\nEND\n"},
    {"M { 1 3 6 1 1 18 }", "M { «iso» org(3) dod(6) } DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= INTEGER\nEND\n"},
    {"{ a, ..., b, ..., c }", MODULE("T ::= SEQUENCE { a INTEGER, ..., b INTEGER, «...», c INTEGER }")},
    {"{ a, ..., b, ..., c }", MODULE("T ::= CHOICE { a INTEGER, ..., b INTEGER, «...», c INTEGER }")},
    {"/* a /* b */ c */", MODULE("/* a /* b */ «c */»\nT ::= INTEGER")},
    {"/* a /* b */ c */", MODULE("T ::= SEQUENCE {\n  a INTEGER, /* outer /* inner */ «still outer */»\n  b BOOLEAN\n}")},
    {"/* a /* b */ c */", MODULE("/* outer /* inner */\nT ::= INTEGER\n«*/»\nU ::= BOOLEAN")},
    {"a(i)", MODULE("i INTEGER ::= 3\nT ::= ENUMERATED { a«(i)», b }")},
    {"a(i)", MODULE("i INTEGER ::= 3\nT ::= INTEGER { a«(i)», b(4) }")},
    {"a(i)", MODULE("i INTEGER ::= 3\nT ::= BIT STRING { a«(i)», b(4) }")},
    {"CHOICE { a0 NULL, …, a255 NULL }", kChoice256.c_str(), Outcome::Message,
     "type T: 256 root alternatives do not fit in 8 bits"},
    {"DATE", MODULE("T ::= SEQUENCE { a DATE }"), Outcome::Message, "Type \"DATE\" not defined"},
    {"DATE", MODULE("T ::= SEQUENCE { a TIME-OF-DAY }"), Outcome::Message, "Type \"TIME-OF-DAY\" not defined"},
    {"DATE", MODULE("T ::= SEQUENCE { a TIME }"), Outcome::Message, "Type \"TIME\" not defined"},
    {"DATE", MODULE("T ::= SEQUENCE { a ANY }"), Outcome::Message, "Type \"ANY\" not defined"},
    {"DATE", MODULE("T ::= GeneralizedTime"), Outcome::Message, "Type \"GeneralizedTime\" not defined"},
    {"DATE", MODULE("T ::= NumericString (SIZE (1..4))"), Outcome::Message, "Type \"NumericString\" not defined"},
    {"DATE", MODULE("T ::= BMPString"), Outcome::Message, "Type \"BMPString\" not defined"},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a DATE-TIME «OPTIONAL», b INTEGER }")},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a DURATION «}»")},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a EXTERNAL «}»")},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a RELATIVE-OID «}»")},
    {"DATE-TIME", MODULE("T ::= RELATIVE-OID\n«U» ::= INTEGER")},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a CHARACTER «STRING» }")},
    {"DATE-TIME", MODULE("T ::= SEQUENCE { a EMBEDDED «PDV» }")},
    {"INTEGER ((1..2))", MODULE("T ::= INTEGER («(1..2)»)")},
    {"INTEGER ((1..2))", MODULE("T ::= OCTET STRING («(SIZE (1..2))»)")},
    {"{ &Type IDENTIFIED BY &id }",
     MODULE("C ::= CLASS { &id INTEGER UNIQUE, &Type } WITH SYNTAX { «&Type» IDENTIFIED BY &id }\nT ::= INTEGER")},
    {"{ &Type IDENTIFIED BY &id }",
     MODULE("C ::= CLASS { &id INTEGER UNIQUE, &Type } WITH SYNTAX { ID &id«,» TYPE &Type }\nT ::= INTEGER")},
    {"b BIT STRING (SIZE (16)) ::= 'ABCD'H", MODULE("b BIT STRING (SIZE (16)) ::= 'ABCD'H"), Outcome::Message,
     "Syntax error in BitStringValue script: \"'ABCD'H\"."},
    {"b BIT STRING (SIZE (16)) ::= 'ABCD'H", MODULE("b BIT STRING (SIZE (16)) ::= 'ABCD'H"), Outcome::Message,
     kValueStart},
    {"o OCTET STRING ::= '00000001'B", MODULE("o OCTET STRING ::= '00000001'B"), Outcome::Message,
     "Failed to parse: \"'00000001'B\""},
    {"o OCTET STRING ::= '00000001'B", MODULE("o OCTET STRING ::= '00000001'B"), Outcome::Message, kValueStart},
    {"w T ::= v", MODULE("T ::= INTEGER (0..10)\nv T ::= 5\nw T ::= v"), Outcome::Message,
     "Value \"w\" is written as the name of another value (\"v\"); write the value itself"},
    {"TYPE OCTET STRING", OBJECTS("Ies C ::= { { ID 1 TYPE OCTET STRING } | { ID 2 TYPE T } }"), Outcome::Warning,
     "Anonymous type constraint is not supported yet"},
    {"TYPE OCTET STRING", OBJECTS("Ies C ::= { { ID 1 TYPE OCTET STRING } | { ID 2 TYPE T } }"), Outcome::Warning,
     ">> Type constraint: \"OCTET STRING\""},
    {"TYPE OCTET STRING", OBJECTS("Ies C ::= { { ID 1 TYPE S1-Message } | { ID 2 TYPE T } }\nS1-Message ::= OCTET STRING"),
     Outcome::Silent},
    {"Four ::= Octets (SIZE (4))",
     MODULE("Octets ::= OCTET STRING (SIZE (1..8))\nFour ::= Octets (SIZE (4))\n"
            "Base ::= INTEGER (0..255)\nSmall ::= Base (0..7)"),
     Outcome::Silent},
};

#undef DIGITS
#undef OBJECTS
#undef MODULE

// The first text in backquotes of each item of the README's list.
std::set<std::string> readme_lines() {
    // The README is read from the source tree named by TESSAR_SOURCE_DIR.
    const std::string readme = read_file(fs::path(TESSAR_SOURCE_DIR) / "README.md");
    const std::size_t start = readme.find("\n### What the system does not do\n");
    EXPECT_NE(start, std::string::npos);
    // The EXPECT_NE has already failed; returning an empty set avoids start + 1, which would wrap
    // to 0 and scan the README from its start.
    if (start == std::string::npos) return {};
    std::set<std::string> lines;
    // start + 1 skips the newline before the heading, so the first getline consumes the heading
    // itself.
    std::istringstream in(readme.substr(start + 1));
    std::string line;
    std::getline(in, line);  // the heading
    // The list ends at the next line that begins with #, the following heading, or at the end of
    // the file.
    while (std::getline(in, line) && line.rfind("#", 0) != 0) {
        if (line.rfind("- `", 0) != 0) continue;
        // Only items that begin with "- `" count, and the text runs from after that backquote to
        // the next one, so "- `SET { … }` …" gives SET { … }.
        lines.insert(line.substr(3, line.find('`', 3) - 3));
    }
    return lines;
}

// Both directions are checked: a README line without a row and a row whose line is missing from
// the README each make the sets differ.
TEST(UnsupportedEndToEnd, TheReadmeListsWhatTheTableChecks) {
    std::set<std::string> rows;
    for (const Row& r : kRows) rows.insert(r.line);
    EXPECT_EQ(readme_lines(), rows);
}

TEST(UnsupportedEndToEnd, EachConstructIsRefusedWhereItStands) {
    const std::string open = "«", close = "»";
    for (const Row& r : kRows) {
        std::string text = r.module;
        SCOPED_TRACE(text);
        // The marks are UTF-8 characters of more than one byte, so their sizes come from the
        // strings. Only the first « and » are removed; after both erases, from is the first marked
        // byte and to is the byte just after the marked text, both in the stripped text.
        const std::size_t from = text.find(open);
        if (from != std::string::npos) text.erase(from, open.size());
        const std::size_t to = text.find(close);
        if (to != std::string::npos) text.erase(to, close.size());
        TempDir dir;
        write_file(dir / "m.asn", text);
        // The method is traced because one module runs under several -m words.
        SCOPED_TRACE(r.method);
        const auto run = run_cli({"-i", "m.asn", "-m", r.method, "cc"}, dir.path());
        // Warning and Silent rows must compile; a Silent row must also print no WARN.
        if (r.outcome == Outcome::Warning || r.outcome == Outcome::Silent) {
            EXPECT_EQ(run.exit_status, 0) << run.out;
            EXPECT_EQ(run.out.find("[ERROR]"), std::string::npos) << run.out;
            if (r.outcome == Outcome::Warning) EXPECT_NE(run.out.find(r.text), std::string::npos) << run.out;
            else EXPECT_EQ(run.out.find("WARN"), std::string::npos) << run.out;
            continue;
        }
        // Every other row must fail with exit status 1; a Message row needs only its text
        // somewhere on standard output.
        EXPECT_EQ(run.exit_status, 1) << run.out;
        if (r.outcome == Outcome::Message) {
            EXPECT_NE(run.out.find(r.text), std::string::npos) << run.out;
            continue;
        }
        // A parse-error row without both marks cannot be checked and stops here.
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        std::smatch m;
        // Only the first row and column pair in the output is used.
        ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"re("row\[(\d+)\], col\[(\d+)\]")re"))) << run.out;
        const std::size_t row = std::stoul(m[1]), col = std::stoul(m[2]);
        // row_col reads the same stripped text, so the reported position and the marks are counted
        // the same way; to - 1 is the last marked byte.
        const auto [first_row, first_col] = tessar::parser::row_col(text, from);
        const auto [last_row, last_col] = tessar::parser::row_col(text, to - 1);
        EXPECT_EQ(row, first_row);
        // The marked text must stay on one row, and the column may point anywhere from its first
        // byte to its last.
        EXPECT_EQ(first_row, last_row);
        EXPECT_GE(col, first_col);
        EXPECT_LE(col, last_col);
    }
}

}  // namespace
