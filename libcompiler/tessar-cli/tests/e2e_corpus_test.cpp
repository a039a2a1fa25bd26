// Every module of the corpus through every back end of the built program,
// one CTest entry per module and back end: each run succeeds, and every file
// it writes compiles (generated_files.h: C11 and C++20 with -Wall -Wextra
// -Werror, rustc, xmllint), or the run is refused as the tables below say.
// Inline C is asked for every top-level type of the module and pasted into
// one program; ccjaq gets a limits file that gives every string and list
// type a macro, and each style is compiled beside the headers of both
// platforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generated_files.h"
#include "process.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::test::compiles;
using tessar_cli::test::expect_compiles;
using tessar_cli::test::read_file;
using tessar_cli::test::run_cli;
using tessar_cli::test::RunResult;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// Modules the front end refuses, with the line that says why.
struct FrontEndRefusal {
    const char* module;
    const char* message;
};
const FrontEndRefusal kFrontEndRefusals[] = {
    // List1 holds a List1: the input language has no recursive types.
    {"x683.asn", "Parameterised type \"List1\" expands into itself"},
};

// Back ends that refuse a module the front end accepts, by their rules.
struct BackEndRefusal {
    const char* module;
    const char* runs;  // the runs whose names begin with this text
    const char* message;
};
const BackEndRefusal kBackEndRefusals[] = {
    // BER has no routine for an open type.
    {"s1ap_14_4_0.asn", "cc-ber", "Rule \"OtChoice\" is not configured"},
    // ccjaq keeps an INTEGER with named numbers in 1, 2 or 4 unsigned
    // octets; Constants is (-1..2).
    {"named_numbers.asn", "ccjaq", "Only octet aligned integer can be used as enum: "},
};

enum class Kind {
    Files,    // the files of the export directory
    CInline,  // and the inline functions of every top-level type
    Jaq,      // with a limits file made from the module
};

struct BackEndRun {
    const char* name;
    Kind kind;
    std::vector<std::string> args;  // after "-i <module>"
    bool cxx_headers = false;
};

const BackEndRun kRuns[] = {
    {"cc-aper", Kind::Files, {"-m", "aper", "cc", "-m", "full", "--values", "--testcases"}},
    {"cc-uper", Kind::Files, {"-m", "uper", "cc", "-m", "full", "--values", "--testcases"}},
    {"cc-ber", Kind::Files, {"-m", "ber", "cc", "-m", "full", "--values", "--testcases"}},
    {"cc-rust", Kind::Files, {"-m", "aper", "cc", "-m", "full", "--values", "--testcases", "-e", "rust"}},
    {"cc-cinline", Kind::CInline, {"-m", "aper", "cc", "-m", "full", "--cinline"}},
    {"ccjaq-std", Kind::Jaq, {"-m", "aper", "ccjaq", "-l", "limits.json", "-s", "std"}},
    {"ccjaq-tarvo", Kind::Jaq, {"-m", "uper", "ccjaq", "-l", "limits.json", "-s", "tarvo"}},
    {"ccjaq-kiv", Kind::Jaq, {"-m", "aper", "ccjaq", "-l", "limits.json", "-s", "kiv"}},
    {"ccjaq-kiv-fat-t", Kind::Jaq, {"-m", "aper", "ccjaq", "-l", "limits.json", "-s", "kiv", "--fat-t"}},
    {"ccnr",
     Kind::Files,
     {"-m", "aper", "ccnr", "--mode", "full", "--single-shrink", "shrink.txt", "--multi-shrink", "shrink.txt"},
     true},
    {"xmlc", Kind::Files, {"-m", "aper", "xmlc"}},
};

struct Case {
    std::string module;  // file name in the corpus; empty without corpus
    const BackEndRun* run;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.module << " through " << c.run->name; }

std::vector<Case> cases() {
    std::vector<std::string> modules;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tessar_test::corpus_dir(), ec)) {
        if (e.path().extension() == ".asn") modules.push_back(e.path().filename().string());
    }
    std::sort(modules.begin(), modules.end());
    // Without the corpus one case stays, to skip (or fail in CI) by name.
    if (modules.empty()) modules.push_back("");
    std::vector<Case> out;
    for (const std::string& m : modules) {
        for (const BackEndRun& r : kRuns) out.push_back({m, &r});
    }
    return out;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name = (info.param.module.empty() ? "no_corpus" : fs::path(info.param.module).stem().string()) +
                       "_" + info.param.run->name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// What the compile model of a module gives the runs that need it.
struct Model {
    std::vector<std::string> top_level;  // names of the top-level types
    nlohmann::json jaq_limits;           // a ccjaq limits file
};

// A ccjaq "names" entry for every string and list type (an array needs
// one, and any other is checked against its bounds): a macro of the
// descriptor's id whose value lies within the size bounds, in octets for a
// BIT STRING, and is at most 16 where the bounds allow.
Model model_of(const fs::path& phase1) {
    const nlohmann::json descs = nlohmann::json::parse(read_file(phase1));
    Model m;
    nlohmann::json names = nlohmann::json::object();
    for (const auto& d : descs) {
        const std::string name = d["name"].get<std::string>();
        if (name.find("::") == std::string::npos) m.top_level.push_back(name);
        const auto& info = d["info"];
        if (!info.is_object()) continue;
        const bool bits = info.contains("Vbitstr");
        if (!bits && !info.contains("Voctstr") && !info.contains("Vcharstr") && !info.contains("Vlist")) continue;
        auto size = [&](const nlohmann::json& bound) -> std::optional<long long> {
            if (bound.is_null()) return std::nullopt;
            const long long v = bound.get<long long>();
            return bits ? (v + 7) / 8 : v;
        };
        const auto lb = size(d["lb"]);
        const auto ub = size(d["ub"]);
        const long long value = std::max(lb.value_or(0), std::min(ub.value_or(16), 16LL));
        std::string ie_name = std::regex_replace(name, std::regex("::"), "-");
        names[ie_name] = {{"macro", "LIMIT_" + std::to_string(d["id"].get<int>())}, {"value", value}, {"override", 1}};
    }
    m.jaq_limits = {{"spec", {{"names", names}}},
                    {"variable_prefix", "JAQ_TABLE"},
                    {"codec_table_includes", {"jaq_product.h"}},
                    {"interface_includes", {"codec_core.h", "jaq_platform.h"}}};
    return m;
}

