/*
 * Tests for five things. Enumerated types must number their unnamed items, root before extension,
 * and a repeated value must fail with BreakX680 and be logged. INTEGER named-value lists must keep
 * each item's text position and leave unparsed numbers empty. escape_bytes_hex must write each
 * byte as lowercase hex. NamedType must keep its EXPORT, WHEN and EXEC clauses. Each type text
 * goes through type_of inside logged, so a failing case is checked by the value its log line names
 * rather than by the error alone.
 */
#include "tessar/syntax/namedvalue.h"

#include <gtest/gtest.h>

#include "tessar/syntax/builtin/enumerated.h"
#include "tessar/syntax/namedtype.h"
#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// "name=value" per item, root items then "|" then extension items.
std::string numbered(const NamedElemList& l) {
    std::string s;
    // Root items end with a space and extension items start with one, so an empty extension gives
    // "b=0 a=1 |". The expected strings show each list kept in value order rather than written
    // order.
    for (const auto& e : l.root) s += e.name + "=" + i128_dec(*e.value) + " ";
    s += "|";
    for (const auto& e : l.ext) s += " " + e.name + "=" + i128_dec(*e.value);
    return s;
}

TEST(EnumeratedNumbering, Table) {
    struct Case {
        const char* type;
        const char* result;  // numbered lists, or the repeated value
    };
    const Case cases[] = {
        {"ENUMERATED { a, b(0) }", "b=0 a=1 |"},
        {"ENUMERATED { a, b, c(5), d }", "a=0 b=1 d=2 c=5 |"},
        {"ENUMERATED { a, ..., b, c(5), d }", "a=0 | b=1 c=5 d=6"},
        {"ENUMERATED { a(1), ..., b }", "a=1 | b=0"},
        {"ENUMERATED { a(3), b, c, d, e }", "b=0 c=1 d=2 a=3 e=4 |"},
        // An unnumbered addition skips values that are taken.
        {"ENUMERATED { a(0), b(1), ..., c }", "a=0 b=1 | c=2"},
        {"ENUMERATED { a, b, ..., c(7), d(3), e }", "a=0 b=1 | d=3 c=7 e=8"},
        {"ENUMERATED { a(1), b(1) }", "repeat 1"},
        {"ENUMERATED { a, ..., b(0) }", "repeat 0"},
        {"ENUMERATED { a, ..., b, c(1) }", "repeat 1"},
        {"ENUMERATED { a(-0x10), b }", "a=-16 b=0 |"},
        {"ENUMERATED { a(+0x10), b }", "a=0 b=1 |"},
        {"ENUMERATED { a(170141183460469231731687303715884105727), ..., b }",
         "a=170141183460469231731687303715884105727 | b=0"},
    };
    for (const auto& c : cases) {
        std::string log;
        // def starts as a placeholder error so it exists before the logged lambda assigns the real
        // result.
        Res<TypeDef> def = Err{Error::Impossible("")};
        log = logged([&] { def = type_of(c.type); });
        std::string got;
        if (def) {
            // dynamic_cast on a reference throws std::bad_cast if the builtin is not an
            // Enumerated, which fails the test instead of reading a wrong list.
            got = numbered(dynamic_cast<const Enumerated&>(def->builtin.builtin()).named);
        } else {
            EXPECT_EQ(def.error(), Error::BreakX680()) << c.type;
            // The value sits between "Enumerated value " (17 characters) and " repeat", so
            // "Enumerated value 1 repeat" gives "repeat 1". Without the marker the whole log is
            // compared, which shows it in the failure message.
            std::size_t at = log.find("Enumerated value ");
            got = at == std::string::npos ? log : "repeat " + log.substr(at + 17, log.find(" repeat") - at - 17);
        }
        EXPECT_EQ(got, c.result) << c.type;
    }
}

// The same BreakX680 must show up twice in the log, once in each of two message formats.
TEST(EnumeratedNumbering, RepeatLogsAndRaisesTwice) {
    std::string log = logged([] { (void)type_of("ENUMERATED { a(1), b(1) }"); });
    EXPECT_TRUE(contains(log, "Enumerated value 1 repeat")) << log;
    EXPECT_TRUE(contains(log, "] BreakX680")) << log;
    EXPECT_TRUE(contains(log, "m BreakX680 (")) << log;
}

