/*
 * Checks the strings DefaultNamingStyle derives for a descriptor, its members, its named values
 * and its size limits, each compared with a fixed expected text.
 */
#include <gtest/gtest.h>

#include "tessar/meta/naming.h"

namespace tessar::meta {
namespace {

TEST(DefaultNamingStyle, Operations) {
    DefaultNamingStyle s;
    CodecDesc d;
    d.name = "Cell-Id9x";
    EXPECT_EQ(s.type_display(d), "Cell-Id9x");
    // The macro form upper-cases the letters and leaves the hyphen and digit as written.
    EXPECT_EQ(s.type_macro_display(d), "CELL-ID9X");
    EXPECT_EQ(s.enum_type_display(d), "Cell-Id9x");
    EXPECT_EQ(s.value_display("maxVal"), "maxVal");
    EXPECT_EQ(s.member_display("Msg", "foo", "Msg::foo"), "foo");
    // With "X" as the third argument, the present flag is "bit" + member + "Present" and the macro
    // form is parent + "_" + member.
    EXPECT_EQ(s.member_present_display("Msg", "foo", "X"), "bitfooPresent");
    EXPECT_EQ(s.member_macro_display("Msg", "foo", "X"), "Msg_foo");
}

TEST(DefaultNamingStyle, NamedValueDisplaysReplaceEarlierOnes) {
    DefaultNamingStyle s;
    // The first value already shows "old", and the call must overwrite it; the second value gains
    // a display where it had none.
    std::vector<CodecNamedValue> v{{"a", 0, "old", {}}, {"b", 1, std::nullopt, {}}};
    s.named_value_displays("Colour", v);
    EXPECT_EQ(v[0].display, std::optional<std::string>("Colour_a"));
    EXPECT_EQ(v[1].display, std::optional<std::string>("Colour_b"));
    std::vector<CodecNamedValue> none;
    s.named_value_displays("Colour", none);
    EXPECT_TRUE(none.empty());
}

TEST(DefaultNamingStyle, LimitNames) {
    DefaultNamingStyle s;
    struct Case {
        std::optional<i128> bound;
        const char* text;
    };
    // An absent bound and any bound above 65535 give "65535", so 70000 is capped, while -1 and 0
    // are written as they are.
    const Case cases[] = {{16, "16"},      {65534, "65534"}, {65535, "65535"},
                          {70000, "65535"}, {std::nullopt, "65535"}, {-1, "-1"},
                          {0, "0"}};
    for (const auto& c : cases) EXPECT_EQ(s.limit_name("T", c.bound), c.text);
}

}  // namespace
}  // namespace tessar::meta
