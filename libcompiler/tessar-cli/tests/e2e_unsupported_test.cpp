// What the input language leaves out, as the README's "What the system does
// not do" lists it, through the built program: one small module per line (or
// several), each refused where the construct stands. The table and the
// README's list must name the same lines.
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

enum class Outcome {
    ParseError,  // refused, the parse error's row and column inside the «marked» text
    Message,     // refused with `text`, without a position
    Warning,     // taken, with the warning `text`
};

struct Row {
    const char* line;  // the README line: its first text in backquotes
    const char* module;
    Outcome outcome = Outcome::ParseError;
    const char* text = "";
};

const Row kRows[] = {
    {"SET { … }", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= «SET {» a INTEGER }\nEND\n"},
    {"EXPORTS", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n«EXPORTS T;»\nT ::= INTEGER\nEND\n"},
    {"FROM Module { … }",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nIMPORTS A «FROM N { itu-t (0) x (1) }»;\nT ::= INTEGER\nEND\n"},
    {"SEQUENCE SIZE (…) OF", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= «SEQUENCE SIZE (1..4) OF» INTEGER\nEND\n"},
    {"COMPONENTS OF",
     "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nA ::= SEQUENCE { x INTEGER }\n"
     "T ::= SEQUENCE { «COMPONENTS OF A», b BOOLEAN }\nEND\n"},
    {"EXTENSIBILITY IMPLIED", "M DEFINITIONS AUTOMATIC TAGS «EXTENSIBILITY IMPLIED» ::= BEGIN\nT ::= INTEGER\nEND\n"},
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
    {"IA5String (FROM (…))", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nT ::= IA5String (FROM (\"0\"..\"9\"))\nEND\n",
     Outcome::Message, "Type \"T\": the permitted alphabet FROM (\"0\"..\"9\") is not supported"},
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
};

// The first text in backquotes of each item of the README's list.
std::set<std::string> readme_lines() {
    const std::string readme = read_file(fs::path(TESSAR_SOURCE_DIR) / "README.md");
    const std::size_t start = readme.find("\n### What the system does not do\n");
    EXPECT_NE(start, std::string::npos);
    if (start == std::string::npos) return {};
    std::set<std::string> lines;
    std::istringstream in(readme.substr(start + 1));
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line) && line.rfind("#", 0) != 0) {
        if (line.rfind("- `", 0) != 0) continue;
        lines.insert(line.substr(3, line.find('`', 3) - 3));
    }
    return lines;
}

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
        const std::size_t from = text.find(open);
        if (from != std::string::npos) text.erase(from, open.size());
        const std::size_t to = text.find(close);
        if (to != std::string::npos) text.erase(to, close.size());
        TempDir dir;
        write_file(dir / "m.asn", text);
        const auto run = run_cli({"-i", "m.asn", "-m", "aper", "cc"}, dir.path());
        if (r.outcome == Outcome::Warning) {
            EXPECT_EQ(run.exit_status, 0) << run.out;
            EXPECT_NE(run.out.find(r.text), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.exit_status, 1) << run.out;
        if (r.outcome == Outcome::Message) {
            EXPECT_NE(run.out.find(r.text), std::string::npos) << run.out;
            continue;
        }
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"re("row\[(\d+)\], col\[(\d+)\]")re"))) << run.out;
        const std::size_t row = std::stoul(m[1]), col = std::stoul(m[2]);
        const auto [first_row, first_col] = tessar::parser::row_col(text, from);
        const auto [last_row, last_col] = tessar::parser::row_col(text, to - 1);
        EXPECT_EQ(row, first_row);
        EXPECT_EQ(first_row, last_row);
        EXPECT_GE(col, first_col);
        EXPECT_LE(col, last_col);
    }
}

}  // namespace
