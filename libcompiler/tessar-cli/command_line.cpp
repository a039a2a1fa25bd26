/*
 * Declares every option as a static OptionSpec table, one global table and one per subcommand, and
 * builds a fresh CLI11 parser from them on each call of parse_command_line. add_options binds each
 * spec to a CLI11 option and keeps the pair. After a good parse, collect copies each option that
 * was given into Matches under its spec id. Only the first parsed subcommand is recorded, as a
 * nested Matches. Help, version and usage errors are rendered into strings and returned with an
 * exit status, with nothing printed here.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace tessar_cli {

namespace {

using K = OptionKind;

// Global options, before the subcommand.
const OptionSpec kGlobal[] = {
    {"input", "-i", "--input", "ASN.1 文件(列表)", K::Values, true,
     "选择或多个 ASN.1 文本文件，如 -i s1.asn x2.asn; 也可利用通配，如 -i *.asn"},
    {"method", "-m", "--method", "传输语法(aper|uper|eper|ber...)", K::Value, true,
     "选择一个编解码规则，选中的编解码规则会应用到当前命令行的所有输入文件中"},
    {"merge", "", "--merge", "合并后的目录名，支持指定多级目录，如a/b/c，最终输出目录在exports/a/b/c", K::Value, false,
     "合并编译，未合并情况下每个ASN.1文件将独立进行编译和输出，存在该选项则将所有输入的ASN.1文件合并生成目标文件"},
    {"comments", "-C", "--comments", "", K::Flag, false, "提取日志信息到抽象语法文件中"},
    {"ir", "-r", "--intermediate", "", K::Flag, false, "导出中间结果到文件"},
    {"debug", "-D", "--debug", "", K::Flag, false, "打印调试信息到文件"},
    {"dump-types", "", "--dump-types", "csv文件路径", K::Value, false, "控制台输出编译出的类型列表至csv文件"},
};

// Options that cc and ccnr share, expanded at the head of both tables and undefined once they are
// built.
#define CC_SHARED_OPTIONS                                                                                      \
    {"mode", "-m", "--mode", "编译模式(full|noinf)", K::Value, false,                                          \
     "full-完整生成接口和表的源码; noinf-仅生成表的源码; 默认-noinf"},                                         \
        {"values", "", "--values", "", K::Flag, false, "生成所有值的定义, 依赖 --mode full"},                 \
        {"testcases", "", "--testcases", "", K::Flag, false,                                                   \
         "围绕已经定义的值，生成 testcase 的C文件和头文件, 依赖 --values"},                                    \
        {"try-compile", "-T", "--try-compile", "libcodec相对路径, 例如 ../libcodec", K::Value, false,          \
         "尝试编译生成代码, 目前只支持目标语言为C/C++的场景, 编译器为GCC"}

const OptionSpec kCc[] = {
    CC_SHARED_OPTIONS,
    {"limits", "", "--limits", "规格配置文件，用于指定C数组的规格宏", K::Value, false,
     "有关规格文件的 SCHEMA, 可以阅读 libcompiler/tessar-cli/examples/limits.schema.json"},
    {"count-like-present", "", "--count-like-present", "", K::Flag, false,
     "当 SEQUENCE OF 类型作为可选成员时，利用其 count 字段在接口中充当 present 标识"},
    {"enum-as-uint", "", "--enum-as-uint", "数据类型的名字(u8|u16|u32)", K::Value, false,
     "设定ENUMERATED类型的C接口为u8,u16,u32数据类型，不使用C的enum类型"},
    {"long-abbrs", "-A", "--long-abbrs", "支持全词匹配功能的缩略表文件路径", K::Value, false,
     "样例文件可以参考 libcompiler/tessar-cli/examples/long-abbrs.csv"},
    {"short-abbrs", "-a", "--short-abbrs", "支持单词匹配功能的缩略表文件路径", K::Value, false,
     "样例文件可以参考 libcompiler/tessar-cli/examples/short-abbrs.csv"},
    {"prefix", "-p", "--prefix", "生成C代码符号的前缀名字", K::Value, false, "大小写不敏感"},
    {"cinline", "-C", "--cinline",
     "需要生成内联C代码的类型列表，使用逗号隔开，由于生成代码可能非常多，不支持直接生成全部类型", K::Value, false,
     "由于指定类型被直接展开为包含编解码逻辑的C代码，生成代码时编译程序将做一定程度的优化，使用该开关可以优化指定类型的编解码性能"},
    {"extension", "-e", "--extension", "扩展(rust)", K::Value, false, "rust-用于生成Native-Rust的头文件"},
};

const OptionSpec kXmlc[] = {
    {"containers", "-c", "--containers", "包含container信息的xml", K::Value, false,
     "用于增量更新container的xm描述l文件中的ID"},
};

const OptionSpec kCcJaq[] = {
    {"style", "-s", "--style", "生成的风格类型(tarvo|kiv|std)", K::Value, false,
     "定制了面向无线网络产品线的两种平台风格，可选，缺省时使用 ansi-c 风格"},
    {"limits", "-l", "--limits", "规格配置文件路径(*.json)", K::Value, true,
     "规格配置文件，兼容旧版编译工具的 *.tweak.json 配置文件"},
    {"fatt", "", "--fat-t", "", K::Flag, false,
     "启用包含FatT的码表, FatT是一个包含连续多个编码后长度与数据长度相同的T元素合集，FatT的编码规则为直接拷贝，请不要在主机序为小端的运行环境中使用该配置"},
};

const OptionSpec kCcNr[] = {
    CC_SHARED_OPTIONS,
    {"single-shrink", "", "--single-shrink", "单词缩略表.txt 的路径", K::Value, true, "单词缩略表"},
    {"multi-shrink", "", "--multi-shrink", "组合词缩略表.txt 的路径", K::Value, true, "组合词缩略表"},
};

#undef CC_SHARED_OPTIONS

const OptionSpec kDiff[] = {
    {"input", "-i", "--input", "要比对的另一个版本的ASN文件", K::Values, true,
     "此文件与主命令input后输入的asn文件要同名,但不能是同一个文件;如果文件有多个,请保持顺序相同"},
    {"ignore", "", "--ignore", "包含要屏蔽的类型的csv文件名", K::Value, false,
     "将结果中要屏蔽的类型名写在csv文件中,将文件名写在这里. 读取类型名从第二行开始,第一行应为表头,取每一行的第一列."},
};

// Each entry's span refers to one of the static tables above. Table order is also the order in
// which parse_command_line looks for the subcommand that was parsed.
const SubcommandSpec kSubcommands[] = {
    {"cc", "[核心] 将 ASN.1 文件编译为 C 代码", kCc},
    {"xmlc", "[核心] 将 ASN.1 文件编译为 XML 文件", kXmlc},
    {"ccjaq", "[扩展] C 后端 LTE JAQ 版本", kCcJaq},
    {"ccnr", "[核心] 将 ASN.1 文件编译为 CPP 代码", kCcNr},
    {"diff", "[扩展] 比对ASN文件的版本变更是否符合要求", kDiff},
};

// The prefix of `cc --prefix` leads every type name and named value of the
// Rust style, whose Pascal case drops "_": it must begin with a letter.
const CLI::Validator kPrefixCheck(
    [](std::string& value) -> std::string {
        // A CLI11 validator accepts a value when it returns an empty string. Here "9abc" fails on
        // its first character, "ab-c" fails on '-', and the empty string fails; "p_1" passes.
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        bool ok = !value.empty() && letter(value[0]);
        for (char c : value) ok = ok && (letter(c) || (c >= '0' && c <= '9') || c == '_');
        if (ok) return {};
        return "the prefix must begin with an ASCII letter and hold only letters, digits and \"_\" (it begins "
               "every generated C and Rust name): \"" + value + "\"";
    },
    "");

// Ties a spec in a static table to the CLI11 option made from it. The option belongs to the App
// that made it, so a Bound is only usable while that App lives.
struct Bound {
    const OptionSpec* spec;
    CLI::Option* option;
};

std::vector<Bound> add_options(CLI::App& app, std::span<const OptionSpec> specs) {
    std::vector<Bound> bound;
    for (const OptionSpec& s : specs) {
        // CLI11 takes comma-separated names, so this gives "-i,--input" or just "--merge" when the
        // short name is "".
        std::string names = s.short_name[0] != '\0' ? std::string(s.short_name) + "," + s.long_name : s.long_name;
        CLI::Option* opt = nullptr;
        if (s.kind == K::Flag) {
            opt = app.add_flag(names)->description(s.help);
        } else {
            opt = app.add_option(names, s.help)->type_name(s.value_name);
            if (s.kind == K::Values) {
                // Takes at least one value and keeps taking the following arguments, so "-i a.asn
                // b.asn" yields both files.
                opt->expected(1, CLI::detail::expected_max_vector_size)->allow_extra_args();
            } else {
                // A repeated option keeps its last value.
                opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            }
        }
        // Only the option with id "prefix" gets a value check; every other value is taken as
        // given.
        if (std::string_view(s.id) == "prefix") opt->check(kPrefixCheck);
        if (s.required) opt->required();
        bound.push_back({&s, opt});
    }
    return bound;
}

// An option with count zero was not given and leaves no entry. A flag is stored with an empty
// list, so present() is true for it while value_of gives none.
void collect(const std::vector<Bound>& bound, Matches& m) {
    for (const Bound& b : bound) {
        if (b.option->count() == 0) continue;
        if (b.spec->kind == K::Flag) {
            m.set(b.spec->id, {});
        } else {
            m.set(b.spec->id, b.option->results());
        }
    }
}

}  // namespace

std::span<const OptionSpec> global_options() { return kGlobal; }
std::span<const SubcommandSpec> subcommands() { return kSubcommands; }

// Returns the last stored value. A flag's empty list yields none, the same as an absent option.
std::optional<std::string> Matches::value_of(const std::string& id) const {
    auto it = values_.find(id);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> Matches::values_of(const std::string& id) const {
    auto it = values_.find(id);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

// The App and its options are local, so collect copies every result into strings before it
// returns. A subcommand gets the same table-driven build as the global level.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    CLI::App app{kProgramName, kProgramName};
    app.set_version_flag("-V,--version", kProgramVersion);
    app.footer(std::string("Author: ") + kProgramAuthor);
    const auto global = add_options(app, kGlobal);

    struct Sub {
        const SubcommandSpec* spec;
        CLI::App* app;
        std::vector<Bound> bound;
    };
    std::vector<Sub> subs;
    for (const SubcommandSpec& s : kSubcommands) {
        CLI::App* sub = app.add_subcommand(s.name, s.about);
        subs.push_back({&s, sub, add_options(*sub, s.options)});
    }

    ParsedCommandLine result;
    // CLI11 takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // CLI11 reports help, version and every usage error by throwing a ParseError.
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        // app.exit writes the message into the streams and returns a code. Help and version give
        // 0, while any other code, such as a missing required -i, is turned into 1.
        const int code = app.exit(e, out, err);
        result.out = out.str();
        result.err = err.str();
        // --help and --version succeed; every usage error ends with status 1.
        result.exit_status = code == 0 ? 0 : 1;
        return result;
    }

    // Global options are collected even when no subcommand was given, in which case subcommand
    // stays null and subcommand_name empty.
    collect(global, result.matches);
    for (const Sub& s : subs) {
        // Stops at the first subcommand that was parsed in table order, so at most one nested
        // Matches is recorded.
        if (s.app->parsed()) {
            result.matches.subcommand_name = s.spec->name;
            result.matches.subcommand = std::make_shared<Matches>();
            collect(s.bound, *result.matches.subcommand);
            break;
        }
    }
    return result;
}

}  // namespace tessar_cli
