// CcJaqStyle: the text rules on their own, then the names a real module
// gets in each platform style.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "jaq_support.h"
#include "tessar-log/log.h"
#include "xcompiler/cc_jaq_platform.h"
#include "xcompiler/cc_jaq_style.h"
#include "xcompiler/style.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc_jaq;

TEST(JaqStyleText, IntegerTypeNames) {
    struct Row {
        Style style;
        int bits;
        const char* name;
    };
    const Row rows[] = {
        {Style::Tarvo, 8, "QVX_UINT8"},  {Style::Tarvo, -64, "QVX_INT64"}, {Style::Kiv, 16, "UINT16"},
        {Style::Kiv, -32, "INT32"},      {Style::Std, 64, "uint64_t"},     {Style::Std, 32, "uint32_t"},
        // Our own: Std names the signed widths instead of "?".
        {Style::Std, -8, "int8_t"},      {Style::Std, -16, "int16_t"},     {Style::Std, -64, "int64_t"},
        {Style::Tarvo, 12, "?"},         {Style::Kiv, 0, "?"},             {Style::Std, -12, "?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(style_name(r.style)) + " " + std::to_string(r.bits));
        EXPECT_EQ(int_type_name(r.style, r.bits), r.name);
    }
}

TEST(JaqStyleText, CaseRules) {
    struct Row {
        std::string (*rule)(std::string_view);
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {to_upper_snake, "FooBar", "FOO_BAR"},
        {to_upper_snake, "fooBar", "FOO_BAR"},
        {to_upper_snake, "FooBAR", "FOO_BAR"},
        {to_upper_snake, "ABCDef", "ABC_DEF"},
        {to_upper_snake, "foo_bar", "Foo_bar"},
        {to_upper_snake, "x", "X"},
        {to_upper_snake, "1abc", ""},
        {to_upper_snake, "", ""},
        // Our own: "-" never reaches a macro.
        {to_upper_snake, "Foo-bar", "FOO_BAR"},
        {to_upper_snake, "choice-Extensions", "CHOICE_EXTENSIONS"},
        {to_upper_snake, "ue-id", "UE_ID"},
        {digit_join, "X2_1AP_A_CHOSEN", "X21AP_A_CHOSEN"},
        {digit_join, "A_B_12_C_3", "A_B12_C3"},
        {upper_snake_words, "s1ap_pdu", "S_1_AP_PDU"},
        {upper_snake_words, "ABCDef-x y", "ABC_DEF_X_Y"},
        {upper_snake_words, "Ch2", "CH_2"},
        {pascal_export_name, "s1ap_pdu", "S1apPdu"},
        {pascal_export_name, "_x2__1AP_", "X21ap"},
        {lower_camel, "s1ap_14_4_0", "s1ap1440"},
        {lower_camel, "X2_AP__pdu", "x2ApPdu"},
        {capitalised, "ueId", "UeId"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(r.rule(r.in), r.out);
    }
}

// The stand-in platform headers of the tests declare exactly the names of
// cc_jaq_platform.def, the Tarvo ones in codec_core.h and the Kiv ones in
// jaq_platform.h, each as the C type its template key stands for.
std::set<std::string> declared_names(const std::string& header) {
    static const std::regex guard(R"(#ifndef\s+(\w+)\s*\n\s*#define\s+\1\b)");
    static const std::regex typedef_name(R"(\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;)");
    static const std::regex macro_name(R"(#\s*define\s+([A-Za-z_]\w*))");
    std::smatch g;
    const std::string guard_name = std::regex_search(header, g, guard) ? g[1].str() : "";
    std::set<std::string> out;
    for (const std::regex* re : {&typedef_name, &macro_name}) {
        for (auto it = std::sregex_iterator(header.begin(), header.end(), *re); it != std::sregex_iterator(); ++it) {
            if ((*it)[1].str() != guard_name) out.insert((*it)[1].str());
        }
    }
    return out;
}

TEST(JaqPlatform, HeadersDeclareTheListedNames) {
    const auto platform = jaq_support::fixture_dir() / "platform";
    std::set<std::string> tarvo;
    std::set<std::string> kiv;
    // The plain C type of each key, as the Std style's header frame writes
    // it: what the platforms' types must be.
    const std::map<std::string, std::string> plain = {
        {"nulltype", "uint8_t"}, {"booltype", "uint8_t"}, {"realtype", "double"}, {"u8", "uint8_t"},
        {"u16", "uint16_t"},     {"u32", "uint32_t"},     {"u64", "uint64_t"},    {"i8", "int8_t"},
        {"i16", "int16_t"},      {"i32", "int32_t"},      {"i64", "int64_t"},     {"char", "char"},
        {"void", "void"}};
    std::string unit = "#include \"codec_core.h\"\n#include \"jaq_platform.h\"\n";
    for (const PlatformType& t : kPlatformTypes) {
        SCOPED_TRACE(t.key);
        tarvo.insert(t.tarvo);
        kiv.insert(t.kiv);
        ASSERT_EQ(plain.count(t.key), 1u);
        for (const char* name : {t.tarvo, t.kiv}) {
            unit += "_Static_assert(_Generic((" + std::string(name) + " *)0, " + plain.at(t.key) +
                    " *: 1, default: 0), \"" + name + "\");\n";
        }
        if (t.bits != 0) {
            EXPECT_EQ(int_type_name(Style::Std, t.bits), plain.at(t.key));
            EXPECT_EQ(int_type_name(Style::Tarvo, t.bits), t.tarvo);
            EXPECT_EQ(int_type_name(Style::Kiv, t.bits), t.kiv);
        }
    }
    EXPECT_EQ(declared_names(jaq_support::slurp(platform / "codec_core.h")), tarvo);
    EXPECT_EQ(declared_names(jaq_support::slurp(platform / "jaq_platform.h")), kiv);
    std::set<std::string> both = tarvo;
    both.insert(kiv.begin(), kiv.end());
    EXPECT_EQ(platform_names(), both);

    const fs::path dir = fs::temp_directory_path() / ("tessar-jaq-platform-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "types.c") << unit;
    EXPECT_TRUE(jaq_support::c_compiles(dir, dir / "types.c")) << unit;
    fs::remove_all(dir);
}

constexpr const char* kNames = R"(Names DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Outer ::= SEQUENCE { value INTEGER (-100..100), count INTEGER (0..70000), inner SEQUENCE { x BOOLEAN },
                     ue-Id BOOLEAN OPTIONAL }
Other ::= SEQUENCE { inner SEQUENCE { x BOOLEAN } }
Flags12 ::= BIT STRING { a(0), b(1) } (SIZE (12))
Flags8 ::= BIT STRING { a(0) } (SIZE (8))
Flags40 ::= BIT STRING { a(0) } (SIZE (40))
E-rab-List ::= SEQUENCE (SIZE (1..4)) OF BOOLEAN
Prio ::= INTEGER { low(0), high(1) } (0..300)
A-Level-2 ::= INTEGER { top(0) } (0..7)
Plain-Int ::= INTEGER (0..7)
FooBar ::= SEQUENCE { a BOOLEAN }
FOOBar ::= SEQUENCE { a BOOLEAN }
Baz-Qux ::= SEQUENCE { a BOOLEAN }
BazQux ::= SEQUENCE { a BOOLEAN }
Ch1 ::= CHOICE { x BOOLEAN, y BOOLEAN }
Ch2 ::= CHOICE { x BOOLEAN, choice-Extensions NULL }
Mode ::= ENUMERATED { off, on }
Switch ::= ENUMERATED { on, off, ue-id }
Octets ::= OCTET STRING (SIZE (1..9))
END
)";

constexpr const char* kNamesLimits = R"({"spec": {"names": {"Octets": {"macro": "MAX_OCT", "value": 9, "override": 1}}}})";

struct Name {
    const char* type;
    const char* display;
    const char* macro;  // nullptr: not checked
};

void expect_names(const jaq_support::Built& built, std::initializer_list<Name> rows) {
    for (const Name& r : rows) {
        SCOPED_TRACE(r.type);
        const auto* d = built.find(r.type);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->display.value_or("(none)"), r.display);
        if (r.macro) EXPECT_EQ(d->macro_display.value_or("(none)"), r.macro);
    }
}

