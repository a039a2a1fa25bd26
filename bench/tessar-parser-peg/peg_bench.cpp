// Engine throughput on real ASN.1 text with a small grammar of its own: a
// module is a sequence of nested brace groups, words, numbers, strings and
// punctuation. Exercises skipping (white space and comments), literals,
// choices, repetition, tracking and tree building.
#include <benchmark/benchmark.h>

#include <string>

#include "../parser/bench_corpus.h"
#include "tessar/tessar-parser-peg/peg.h"

namespace {

using namespace tessar::peg;

// Rule ids, also used as targets of ref(). The rules below are pushed in this same order.
enum : std::size_t { File, Item, Group, Word, Number, String, Punct, Keyword, WordChar };

const Grammar& soup() {
    static const Grammar g = [] {
        Grammar g;
        g.push_back(rule("File", File, seq({star(ref(Item)), term(TerminalKind::EOI)})));
        // Item is an ordered choice. Keyword is tried before Word, so listed reserved words become
        // Keyword nodes, and Number before Punct, so "-5" is a number while a lone "-" falls
        // through to Punct.
        g.push_back(rule("Item", Item,
                         alt({ref(Group), ref(Keyword), ref(Word), ref(Number), ref(String),
                              ref(Punct)}),
                         {.silent = true}));
        // Only "{…}" and "(…)" nest. Square brackets are plain punctuation and need no balance.
        g.push_back(rule("Group", Group,
                         alt({seq({lit("{"), star(ref(Item)), lit("}")}),
                              seq({lit("("), star(ref(Item)), lit(")")})})));
        g.push_back(rule("Word", Word, seq({term(TerminalKind::ALPHA), star(ref(WordChar))}),
                         {.atomic = true}));
        g.push_back(rule("Number", Number,
                         seq({opt(lit("-")), plus(term(TerminalKind::DIGIT))}), {.atomic = true}));
        g.push_back(rule("String", String,
                         alt({term(TerminalKind::QUOTED2),
                              seq({term(TerminalKind::QUOTED1), alt({lit("H"), lit("B")})})}),
                         {.atomic = true}));
        // Longer literals come before their prefixes because the first alternative that matches
        // wins. If "." came before "...", three dots would never match as "...".
        g.push_back(rule("Punct", Punct,
                         alt({lit("::="), lit("..."), lit(".."), lit("["), lit("]"), lit(","),
                              lit("."), lit("|"), lit("^"), lit("<"), lit(">"), lit("!"),
                              lit(":"), lit(";"), lit("@"), lit("&"), lit("-")})));
        // not_ahead(WordChar) stops a keyword from matching the start of a longer word.
        // "SEQUENCEx" fails here and is read as a Word.
        g.push_back(rule("Keyword", Keyword,
                         seq({alt({lit("SEQUENCE"), lit("CHOICE"), lit("INTEGER"),
                                   lit("ENUMERATED"), lit("OCTET"), lit("BIT"), lit("SIZE"),
                                   lit("OPTIONAL"), lit("DEFAULT"), lit("IDENTIFIED"),
                                   lit("CLASS"), lit("WITH"), lit("SYNTAX"), lit("UNIQUE")}),
                              not_ahead(ref(WordChar))}),
                         {.atomic = true}));
        // A hyphen continues a word only when another hyphen does not follow it. "id-value" is one
        // word, while "a--x" ends the word at "a", before the "--".
        g.push_back(rule("WordChar", WordChar,
                         alt({term(TerminalKind::ALNUM), seq({lit("-"), not_ahead(lit("-"))})}),
                         {.atomic = true, .silent = true}));
        return g;
    }();
    return g;
}

void parse_corpus(benchmark::State& state, const char* name) {
    // Both corpus benchmarks share the helper's timing and reporting; only the grammar and start
    // rule are supplied here.
    tessar_bench::parse_corpus(state, name, [](const std::string& text) { return run_rule(soup(), File, text); });
}

void BM_SoupS1ap(benchmark::State& state) { parse_corpus(state, "s1ap_14_4_0.asn"); }
void BM_SoupRrc(benchmark::State& state) { parse_corpus(state, "rrc_8_6_0.asn"); }

// A failed run: the track travels back and its furthest position is computed.
void BM_FailedRunWithTrack(benchmark::State& state) {
    // The last "{" is never closed. star(Item) stops before it, the EOI terminal fails there, and
    // so the run fails and error() has a track to query.
    std::string text = "{ a b ( c 1 2 ) \"s\" } {";
    for (auto _ : state) {
        auto r = run_rule(soup(), File, text);
        benchmark::DoNotOptimize(r.error().track()->furthest_pos());
    }
}

// The fixed cost of one short parse (track set-up included).
void BM_ShortValue(benchmark::State& state) {
    for (auto _ : state) {
        // The run starts at Word rather than File, and the whole of "id-value" is one word under
        // WordChar's hyphen rule.
        auto r = run_rule(soup(), Word, "id-value");
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace

BENCHMARK(BM_SoupS1ap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoupRrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FailedRunWithTrack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortValue)->Unit(benchmark::kMicrosecond);
