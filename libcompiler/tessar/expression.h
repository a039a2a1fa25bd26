// Embedded C-like expressions of EXPORT, WHEN and EXEC clauses, translated
// into flat postfix item lists for the run-time evaluator.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/int128.h"
#include "tessar/error.h"

namespace tessar {

// One postfix element.
struct ExprItem {
    enum class Kind : std::uint8_t { Number = 0, Idendifier = 1, Operator = 2 };

    Kind kind;
    tessar_log::i128 number = 0;  // Number
    std::string text;             // Idendifier, Operator

    static ExprItem make_number(tessar_log::i128 v) { return {Kind::Number, v, {}}; }
    static ExprItem make_identifier(std::string s) { return {Kind::Idendifier, 0, std::move(s)}; }
    static ExprItem make_operator(std::string s) { return {Kind::Operator, 0, std::move(s)}; }

    bool operator==(const ExprItem&) const = default;
};

// Display form, also the debug form: the number in decimal, or the text.
std::string to_string(const ExprItem& item);
std::ostream& operator<<(std::ostream& os, const ExprItem& item);
void debug_fmt(tessar_log::DebugWriter& w, const ExprItem& item);

namespace expression {

// Translates one expression text into postfix order. Operators are the 18
// binary operator texts, "!" (after its operand), "HI", "LO" and "BS".
Result<std::vector<ExprItem>> to_postfix(std::string_view text);

// Moves every item of `statement` to the end of `list`, then appends ";".
void append_statement(std::vector<ExprItem>& list, std::vector<ExprItem>& statement);

}  // namespace expression
}  // namespace tessar