// Of two types or items that would share a C name, the one the naming pass
// meets first (the lower descriptor id) keeps it.
struct Pair {
    const tessar::meta::CodecDesc* first;
    const tessar::meta::CodecDesc* later;
};
Pair by_id(const jaq_support::Built& built, const char* a, const char* b) {
    const auto* x = built.find(a);
    const auto* y = built.find(b);
    if (x == nullptr || y == nullptr) {
        ADD_FAILURE() << a << " or " << b << " not found";
        return {x, y};
    }
    return x->id < y->id ? Pair{x, y} : Pair{y, x};
}

TEST(JaqStyleNames, TypesMacrosAndLimitsOfAModule) {
    const auto built = jaq_support::build(*jaq_support::config(kNamesLimits, "std"), kNames, "names");
    ASSERT_EQ(built.error, "");
    expect_names(built, {
        {"Outer::value", "int8_t", nullptr},  // our own: Std names signed widths
        {"Outer::count", "uint32_t", nullptr},
        // Our own: a named bit map takes the width liborvane keeps it in.
        {"Flags12", "uint16_t", nullptr},
        {"Flags8", "uint8_t", nullptr},
        // Above 32 bits liborvane keeps the bits in an array.
        {"Flags40", "Flags40", "FLAGS40"},
        {"E-rab-List", "ERabList", "E_RAB_LIST"},
        {"Prio", "PRIO_UINT16", "PRIO_UINT16"},
        {"A-Level-2", "A_LEVEL2_UINT8", nullptr},
        {"Plain-Int", "Plain_Int", "Plain_Int"},
        {"Mode", "Mode", "MODE"},
    });

    // Our own: a second inner type of one name takes its id.
    const Pair inner = by_id(built, "Outer::inner", "Other::inner");
    EXPECT_EQ(inner.first->display, "NamesInner");
    EXPECT_EQ(inner.first->macro_display, "NAMES_INNER");
    EXPECT_EQ(inner.later->display, "NamesInner" + std::to_string(inner.later->id));
    // Two displays with one macro: the later macro takes the id.
    const Pair foo = by_id(built, "FooBar", "FOOBar");
    EXPECT_EQ(foo.first->macro_display, "FOO_BAR");
    EXPECT_EQ(foo.later->macro_display, "FOO_BAR" + std::to_string(foo.later->id));
    // Our own: Baz-Qux is named BazQux as well, so one of them takes its id.
    const Pair dashed = by_id(built, "BazQux", "Baz-Qux");
    EXPECT_EQ(dashed.first->display, "BazQux");
    EXPECT_EQ(dashed.later->display, "BazQux" + std::to_string(dashed.later->id));

    const auto& outer = *built.find("Outer");
    EXPECT_EQ(outer.members[3].display, "ue_Id");
    EXPECT_EQ(outer.members[3].present_display, "bitUe_IdPresent");
    // An alternative name that an earlier CHOICE took gets the type's words.
    const Pair choices = by_id(built, "Ch1", "Ch2");
    const std::string later_words = choices.later->name == "Ch1" ? "CH1" : "CH2";
    EXPECT_EQ(choices.first->members[0].macro_display, "NAMES_X_CHOSEN");
    EXPECT_EQ(choices.later->members[0].macro_display, "NAMES_" + later_words + "_X_CHOSEN");
    EXPECT_EQ(built.find("Ch2")->members[1].macro_display, "NAMES_CHOICE_EXTENSIONS_CHOSEN");
    EXPECT_EQ(built.find("Ch2")->members[1].display, "choice_Extensions");
    // Our own: enumerators share one C name space; items that an earlier
    // type took get the later type's macro in front.
    const Pair enums = by_id(built, "Mode", "Switch");
    const std::string later_macro = enums.later->name == "Mode" ? "MODE_" : "SWITCH_";
    auto plain = [](const std::string& name) { return tessar_cli::cc::upper(tessar_cli::cc::dashes_replaced(name)); };
    for (const auto& v : enums.first->named_values) EXPECT_EQ(v.display, plain(v.name));
    EXPECT_EQ(enums.later->named_values[0].display, later_macro + plain(enums.later->named_values[0].name));
    EXPECT_EQ(built.find("Switch")->named_values[2].display, "UE_ID");
    EXPECT_EQ(built.find("Octets")->limit_name, "MAX_OCT");
    EXPECT_EQ(built.find("E-rab-List")->limit_name, "0");
}