TEST(NamedValueList, PositionsAndUnparsedNumbers) {
    auto def = type_of("INTEGER { low(0), high(+0x10), ..., top(9) }");
    ASSERT_TRUE(def.ok());
    node::TypeNode n = *def->builtin.builtin().spawn(SpawnOrigin{}, ModuleIndexes{});
    const auto& b = *n.sub.builtin();
    ASSERT_EQ(b.named_values_root.size(), 2u);
    EXPECT_EQ(b.named_values_root[0].display(), "low(0)");
    // "INTEGER { " is 10 bytes long, so "low" starts at byte offset 10 of the type text.
    EXPECT_EQ(b.named_values_root[0].position, std::size_t{10});
    // "+0x10" is kept as written with no number read from it.
    EXPECT_FALSE(b.named_values_root[1].number.has_value());
    EXPECT_EQ(b.named_values_ext.at(0).display(), "top(9)");
    // has_ext is expected false here even though the list has an extension item.
    EXPECT_FALSE(b.has_ext);
}

TEST(EscapeBytesHex, TwoLowerCaseDigitsPerByte) {
    std::vector<std::string> out{"keep"};
    escape_bytes_hex({0, 9, 10, 171, 255}, out);
    // Existing entries are kept and one string is appended per byte. For example, 10 gives "\x0a"
    // and 171 gives "\xab".
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "\\x00", "\\x09", "\\x0a", "\\xab", "\\xff"}));
}

// Tells an absent clause ("absent") apart from a present one; each item is followed by a space.
std::string items(const std::optional<std::vector<ExprItem>>& l) {
    if (!l) return "absent";
    std::string s;
    for (const auto& i : *l) s += to_string(i) + " ";
    return s;
}

// Parses the text as a lone NamedType with no tag default; text that is not a NamedType becomes an
// Impossible error.
Res<NamedType> component(const std::string& text) {
    auto set = parse_one(Rule::NamedType, text);
    if (!set) return Err{Error::Impossible("no NamedType: " + text)};
    return NamedType::parse(*set, kTagsNotGiven);
}

TEST(NamedType, Clauses) {
    struct Case {
        const char* text;
        const char* export_;
        const char* when;
        const char* exec;
    };
    // A repeated EXPORT keeps only the last one. EXEC items are in postfix order, with ";"
    // appended once there is more than one statement. Empty statements and ones with no right side
    // drop out.
    const Case cases[] = {
        {"a INTEGER", "absent", "absent", "absent"},
        {"a INTEGER EXPORT(len)", "len ", "absent", "absent"},
        {"a INTEGER EXPORT(x) EXPORT(y)", "y ", "absent", "absent"},
        {"a INTEGER WHEN (b == 1)", "absent", "b 1 == ", "absent"},
        {"a INTEGER EXEC { x = 1 }", "absent", "absent", "x 1 = "},
        {"a INTEGER EXEC { a = 1; b = 2; }", "absent", "absent", "a 1 = b 2 = ; "},
        {"a INTEGER EXEC { x = 1;; y = 2 }", "absent", "absent", "x 1 = y 2 = ; "},
        {"a INTEGER EXEC { x = 1; y = ; z = 3 }", "absent", "absent", "x 1 = z 3 = ; "},
    };
    for (const auto& c : cases) {
        auto nt = component(c.text);
        ASSERT_TRUE(nt.ok()) << c.text;
        EXPECT_EQ(items(nt->operation.export_), c.export_) << c.text;
        EXPECT_EQ(items(nt->operation.when), c.when) << c.text;
        EXPECT_EQ(items(nt->operation.exec), c.exec) << c.text;
        // The component starts the text, so its position is 0.
        EXPECT_EQ(nt->position, 0u);
    }
    // A statement with no left side fails the whole component rather than being dropped.
    EXPECT_FALSE(component("a INTEGER EXEC { = 1; y = 2 }").ok());
}

}  // namespace
}  // namespace tessar::syntax
