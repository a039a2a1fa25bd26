// Bounded, deterministic mutation run: mutated modules go through building,
// resolution and spawning without a crash, a hang or an overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// Xorshift generator over a 64-bit state: the same starting state gives the same sequence, which
// keeps the run repeatable. A zero state would stay zero.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Returns 0 for n == 0 rather than taking a remainder by zero. Otherwise it returns a value in
    // [0, n), so n = 3 gives 0, 1 or 2.
    std::size_t below(std::size_t n) { return n ? next() % n : 0; }
};

std::string mutate(std::string text, Rng& rng) {
    static const char* const pieces[] = {"{", "}", "(", ")", ",", "..", "...", "a", "A", "T", "-1", "0x7f",
                                         "SEQUENCE { x T }", "[[", "]]", " OPTIONAL", "<TLV, T|LEN-2>",
                                         "ENUMERATED { a, ..., b }", " ", "IMPORT(v)", "MAX", "CHOICE { c A }"};
    // One to four edits. The loop stops early once an erase has emptied the text, since every edit
    // needs a position inside it.
    int edits = 1 + static_cast<int>(rng.below(4));
    for (int i = 0; i < edits && !text.empty(); ++i) {
        std::size_t at = rng.below(text.size());
        switch (rng.below(3)) {
        case 0: text.insert(at, pieces[rng.below(std::size(pieces))]); break;
        // Erases one to six characters. erase clamps the count at the end of the string, so a cut
        // near the end is shorter.
        case 1: text.erase(at, 1 + rng.below(6)); break;
        // Copies up to 23 characters of the text itself to another spot. substr clamps the length
        // at the end of the string.
        default: text.insert(at, text.substr(rng.below(text.size()), rng.below(24))); break;
        }
    }
    return text;
}

TEST(SyntaxFuzz, MutatedModulesNeverCrash) {
    std::vector<std::string> seeds = {
        module("T ::= SEQUENCE { a INTEGER (0..10), b T OPTIONAL, ..., c BOOLEAN }\n"
               "U ::= CHOICE { x T, y ENUMERATED { p, q(3), ..., r } }\n"
               "V ::= SEQUENCE (SIZE (1..4)) OF U\nv INTEGER ::= 5\nw T ::= { a 1 }\n"
               "P{X} ::= SEQUENCE { p X }\nQ ::= P{V}",
               "AUTOMATIC TAGS"),
        module("A ::= B\nB ::= <TLV, V|WHEN> [3] SEQUENCE { x A OPTIONAL }\nC ::= A (1..2)\n"
               "x BIT STRING ::= '0101'B\ny OCTET STRING ::= '0A'H"),
    };
    // Corpus files that read as empty are left out, so the run still has the two inline seeds.
    for (const char* f : {"complex.asn", "named_numbers.asn", "parameterization.asn"}) {
        std::string t = read_corpus(f);
        if (!t.empty()) seeds.push_back(std::move(t));
    }
    Rng rng{0x9E3779B97F4A7C15ull};
    int built = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string text = mutate(seeds[rng.below(seeds.size())], rng);
        auto parsed = parse_one(Rule::AsnFile, text);
        // A failure at parsing, building or resolution only skips the sample. Spawn results are
        // discarded.
        if (!parsed) continue;
        auto set = ModuleSet::from_file(*parsed);
        if (!set) continue;
        ++built;
        if (!set->resolve()) continue;
        std::vector<node::SpawnedType> types;
        std::vector<SpawnedValueRecord> values;
        (void)set->spawn_types(types);
        (void)set->spawn_values(values);
    }
    // At least one sample must build, or the later stages were never exercised.
    EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace tessar::syntax