// The program of the printed inline functions, with the macros the user
// maps (CODEC_GET_NS and CODEC_IDX_NS_<macro>) mapped to the index header's.
std::string inline_program(const std::string& printed, const std::string& index_header) {
    std::smatch get;
    if (!std::regex_search(index_header, get, std::regex("#define CODEC_GET_(\\w+)\\(id\\)"))) return "";
    const std::string ns = get[1].str();
    std::string functions;
    const std::string open = "=== TENC IN CONTEXT ===\n";
    for (auto at = printed.find(open); at != std::string::npos; at = printed.find(open, at)) {
        at += open.size();
        const auto end = printed.find("\n}\n", at);
        if (end == std::string::npos) break;
        functions += printed.substr(at, end + 3 - at) + "\n";
    }
    std::string program = "#include <stddef.h>\n#include \"codec_index.h\"\n#include \"codec_interfaces.h\"\n\n"
                          "#define CODEC_GET_NS CODEC_GET_" + ns + "\n";
    std::set<std::string> macros;
    const std::regex idx("CODEC_IDX_NS_(\\w+)");
    for (auto it = std::sregex_iterator(functions.begin(), functions.end(), idx); it != std::sregex_iterator(); ++it) {
        macros.insert((*it)[1].str());
    }
    for (const std::string& m : macros) program += "#define CODEC_IDX_NS_" + m + " CODEC_IDX_" + ns + "_" + m + "\n";
    return program + "\n" + functions;
}

const FrontEndRefusal* front_end_refusal(const std::string& module) {
    for (const FrontEndRefusal& r : kFrontEndRefusals) {
        if (module == r.module) return &r;
    }
    return nullptr;
}

const BackEndRefusal* back_end_refusal(const std::string& module, const std::string& run) {
    for (const BackEndRefusal& r : kBackEndRefusals) {
        if (module == r.module && run.starts_with(r.runs)) return &r;
    }
    return nullptr;
}

// Whether the run went on to write its files: a success, or the refusal
// the tables name (exit status 1 or the fatal stop, and its message).
bool succeeded_as_listed(const RunResult& r, const std::string& module, const std::string& run) {
    const char* refusal = nullptr;
    if (const auto* f = front_end_refusal(module)) refusal = f->message;
    if (const auto* b = back_end_refusal(module, run); b != nullptr && refusal == nullptr) refusal = b->message;
    if (refusal != nullptr) {
        EXPECT_TRUE(r.exit_status == 1 || r.aborted()) << "refused no more: drop its row\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(refusal), std::string::npos) << r.out << r.err;
        return false;
    }
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Successfully compiled asn.1 file "), std::string::npos) << r.out;
    // an Error line before success is something left out of the output
    EXPECT_EQ(r.out.find("[ERROR]"), std::string::npos) << r.out;
    return r.exit_status == 0;
}

class CorpusEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(CorpusEndToEnd, EveryWrittenFileCompiles) {
    TESSAR_NEED_CORPUS_DIR();
    TESSAR_NEED_PROGRAM("rustc", "rustc");
    TESSAR_NEED_PROGRAM("xmllint", "libxml2-utils");
    const std::string& module = GetParam().module;
    const BackEndRun& run = *GetParam().run;
    ASSERT_FALSE(module.empty()) << "no module in " << tessar_test::corpus_dir();
    const std::string input = (tessar_test::corpus_dir() / module).string();
    const std::string stem = fs::path(module).stem().string();
    TempDir dir;
    std::vector<std::string> args{"-i", input};
    args.insert(args.end(), run.args.begin(), run.args.end());

    if (run.kind != Kind::Files) {
        TempDir model_dir;
        const auto r = run_cli({"-i", input, "-m", "aper", "-r", "cc", "-m", "noinf"}, model_dir.path());
        if (!succeeded_as_listed(r, module, "")) return;
        const Model model = model_of(model_dir / "exports" / stem / "phase1.type.json");
        if (run.kind == Kind::CInline) {
            std::string names;
            for (const std::string& n : model.top_level) names += (names.empty() ? "" : ",") + n;
            args.push_back(names);
        }
        write_file(dir / "limits.json", model.jaq_limits.dump(2));
    }
    write_file(dir / "shrink.txt", "");
    const auto r = run_cli(args, dir.path());
    if (!succeeded_as_listed(r, module, run.name)) return;

    const fs::path out = dir / "exports" / stem;
    expect_compiles(out, run.cxx_headers);
    if (run.kind == Kind::CInline) {
        const std::string program = inline_program(r.out, read_file(out / "codec_index.h"));
        ASSERT_NE(program, "") << "no CODEC_GET_ macro in codec_index.h";
        write_file(dir / "inline.c", program);
        EXPECT_TRUE(compiles(out, dir / "inline.c", false)) << "the inline functions, C11";
        EXPECT_TRUE(compiles(out, dir / "inline.c", true)) << "the inline functions, C++20";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusEndToEnd, testing::ValuesIn(cases()), case_name);

}  // namespace
