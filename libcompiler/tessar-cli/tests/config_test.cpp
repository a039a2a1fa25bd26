// The configuration records built from parsed command lines.
#include <gtest/gtest.h>

#include "command_line.h"
#include "config.h"
#include "tessar-log/log.h"
#include "xcompiler/cc.h"

namespace {

using tessar_cli::parse_command_line;
namespace cc = tessar_cli::cc;

// Builds a cc config the way the program would. The global options (input a.asn, method aper) and
// the word "cc" come first, so every string in cc_args lands after the sub-command and is parsed
// as a cc option. A parse failure is recorded with the parser's error text as a non-fatal failure.
// The config is then built from the sub-command's matches only, so global options never reach it.
std::unique_ptr<cc::Config> cc_config(std::vector<std::string> cc_args) {
    std::vector<std::string> args{"-i", "a.asn", "-m", "aper", "cc"};
    args.insert(args.end(), cc_args.begin(), cc_args.end());
    auto parsed = parse_command_line(args);
    EXPECT_FALSE(parsed.exit_status) << parsed.err;
    return cc::Config::from_matches(*parsed.matches.subcommand);
}

// With no cc options, the describe() text fixes every field's default in one string. A field that
// is added, renamed or given another default changes this expectation.
TEST(CcConfig, Defaults) {
    const auto c = cc_config({});
    EXPECT_EQ(c->mode, cc::Mode::NoInf);
    EXPECT_EQ(c->enum_ctype, cc::EnumCType::Enum);
    EXPECT_TRUE(c->cinline_types.empty());
    EXPECT_FALSE(c->extension_rust);
    EXPECT_EQ(c->describe(),
              "Config { mode: NoInf, gen_value: false, gen_value_test: false, try_compile_dir: None, "
              "limits_fpath: None, count_like_present: false, enum_ctype: Enum, long_abbrs_path: None, "
              "short_abbrs_path: None, prefix: None, cinline_types: [], extension_rust: false }");
}

// Each option must show up in exactly one field of describe(): -T sets try_compile_dir, -A
// long_abbrs_path, -a short_abbrs_path and -p prefix. cinline_types stays empty because no -C or
// --cinline is passed here.
TEST(CcConfig, EveryOptionReachesItsField) {
    const auto c = cc_config({"-m", "full", "--values", "--testcases", "-T", "../libcodec", "--limits", "l.json",
                              "--count-like-present", "--enum-as-uint", "u32", "-A", "long.csv", "-a", "short.csv",
                              "-p", "MyPre", "-e", "rust"});
    EXPECT_EQ(c->describe(),
              "Config { mode: Full, gen_value: true, gen_value_test: true, try_compile_dir: Some(\"../libcodec\"), "
              "limits_fpath: Some(\"l.json\"), count_like_present: true, enum_ctype: U32, "
              "long_abbrs_path: Some(\"long.csv\"), short_abbrs_path: Some(\"short.csv\"), prefix: Some(\"MyPre\"), "
              "cinline_types: [], extension_rust: true }");
}

// Only the lower-case spellings u8, u16 and u32 select a sized type. "u64" and upper-case "U8"
// both fall back to Enum.
TEST(CcConfig, EnumAsUintValues) {
    struct Case {
        const char* value;
        cc::EnumCType expected;
    };
    for (const Case& k : {Case{"u8", cc::EnumCType::U8}, Case{"u16", cc::EnumCType::U16},
                          Case{"u32", cc::EnumCType::U32}, Case{"u64", cc::EnumCType::Enum},
                          Case{"U8", cc::EnumCType::Enum}}) {
        // The level is set on every pass so the Info warning reaches stdout whatever level an
        // earlier test left behind.
        tessar_log::set_level(tessar_log::Level::Info);
        // Capture covers only the config build, so out holds just this case's log.
        testing::internal::CaptureStdout();
        const auto c = cc_config({"--enum-as-uint", k.value});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c->enum_ctype, k.expected) << k.value;
        // Only the values that fall back warn.
        const bool warned = out.find("Invalid enum-as-uint: " + std::string(k.value) +
                                     ". Use ctype \"enum\" by default.") != std::string::npos;
        // A warning is expected exactly when the value fell back. For example, "u64" gives Enum,
        // so the warning text must be found, while "u16" gives U16 and the text must be absent.
        EXPECT_EQ(warned, k.expected == cc::EnumCType::Enum) << out;
    }
}

// Splitting keeps empty pieces and trims nothing. "A,,B" gives three entries with an empty middle
// one, and a lone "," gives two empty strings.
TEST(CcConfig, CinlineSplitsAtEveryComma) {
    EXPECT_EQ(cc_config({"-C", "A,,B"})->cinline_types, (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(cc_config({"--cinline", "One"})->cinline_types, (std::vector<std::string>{"One"}));
    EXPECT_EQ(cc_config({"--cinline", ","})->cinline_types, (std::vector<std::string>{"", ""}));
}

// The match is exact and case-sensitive on the whole value. "rust,c" is not split into a list the
// way --cinline is, so it enables nothing.
TEST(CcConfig, OnlyLowerCaseRustEnablesTheExtension) {
    EXPECT_TRUE(cc_config({"-e", "rust"})->extension_rust);
    EXPECT_FALSE(cc_config({"-e", "Rust"})->extension_rust);
    EXPECT_FALSE(cc_config({"-e", "rust,c"})->extension_rust);
}

// Options before "cc" belong to the global parser. Here -r, -D and -C set ir, debug and comments,
// and -C is not read as the cc cinline option.
TEST(Config, GlobalFields) {
    auto parsed = parse_command_line(
        {"-i", "a.asn", "b.asn", "-m", "eper", "--merge", "out", "--dump-types", "t.csv", "-r", "-D", "-C", "cc"});
    ASSERT_FALSE(parsed.exit_status);
    const auto config = tessar_cli::Config::from_matches(parsed.matches);
    // -i takes every value up to the next option, so both files are kept in their given order.
    EXPECT_EQ(config.input, (std::vector<std::string>{"a.asn", "b.asn"}));
    EXPECT_EQ(config.merge, "out");
    EXPECT_EQ(config.dump_types, "t.csv");
    EXPECT_TRUE(config.ir);
    EXPECT_TRUE(config.debug);
    EXPECT_TRUE(config.comments);
    EXPECT_EQ(config.method, tessar::context::EncodeMethod::Eper);
    ASSERT_TRUE(config.backend);
    // A backend exists because a sub-command was named. rfind with position 0 is a prefix test, so
    // only the start of the cc description is checked: mode NoInf, the default.
    EXPECT_EQ(config.backend->describe().rfind("Config { mode: NoInf", 0), 0u);
}

}  // namespace