TEST(JaqStyleNames, PlatformTypesPerStyle) {
    struct Row {
        const char* style;
        const char* value;
        const char* flags12;
    };
    const Row rows[] = {{"tarvo", "QVX_INT8", "QVX_UINT16"}, {"kiv", "INT8", "UINT16"}, {"std", "int8_t", "uint16_t"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        const auto built = jaq_support::build(*jaq_support::config(kNamesLimits, r.style), kNames, "names");
        ASSERT_EQ(built.error, "");
        EXPECT_EQ(built.find("Outer::value")->display, r.value);
        EXPECT_EQ(built.find("Flags12")->display, r.flags12);
    }
}

TEST(JaqStyleNames, ExportNameShapesInnerTypesAndAlternatives) {
    const auto built = jaq_support::build(*jaq_support::config(kNamesLimits), kNames, "x2_1ap");
    ASSERT_EQ(built.error, "");
    EXPECT_EQ(by_id(built, "Outer::inner", "Other::inner").first->display, "X21apInner");
    EXPECT_EQ(built.find("Ch1")->members[1].macro_display, "X21AP_Y_CHOSEN");
    const Pair choices = by_id(built, "Ch1", "Ch2");
    EXPECT_EQ(choices.first->members[0].macro_display, "X21AP_X_CHOSEN");
    EXPECT_EQ(choices.later->members[0].macro_display,
              std::string("X21_AP_") + (choices.later->name == "Ch1" ? "CH1" : "CH2") + "_X_CHOSEN");
}

// Fault mends: an INTEGER with named numbers also defines its limit macro
// (N_UINT8 defines N_LIMIT), which a type N-LIMIT would be named too; of
// the two, the later in id order takes its id, whichever comes first. An
// export name that begins with a digit gives inner types and alternative
// macros "_" in front.
TEST(JaqStyleNames, NamesThatMeetAMacroOrBeginWithADigit) {
    const auto built = jaq_support::build(*jaq_support::config(R"({"spec": {}})"), R"(M DEFINITIONS ::= BEGIN
M-LIMIT ::= INTEGER (0..7)
M ::= INTEGER { m-one(1) } (0..255)
N ::= INTEGER { one(1) } (0..255)
N-LIMIT ::= INTEGER (0..7)
Pick ::= CHOICE { x BOOLEAN, inner SEQUENCE { a BOOLEAN } }
END
)", "3gpp__x");
    ASSERT_EQ(built.error, "");
    // One pair is named INTEGER first, the other LIMIT type first.
    for (const auto& [integer, limit_type] : {std::pair{"M", "M-LIMIT"}, std::pair{"N", "N-LIMIT"}}) {
        SCOPED_TRACE(integer);
        const Pair p = by_id(built, integer, limit_type);
        const std::string id = std::to_string(p.later->id);
        const std::string plain = std::string(integer) + "_LIMIT";
        if (p.first->name == integer) {
            EXPECT_EQ(p.first->display, std::string(integer) + "_UINT8");
            EXPECT_EQ(p.later->display, plain + id);
        } else {
            EXPECT_EQ(p.first->display, plain);
            EXPECT_EQ(p.later->display, std::string(integer) + "_UINT8" + id);
            EXPECT_EQ(named_number_limit(*p.later->display), plain + id);
        }
    }
    EXPECT_NE(by_id(built, "M", "M-LIMIT").first->name == "M", by_id(built, "N", "N-LIMIT").first->name == "N");
    EXPECT_EQ(built.find("Pick::inner")->display, "_3gppXInner");
    EXPECT_EQ(built.find("Pick")->members[0].macro_display, "_3GPP__X_X_CHOSEN");
}

TEST(JaqStyleNames, SignedIntegerWithNamedNumbersIsFatal) {
    const auto cfg = jaq_support::config(kNamesLimits);
    EXPECT_DEATH(
        {
            ::dup2(2, 1);
            tessar_log::set_level(tessar_log::Level::Info);
            (void)jaq_support::build(*cfg, "M DEFINITIONS ::= BEGIN\nS ::= INTEGER { a(-1) } (-1..1)\nEND\n");
        },
        "\\[FATAL\\].*Only octet aligned integer can be used as enum: CodecDesc \\{.*\\^\\^\\^ ~~~~~~~~ Fatal "
        "error! Compiling abort.");
}

}  // namespace
