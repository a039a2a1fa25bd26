// The expression evaluator: every operator, the variables it reads and
// writes, and the malformed expressions, one row each.
#include <gtest/gtest.h>
#include "tlv_build.h"

using namespace orvane_test;

namespace {

// A postfix expression, with operands before their operator, and its expected outcome. The rows
// give code 1 for an unknown operator, 3 for too few operands and 4 for a failed evaluation.
struct ExprRow {
    const char *name;
    std::vector<AsnExprDescriptor> expr;
    uint32_t code;       // result code of the evaluation
    uint32_t result;     // the value, when code is 0
    uint32_t var0 = 7;   // variable 0 afterwards (it starts at 7, bit position 2)
};

// The 32-bit patterns of -1 and of the most negative int32_t, which the signed rows use.
const uint32_t kM1 = 0xFFFFFFFFu, kMin = 0x80000000u;

const std::vector<ExprRow> &expr_rows()
{
    // Operands are signed: -7 / 2 gives -3 and -7 % 2 gives -1. The most negative value divided by
    // -1 gives itself, and % -1 gives 0. && and || skip var(999) when the first operand decides.
    // Shift counts are taken mod 32, so 36 shifts by 4 (256 >> 4 = 16). "/=" by 0 gives 0 with
    // code 0, unlike "/" by 0, which gives 4.
    static const std::vector<ExprRow> rows = {
        { "add", { lit(2), lit(3), op("+") }, 0, 5 },
        { "add_wraps", { lit(kM1), lit(2), op("+") }, 0, 1 },
        { "sub", { lit(2), lit(3), op("-") }, 0, kM1 },
        { "mul", { lit(6), lit(7), op("*") }, 0, 42 },
        { "div_signed", { lit((uint32_t)-7), lit(2), op("/") }, 0, (uint32_t)-3 },
        { "div_by_0", { lit(7), lit(0), op("/") }, 4, 0 },
        { "div_by_m1", { lit(kMin), lit(kM1), op("/") }, 0, kMin },
        { "mod_signed", { lit((uint32_t)-7), lit(2), op("%") }, 0, kM1 },
        { "mod_by_0", { lit(7), lit(0), op("%") }, 4, 0 },
        { "mod_by_m1", { lit(kMin), lit(kM1), op("%") }, 0, 0 },
        { "andand_short", { lit(0), var(999), op("&&") }, 0, 0 },
        { "andand", { lit(3), lit(4), op("&&") }, 0, 1 },
        { "andand_bad_b", { lit(3), var(999), op("&&") }, 4, 0 },
        { "oror_short", { lit(5), var(999), op("||") }, 0, 1 },
        { "oror", { lit(0), lit(0), op("||") }, 0, 0 },
        { "bitand", { lit(6), lit(3), op("&") }, 0, 2 },
        { "bitand_negative", { lit(kM1), lit(3), op("&") }, 0, 0 },
        { "bitor", { lit(4), lit(1), op("|") }, 0, 5 },
        { "bitor_negative", { lit(4), lit(kMin), op("|") }, 0, 0 },
        { "shr_arithmetic", { lit(kMin), lit(4), op(">>") }, 0, 0xF8000000u },
        { "shr_mod_32", { lit(256), lit(36), op(">>") }, 0, 16 },
        { "shl_mod_32", { lit(1), lit(33), op("<<") }, 0, 2 },
        { "gt_signed", { lit(1), lit(kM1), op(">") }, 0, 1 },
        { "lt_signed", { lit(kM1), lit(1), op("<") }, 0, 1 },
        { "ge", { lit(2), lit(2), op(">=") }, 0, 1 },
        { "le", { lit(3), lit(2), op("<=") }, 0, 0 },
        { "ne", { lit(3), lit(2), op("!=") }, 0, 1 },
        { "eq", { var(0), lit(7), op("==") }, 0, 1 },
        { "assign", { var(0), lit(3), op("=") }, 0, 3, 3 },
        { "assign_to_value", { lit(1), lit(3), op("=") }, 4, 0 },
        { "assign_to_missing", { var(9), lit(3), op("=") }, 4, 0 },
        { "assign_bad_b_stores_0", { var(0), var(9), op("=") }, 4, 0, 0 },
        { "add_assign", { var(0), lit(3), op("+=") }, 0, 10, 10 },
        { "sub_assign", { var(0), lit(8), op("-=") }, 0, kM1, kM1 },
        { "mul_assign", { var(0), lit(3), op("*=") }, 0, 21, 21 },
        { "div_assign", { var(0), lit(2), op("/=") }, 0, 3, 3 },
        { "div_assign_by_0", { var(0), lit(0), op("/=") }, 0, 0, 0 },
        { "statement", { var(0), lit(1), op("="), op(";") }, 0, 0, 1 },
        { "statement_bad", { var(9), op(";") }, 4, 0 },
        // "a = 1; b = a;" as the compiler writes it: the stores stay, two values are left
        { "two_statements", { var(0), lit(1), op("="), var(1), var(0), op("="), op(";") }, 4, 0, 1 },
        { "not", { lit(0), op("!") }, 0, 1 },
        { "not_bad", { var(9), op("!") }, 4, 0 },
        { "hi", { var(2), op("HI") }, 0, 1 },   // variable 2: value 0, bit position 2
        { "lo", { var(2), op("LO") }, 0, 0 },
        { "hi_of_value", { lit(1), op("HI") }, 0, 0 },
        { "key", { lit(0x55), op("K") }, 0, 1 },
        { "key_other", { lit(0x56), op("K") }, 0, 0 },
        { "key_of_variable", { var(0), op("K") }, 0, 0 },
        { "bitspare_7", { var(1), op("BS") }, 0, 8 },   // variable 1: bit position 7
        { "bitspare_0", { var(3), op("BS") }, 0, 7 },   // variable 3: bit position 0
        { "bitspare_missing", { var(9), op("BS") }, 0, 0 },
        { "bitindex", { var(1), op("BI") }, 0, 7 },
        { "ew_zero", { var(999), lit(0), op("EW") }, 0, 0 },
        { "ew", { lit(5), lit(1), op("EW") }, 0, 5 },
        { "leftover", { lit(1), lit(2) }, 4, 0 },
        { "underflow_binary", { op("+") }, 3, 0 },
        { "underflow_one_operand", { lit(1), op("+") }, 3, 0 },
        { "underflow_unary", { op("!") }, 3, 0 },
        { "unknown_operator", { lit(1), lit(2), op("^") }, 1, 0 },
        { "four_letter_operator", { lit(1), lit(2), op("ABCD") }, 1, 0 },
        { "bad_kind", { lit(1), AsnExprDescriptor{ 7, { 0 } }, op("+") }, 4, 0 },
        { "result_variable", { var(0) }, 0, 7 },
        { "result_missing_variable", { var(9) }, 4, 0 },
    };
    // The rows are built once, on the first call, and shared by every later call.
    return rows;
}

}  // namespace

