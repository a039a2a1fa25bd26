// The comparison report's CSV: the exact bytes the writer gives for awkward
// fields, the reader getting the same fields back, and the texts the reader
// refuses.
#include <gtest/gtest.h>

#include "xcompiler/csv.h"

namespace {

namespace csv = tessar_cli::csv;

// Each field is written between two plain fields under a three-column header, then read back.
// Quoting happens only for a comma, quote, CR or LF, and inner quotes are doubled. For example,
// say "hi" is written as "say ""hi""". Blanks at either end, a full-width comma and a mid-field
// byte-order mark stay unquoted.
TEST(Csv, AwkwardFieldsAreQuotedOnlyWhenNeededAndReadBack) {
    struct Row {
        const char* name;
        std::string field;
        std::string written;  // the field as it stands in the record
    };
    const Row rows[] = {
        {"plain", "R.SEQ.E.02", "R.SEQ.E.02"},
        {"empty", "", ""},
        {"blanks kept", "  a b  ", "  a b  "},
        {"comma", "a,b", "\"a,b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"LF", "a\nb", "\"a\nb\""},
        {"CR", "a\rb", "\"a\rb\""},
        {"CRLF", "a\r\nb", "\"a\r\nb\""},
        {"list of names", "[\"a\", \"b\"]", "\"[\"\"a\"\", \"\"b\"\"]\""},
        {"full-width comma", "约束变化，请检查", "约束变化，请检查"},
        {"byte-order mark inside", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string text;
        // The header record is needed because the reader never returns the first record as data.
        csv::append_record(text, {"h1", "h2", "h3"});
        csv::append_record(text, {"x", r.field, "y"});
        // Every record ends with a lone LF, so a CR inside a field is always quoted.
        EXPECT_EQ(text, "h1,h2,h3\nx," + r.written + ",y\n");

        // The reader's result tests false on refusal; otherwise it holds the data rows only.
        auto back = csv::read_three_columns(text);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->size(), 1u);
        EXPECT_EQ((*back)[0], (csv::ThreeColumns{"x", r.field, "y"}));
    }
}

// The first non-blank record is always taken as the header and dropped, whatever it holds. Line
// ends may be LF, CRLF or a lone CR, blank lines are skipped, and a last row without a line end
// still counts. A leading byte-order mark is removed even when the header then opens with a quote.
TEST(Csv, ReaderTakesThreeColumnsAfterTheHeader) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<csv::ThreeColumns> rows;
    };
    const Row rows[] = {
        {"empty file", "", {}},
        {"header only", "a,b,c\n", {}},
        {"header without line end", "a,b,c", {}},
        {"last row without line end", "a,b,c\nT,m,R", {{"T", "m", "R"}}},
        {"empty fields", "a,b,c\nT,,R\n,,\n", {{"T", "", "R"}, {"", "", ""}}},
        {"CRLF and CR", "a,b,c\r\nT,m,R\rU,n,S\r\n", {{"T", "m", "R"}, {"U", "n", "S"}}},
        {"blank lines skipped", "\na,b,c\n\n\nT,m,R\n\n", {{"T", "m", "R"}}},
        {"byte-order mark before a quoted header", "\xEF\xBB\xBF\"a\",b,c\nT,m,R\n", {{"T", "m", "R"}}},
        {"quoted line break", "a,b,c\n\"T\n2\",m,R\n", {{"T\n2", "m", "R"}}},
        {"header row not used as data", "T,m,R\nU,n,S\n", {{"U", "n", "S"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto got = csv::read_three_columns(r.text);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, r.rows);
    }
}

// Each text makes the whole read fail rather than skipping one row. The width check covers the
// header as well, and a trailing comma adds a fourth, empty field. Quote errors are an unclosed
// quote, text after a closing quote, and a quote inside an unquoted field.
TEST(Csv, ReaderRefusesRowsOfOtherWidthAndMalformedRows) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"two columns", "a,b,c\nT,m\n"},
        {"four columns", "a,b,c\nT,m,R,x\n"},
        {"trailing comma makes four", "a,b,c\nT,m,R,\n"},
        {"header of other width", "a,b\nT,m,R\n"},
        {"quote left open", "a,b,c\n\"T,m,R\n"},
        {"text after a closing quote", "a,b,c\n\"T\"x,m,R\n"},
        {"quote inside an unquoted field", "a,b,c\nT\"x,m,R\n"},
        {"malformed header", "\"a,b,c\nT,m,R\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(csv::read_three_columns(r.text));
    }
}

}  // namespace
