// The command-line definition: what it accepts, how values are split between
// the global options and the subcommand, and how usage errors end.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessar_cli::parse_command_line;
using Args = std::vector<std::string>;

// Values after -i run on until the subcommand name. Options after it, such as -m and -C, are
// parsed as the subcommand's, here cc's mode and cinline, and the cinline value A,,B stays one
// unsplit string.
TEST(CommandLine, InputValuesStopAtTheSubcommand) {
    const auto p = parse_command_line({"-i", "a.asn", "b/c.asn", "-m", "aper", "cc", "-m", "full", "-C", "A,,B"});
    ASSERT_FALSE(p.exit_status) << p.err;
    EXPECT_EQ(p.matches.values_of("input"), (Args{"a.asn", "b/c.asn"}));
    EXPECT_EQ(p.matches.value_of("method"), "aper");
    EXPECT_FALSE(p.matches.present("comments"));  // -C after cc belongs to cc
    ASSERT_EQ(p.matches.subcommand_name, "cc");
    ASSERT_TRUE(p.matches.subcommand);
    EXPECT_EQ(p.matches.subcommand->value_of("mode"), "full");
    EXPECT_EQ(p.matches.subcommand->value_of("cinline"), "A,,B");
}

TEST(CommandLine, GlobalFlagsAndValues) {
    // Global flags and values may come in any order before the subcommand, and repeated -i
    // occurrences add up in order.
    const auto p = parse_command_line(
        {"-C", "-r", "-D", "--merge", "a/b/c", "--dump-types", "t.csv", "-m", "uper", "-i", "x.asn", "-i", "y.asn", "xmlc"});
    ASSERT_FALSE(p.exit_status) << p.err;
    EXPECT_TRUE(p.matches.present("comments"));
    EXPECT_TRUE(p.matches.present("ir"));
    EXPECT_TRUE(p.matches.present("debug"));
    EXPECT_EQ(p.matches.value_of("merge"), "a/b/c");
    EXPECT_EQ(p.matches.value_of("dump-types"), "t.csv");
    EXPECT_EQ(p.matches.values_of("input"), (Args{"x.asn", "y.asn"}));
    EXPECT_EQ(p.matches.subcommand_name, "xmlc");
}

