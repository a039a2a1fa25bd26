// The ASN.1 grammar as data for the PEG engine, and the `Rule` enumeration
// that names its rules. Both come from grammar.def, so they cannot drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "tessar/tessar-parser-peg/grammar.h"

namespace tessar {

// One value per grammar rule, equal to the rule's index in the grammar table,
// and `Never`, which names no rule (one past the last).
enum class Rule : std::uint8_t {
#define TESSAR_RULE(name, atomic, silent, expr) name,
#include "tessar/grammar.def"
#undef TESSAR_RULE
    Never,
};

namespace rule {

inline constexpr std::size_t count = static_cast<std::size_t>(Rule::Never);

// The grammar index of a rule; the identity, so `Never` maps to `count`.
constexpr std::size_t index(Rule r) { return static_cast<std::size_t>(r); }

// The rule of a token's rule index. Defined for indexes below `count` only;
// an index out of that range is a broken invariant and stops the process.
Rule from_index(std::size_t index);

// The rule's name as listed in the grammar, or "Never".
std::string_view name(Rule r);

}  // namespace rule

std::ostream& operator<<(std::ostream& os, Rule r);

namespace parser {

// A new, independent table of all grammar rules, owned by the caller.
peg::Grammar build_grammar();

// The one table of the process, built on first use (thread-safe) and never
// changed afterwards; every parse runs on it.
const peg::Grammar& shared_grammar();

}  // namespace parser
}  // namespace tessar
