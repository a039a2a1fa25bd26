// Reader of the grammar notation used in grammar.def.
#pragma once

#include <string_view>
#include <vector>

#include "tessar/tessar-parser-peg/grammar.h"

namespace tessar::grammar {

// Reads one expression written in the notation of grammar.def into an engine
// node tree. `names` gives the rule names in index order. A malformed
// expression or an unknown name throws std::invalid_argument naming the
// offending position; grammar.def is fixed text, so this only happens while
// editing it, and the tests catch it.
peg::Expr read_expression(std::string_view source, const std::vector<std::string_view>& names);

// The expression text of each rule, as written in grammar.def.
struct RuleText {
    std::string_view name;
    bool atomic;
    bool silent;
    std::string_view source;
};
const std::vector<RuleText>& rule_texts();

}  // namespace tessar::grammar