TEST(Expressions, EveryOperator)
{
    TlvCodec c;
    // The key that "K" compares with: 0x55 gives 1 and 0x56 gives 0.
    c.ctx->key = 0x55;
    for (const ExprRow &row : expr_rows()) {
        SCOPED_TRACE(row.name);
        // The variables are reset as {value, bit position} before each row, because assignment
        // rows change variable 0 and later rows expect it at 7.
        c.vars[0] = { 7, 2 };
        c.vars[1] = { 9, 7 };
        c.vars[2] = { 0, 2 };
        c.vars[3] = { 0, 0 };
        // 12345 marks result as untouched; it is only compared when the row expects code 0.
        uint32_t result = 12345;
        EXPECT_EQ(AsnExprEvaluate(row.expr.data(), (uint32_t)row.expr.size(), c.ctx, &result), row.code);
        if (row.code == 0) EXPECT_EQ(result, row.result);
        EXPECT_EQ(c.vars[0].value, row.var0);
    }
}

TEST(Expressions, OperatorTableAndArguments)
{
    // The operator table in its order. Indices 22 to 28, ";" through "BI", are unary; "EW" at 29
    // takes two operands.
    const char *names[] = { "+",  "-",  "*", "/",  "%",  "&&", "||", "&",  "|", ">>", "<<", ">", "<",  ">=", "<=",
                            "!=", "==", "=", "+=", "-=", "*=", "/=", ";",  "!", "HI", "LO", "K", "BS", "BI", "EW" };
    const AsnExprOperator *first = AsnEvalGetOp("+");
    for (size_t i = 0; i < std::size(names); i++) {
        SCOPED_TRACE(names[i]);
        const AsnExprOperator *o = AsnEvalGetOp(names[i]);
        // The entries are consecutive from "+", so entry i is first + i.
        ASSERT_EQ(o, first + i);  // table order
        EXPECT_STREQ(o->name, names[i]);
        EXPECT_EQ(o->unary, i >= 22 && i <= 28);
    }
    // "==" is found at 16, not matched as "=" at 17.
    EXPECT_EQ(AsnEvalGetOp("=="), first + 16);
    EXPECT_EQ(AsnEvalGetOp("^"), nullptr);
    EXPECT_EQ(AsnEvalGetOp(nullptr), nullptr);

    TlvCodec c;
    std::vector<AsnExprDescriptor> e = { lit(1) };
    uint32_t r;
    // Each argument check fails with 1: a null context, zero length, a null expression, a null
    // result, or no variables.
    EXPECT_EQ(AsnExprEvaluate(e.data(), 1, nullptr, &r), 1u);
    EXPECT_EQ(AsnExprEvaluate(e.data(), 0, c.ctx, &r), 1u);
    EXPECT_EQ(AsnExprEvaluate(nullptr, 1, c.ctx, &r), 1u);
    EXPECT_EQ(AsnExprEvaluate(e.data(), 1, c.ctx, nullptr), 1u);
    c.ctx->varCount = 0;
    EXPECT_EQ(AsnExprEvaluate(e.data(), 1, c.ctx, &r), 1u);
    // Restores the four variables that the evaluations below read.
    c.ctx->varCount = 4;
    // one allocation per evaluation, given back on every path
    int mallocs = g_mallocs, frees = g_frees;
    std::vector<AsnExprDescriptor> bad = { lit(1), lit(0), op("/") };
    // Division by zero fails with 4 after the allocation, so the count below also covers the
    // failure path.
    EXPECT_EQ(AsnExprEvaluate(bad.data(), 3, c.ctx, &r), 4u);
    EXPECT_EQ(AsnExprEvaluate(e.data(), 1, c.ctx, &r), 0u);
    // Two evaluations, one failing and one succeeding, give exactly two allocations and two frees.
    EXPECT_EQ(g_mallocs - mallocs, 2);
    EXPECT_EQ(g_frees - frees, 2);
    AsnSystemHooks none{};
    AsnSystemImplement(&none);
    // With empty system hooks there is no allocator, and evaluation fails with 2. Hooks are
    // reinstalled afterwards so later tests allocate again.
    EXPECT_EQ(AsnExprEvaluate(e.data(), 1, c.ctx, &r), 2u);
    install_hooks();
}
