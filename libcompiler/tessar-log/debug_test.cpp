/*
 * Tests DebugWriter through sample types whose debug_fmt overloads sit in this anonymous
 * namespace, where argument-dependent lookup finds them. Outer nests a record, a vector and an
 * optional, so one value exercises records, lists, Some and None in both the one-line and the
 * multi-line form. Pair covers tuples, and Empty covers a record without fields. The remaining
 * cases cover escapes and the decimal text of 128-bit and other integer types.
 */
#include "tessar-log/debug.h"

#include <gtest/gtest.h>

#include <limits>

#include "tessar-log/int128.h"

namespace {

using tessar_log::DebugWriter;

struct Inner {
    std::string name;
    std::vector<int> values;
};
struct Outer {
    std::uint32_t id;
    Inner inner;
    std::optional<std::string> note;
};

void debug_fmt(DebugWriter& w, const Inner& v) {
    w.begin_record("Inner");
    w.field("name", v.name);
    w.field("values", v.values);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const Outer& v) {
    w.begin_record("Outer");
    w.field("id", v.id);
    w.field("inner", v.inner);
    w.field("note", v.note);
    w.end_record();
}

struct Pair {
    std::string a;
    int b;
};
void debug_fmt(DebugWriter& w, const Pair& p) {
    w.begin_tuple("Pair");
    w.element(p.a);
    w.element(p.b);
    w.end_tuple();
}

struct Empty {};
void debug_fmt(DebugWriter& w, const Empty&) {
    w.begin_record("Empty");
    w.end_record();
}

TEST(DebugText, Escapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
        {std::string("nul\0x", 5), "\"nul\\0x\""},
        {"\x01\x1b\x7f", "\"\\u{1}\\u{1b}\\u{7f}\""},
        {"caf\xc3\xa9 \xe4\xb8\xad", "\"caf\xc3\xa9 \xe4\xb8\xad\""},  // non-ASCII letters as they are
        {"\xc2\x85", "\"\\u{85}\""},                                     // C1 control
        {"\xe2\x80\xa8", "\"\\u{2028}\""},
        {"'single'", "\"'single'\""},
        {"\xff", "\"\\u{ff}\""},  // not UTF-8
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(tessar_log::debug_text(in), want);
    }
}

TEST(DebugText, OneLineForms) {
    // A disengaged optional prints as None, and the vector prints as a list inside the inner
    // record.
    Outer o{7, Inner{"x", {1, 2}}, std::nullopt};
    EXPECT_EQ(tessar_log::debug_text(o),
              "Outer { id: 7, inner: Inner { name: \"x\", values: [1, 2] }, note: None }");
    EXPECT_EQ(tessar_log::debug_text(Pair{"q", -3}), "Pair(\"q\", -3)");
    EXPECT_EQ(tessar_log::debug_text(Empty{}), "Empty");
    EXPECT_EQ(tessar_log::debug_text(std::vector<int>{}), "[]");
    EXPECT_EQ(tessar_log::debug_text(std::optional<int>(5)), "Some(5)");
    EXPECT_EQ(tessar_log::debug_text(true), "true");
}

TEST(DebugText, MultiLineForm) {
    // In the multi-line form every child line ends with a comma, the last one too, and each level
    // indents four more spaces.
    Outer o{7, Inner{"x", {1}}, std::string("n")};
    EXPECT_EQ(tessar_log::debug_pretty(o),
              "Outer {\n"
              "    id: 7,\n"
              "    inner: Inner {\n"
              "        name: \"x\",\n"
              "        values: [\n"
              "            1,\n"
              "        ],\n"
              "    },\n"
              "    note: Some(\n"
              "        \"n\",\n"
              "    ),\n"
              "}");
    // An empty vector stays [] and an empty string stays "" even in the multi-line form.
    Outer e{1, Inner{"", {}}, std::nullopt};
    EXPECT_EQ(tessar_log::debug_pretty(e),
              "Outer {\n    id: 1,\n    inner: Inner {\n        name: \"\",\n        values: [],\n"
              "    },\n    note: None,\n}");
    EXPECT_EQ(tessar_log::debug_pretty(Empty{}), "Empty");
}

TEST(DebugText, Int128) {
    using tessar_log::i128;
    using tessar_log::u128;
    const i128 max = static_cast<i128>(~static_cast<u128>(0) >> 1);
    const i128 min = -max - 1;
    EXPECT_EQ(tessar_log::to_decimal(max), "170141183460469231731687303715884105727");
    EXPECT_EQ(tessar_log::to_decimal(min), "-170141183460469231731687303715884105728");
    EXPECT_EQ(tessar_log::to_decimal(~static_cast<u128>(0)), "340282366920938463463374607431768211455");
    EXPECT_EQ(tessar_log::to_decimal(static_cast<i128>(0)), "0");
    EXPECT_EQ(tessar_log::to_decimal(static_cast<i128>(-42)), "-42");
    EXPECT_EQ(tessar_log::debug_text(min), "-170141183460469231731687303715884105728");
    // The int64 minimum goes through the signed 128-bit path, so its negation is exact.
    EXPECT_EQ(tessar_log::debug_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    std::string s;
    DebugWriter w(s);
    w.number(-5);
    w.raw(" ");
    // A uint8_t goes through the unsigned path and prints as 200, not as a character.
    w.number(static_cast<std::uint8_t>(200));
    w.raw(" ");
    w.number(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(s, "-5 200 18446744073709551615");
}

}  // namespace