TEST(CommandLine, LongNamesOfEverySubcommand) {
    struct Case {
        Args args;
        const char* sub;
        const char* id;
        const char* value;
    };
    // Each case runs after the required -i and -m and checks that one short or long option lands
    // under its id in the subcommand's matches. Cases that need companion options, such as ccjaq's
    // -l and ccnr's two shrink files, supply them too.
    const Case cases[] = {
        {{"cc", "--enum-as-uint", "u16"}, "cc", "enum-as-uint", "u16"},
        {{"cc", "-A", "l.csv"}, "cc", "long-abbrs", "l.csv"},
        {{"cc", "-a", "s.csv"}, "cc", "short-abbrs", "s.csv"},
        {{"cc", "-p", "Pre"}, "cc", "prefix", "Pre"},
        {{"cc", "-e", "rust"}, "cc", "extension", "rust"},
        {{"cc", "-T", "../libcodec"}, "cc", "try-compile", "../libcodec"},
        {{"cc", "--limits", "l.json"}, "cc", "limits", "l.json"},
        {{"xmlc", "-c", "c.xml"}, "xmlc", "containers", "c.xml"},
        {{"ccjaq", "-s", "kiv", "-l", "x.json"}, "ccjaq", "style", "kiv"},
        {{"ccnr", "--single-shrink", "s.txt", "--multi-shrink", "m.txt"}, "ccnr", "multi-shrink", "m.txt"},
        {{"diff", "-i", "old/a.asn", "--ignore", "i.csv"}, "diff", "ignore", "i.csv"},
    };
    for (const auto& c : cases) {
        Args args{"-i", "a.asn", "-m", "aper"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto p = parse_command_line(args);
        ASSERT_FALSE(p.exit_status) << c.id << ": " << p.err;
        ASSERT_EQ(p.matches.subcommand_name, c.sub);
        EXPECT_EQ(p.matches.subcommand->value_of(c.id), c.value) << c.id;
    }
    // Value-less flags of cc are reported by present, not by value_of.
    const auto f = parse_command_line({"-i", "a", "-m", "ber", "cc", "--values", "--testcases", "--count-like-present"});
    ASSERT_FALSE(f.exit_status) << f.err;
    EXPECT_TRUE(f.matches.subcommand->present("values"));
    EXPECT_TRUE(f.matches.subcommand->present("testcases"));
    EXPECT_TRUE(f.matches.subcommand->present("count-like-present"));
    const auto j = parse_command_line({"-i", "a", "-m", "ber", "ccjaq", "-l", "x.json", "--fat-t"});
    ASSERT_FALSE(j.exit_status) << j.err;
    // --fat-t is stored under the id fatt, without the dash.
    EXPECT_TRUE(j.matches.subcommand->present("fatt"));
}

// The parser leaves the subcommand optional, giving an empty name and no subcommand matches;
// Config::from_matches is what then stops on the unknown back end.
TEST(CommandLine, NoSubcommandIsNoUsageError) {
    const auto p = parse_command_line({"-i", "a.asn", "-m", "aper"});
    ASSERT_FALSE(p.exit_status) << p.err;
    EXPECT_EQ(p.matches.subcommand_name, "");
    EXPECT_FALSE(p.matches.subcommand);
}

// Each listed case must end with status 1 and a non-empty error text. A missing required option of
// a back end, a value-less option and an option of another back end all count as usage errors.
TEST(CommandLine, UsageErrorsExitWithStatusOne) {
    const Args cases[] = {
        {},                                              // nothing at all
        {"-m", "aper", "cc"},                            // no input
        {"-i", "a.asn", "cc"},                           // no method
        {"-i", "a.asn", "-m"},                           // method without value
        {"-i", "a.asn", "-m", "aper", "--bogus", "cc"},  // unknown option
        {"-i", "a.asn", "-m", "aper", "cc", "--style", "kiv"},  // option of another back end
        {"-i", "a.asn", "-m", "aper", "ccjaq"},          // ccjaq without its required limits
        {"-i", "a.asn", "-m", "aper", "ccnr", "--single-shrink", "s.txt"},
        {"-i", "a.asn", "-m", "aper", "diff"},           // diff without its inputs
        {"-i", "a.asn", "-m", "aper", "cc", "--mode"},
    };
    for (const auto& args : cases) {
        const auto p = parse_command_line(args);
        ASSERT_TRUE(p.exit_status.has_value()) << testing::PrintToString(args);
        EXPECT_EQ(*p.exit_status, 1) << testing::PrintToString(args);
        // testing::PrintToString shows which argument list failed.
        EXPECT_FALSE(p.err.empty()) << testing::PrintToString(args);
    }
}

// Help ends the parse with status 0 and puts its text on the output side. The test looks for six
// fixed description texts, then for the cc subcommand's own texts when --help follows cc.
TEST(CommandLine, HelpShowsTheDefinitionTexts) {
    const auto p = parse_command_line({"--help"});
    ASSERT_TRUE(p.exit_status.has_value());
    EXPECT_EQ(*p.exit_status, 0);
    for (const char* text : {
             "选择或多个 ASN.1 文本文件，如 -i s1.asn x2.asn; 也可利用通配，如 -i *.asn",
             "传输语法(aper|uper|eper|ber...)",
             "合并后的目录名，支持指定多级目录，如a/b/c，最终输出目录在exports/a/b/c",
             "控制台输出编译出的类型列表至csv文件",
             "[核心] 将 ASN.1 文件编译为 C 代码",
             "[扩展] 比对ASN文件的版本变更是否符合要求",
         }) {
        EXPECT_NE(p.out.find(text), std::string::npos) << text;
    }
    // --help after cc prints cc's own option descriptions, also with status 0.
    const auto cc = parse_command_line({"-i", "a", "-m", "aper", "cc", "--help"});
    ASSERT_TRUE(cc.exit_status.has_value());
    EXPECT_EQ(*cc.exit_status, 0);
    for (const char* text : {"full-完整生成接口和表的源码; noinf-仅生成表的源码; 默认-noinf", "编译模式(full|noinf)",
                             "数据类型的名字(u8|u16|u32)", "rust-用于生成Native-Rust的头文件"}) {
        EXPECT_NE(cc.out.find(text), std::string::npos) << text;
    }
}

// --version ends the parse with status 0 and prints the version on the output side, with no input
// or method required.
TEST(CommandLine, VersionIsPrinted) {
    const auto p = parse_command_line({"--version"});
    ASSERT_TRUE(p.exit_status.has_value());
    EXPECT_EQ(*p.exit_status, 0);
    EXPECT_NE(p.out.find("1.2.0"), std::string::npos);
}

}  // namespace
