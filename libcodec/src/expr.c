/* The evaluator of the postfix expressions that TLV members carry. */
#include <string.h>
#include "asn_codec_types.h"
#include "asn_expr.h"

/* The state of one evaluation: the context's variables, the first error an operator set, and an
   operand stack sized to the element count. */
struct AsnExprState {
    uint32_t varCount;
    AsnExprVar *vars;
    uint32_t error;
    uint32_t depth;
    uint32_t capacity;
    uint16_t key;
    AsnExprDescriptor stack[];
};

/* The variable an operand names, or NULL for a value or a number out of range. */
static AsnExprVar *var_of(const AsnExprState *st, const AsnExprDescriptor *e)
{
    /* Variable ids are checked against varCount before indexing. */
    if (e->type != CODEC_EXPR_ELEM_VARIABLE || e->u.varId >= st->varCount) return NULL;
    return &st->vars[e->u.varId];
}

/* The value of an operand; a bad one sets error 4 and counts as 0. */
static uint32_t val(AsnExprState *st, const AsnExprDescriptor *e)
{
    /* A variable gives its current value, so an assignment earlier in the expression is seen by
       later operands. */
    if (e->type == CODEC_EXPR_ELEM_VALUE) return e->u.value;
    const AsnExprVar *v = var_of(st, e);
    if (v != NULL) return v->value;
    st->error = ASN_EXPR_ERR_OPERAND;
    return 0;
}

/* Signed division where the C one would trap: by -1 it is the negation. */
static uint32_t sdiv(uint32_t a, uint32_t b)
{
    /* Example: 0x80000000 / -1 would overflow as int32_t; here 0 - 0x80000000 gives 0x80000000. */
    return (int32_t)b == -1 ? 0u - a : (uint32_t)((int32_t)a / (int32_t)b);
}

/* Both operands are read before the operation, so a bad operand sets the error even where the
   result would not depend on it. */
#define BINARY(fn, expr)                                                                \
    static uint32_t fn(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb) \
    {                                                                                   \
        uint32_t a = val(st, ea), b = val(st, eb);                                       \
        return (expr);                                                                  \
    }

/* Arithmetic wraps modulo 2^32. & and | give 0 when either operand is negative as int32_t. >> is
   arithmetic, and shift counts keep 5 bits, so 1 << 33 gives 2. Comparisons are signed and give 0
   or 1. */
BINARY(op_add, a + b)
BINARY(op_sub, a - b)
BINARY(op_mul, a * b)
BINARY(op_and, ((int32_t)a < 0 || (int32_t)b < 0) ? 0u : (a & b))
BINARY(op_or, ((int32_t)a < 0 || (int32_t)b < 0) ? 0u : (a | b))
BINARY(op_shr, (uint32_t)((int32_t)a >> (b & 31u)))
BINARY(op_shl, a << (b & 31u))
BINARY(op_gt, (int32_t)a > (int32_t)b)
BINARY(op_lt, (int32_t)a < (int32_t)b)
BINARY(op_ge, (int32_t)a >= (int32_t)b)
BINARY(op_le, (int32_t)a <= (int32_t)b)
BINARY(op_ne, a != b)
BINARY(op_eq, a == b)

static uint32_t op_div(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb)
{
    uint32_t a = val(st, ea), b = val(st, eb);
    /* Division by zero is an error, unlike the /= assignment. */
    if (b == 0) {
        st->error = ASN_EXPR_ERR_OPERAND;
        return 0;
    }
    return sdiv(a, b);
}

static uint32_t op_mod(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb)
{
    uint32_t a = val(st, ea), b = val(st, eb);
    if (b == 0) {
        st->error = ASN_EXPR_ERR_OPERAND;
        return 0;
    }
    /* Remainder by -1 is 0 directly, so 0x80000000 % -1 is never computed. */
    return (int32_t)b == -1 ? 0u : (uint32_t)((int32_t)a % (int32_t)b);
}

/* The logical pair and "EW" look at their second operand only when the first
   leaves the result open, so a bad second operand is no error there. */
static uint32_t op_andand(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb)
{
    if (val(st, ea) == 0) return 0;
    return val(st, eb) != 0;
}

static uint32_t op_oror(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb)
{
    if (val(st, ea) != 0) return 1;
    return val(st, eb) != 0;
}

static uint32_t op_ew(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb)
{
    /* The second operand is the condition. When it is nonzero the result is the first operand, and
       when it is zero the first operand is never read. */
    if (val(st, eb) == 0) return 0;
    return val(st, ea);
}

/* Assignments: the target must be a variable; the stored value is the result. */
enum { AS_SET, AS_ADD, AS_SUB, AS_MUL, AS_DIV };

static uint32_t assign(AsnExprState *st, const AsnExprDescriptor *ea, const AsnExprDescriptor *eb, int how)
{
    AsnExprVar *v = var_of(st, ea);
    /* b is read before the target check, so a bad operand sets the error even when the target is
       valid. */
    uint32_t b = val(st, eb);
    if (v == NULL) {
        st->error = ASN_EXPR_ERR_OPERAND;
        return 0;
    }
    uint32_t a = v->value;
    switch (how) {
    case AS_SET: a = b; break;
    case AS_ADD: a += b; break;
    case AS_SUB: a -= b; break;
    case AS_MUL: a *= b; break;
    /* Dividing by zero in an assignment stores 0 without an error. */
    default: a = b == 0 ? 0u : sdiv(a, b); break;
    }
    v->value = a;
    return a;
}

#define ASSIGN(fn, how) \
    static uint32_t fn(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b) \
    {                                                                                         \
        return assign(st, a, b, how);                                                         \
    }

ASSIGN(op_set, AS_SET)
ASSIGN(op_addset, AS_ADD)
ASSIGN(op_subset, AS_SUB)
ASSIGN(op_mulset, AS_MUL)
ASSIGN(op_divset, AS_DIV)

static uint32_t op_stmt(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    (void)b;
    (void)val(st, a);
    return 0;
}

static uint32_t op_not(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    (void)b;
    return val(st, a) == 0;
}

/* Whether a variable's value matches the entry of its start bit in a table of
   eight; other operands give 0 without an error. */
static uint32_t bit_table(const AsnExprState *st, const AsnExprDescriptor *a, const uint8_t table[8])
{
    const AsnExprVar *v = var_of(st, a);
    /* Example: a variable at bitPos 10 uses entry 2, so HI needs the value 0 there and LO needs 1.
       The two tables are each other's complement. */
    return v != NULL && v->value == table[v->bitPos & 7u];
}

static uint32_t op_hi(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    static const uint8_t table[8] = { 1, 1, 0, 1, 0, 1, 0, 0 };
    (void)b;
    return bit_table(st, a, table);
}

static uint32_t op_lo(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    static const uint8_t table[8] = { 0, 0, 1, 0, 1, 0, 1, 1 };
    (void)b;
    return bit_table(st, a, table);
}

static uint32_t op_key(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    (void)b;
    /* K is true only for an immediate value equal to the state's key; a variable operand gives 0. */
    return a->type == CODEC_EXPR_ELEM_VALUE && a->u.value == st->key;
}

static uint32_t op_bitspare(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    (void)b;
    const AsnExprVar *v = var_of(st, a);
    /* Example: bitPos 5 gives 8 - 6 = 2, and bitPos 7 gives 8 - 0 = 8. */
    return v == NULL ? 0u : 8u - ((v->bitPos + 1u) & 7u);
}

static uint32_t op_bitindex(AsnExprState *st, const AsnExprDescriptor *a, const AsnExprDescriptor *b)
{
    (void)b;
    const AsnExprVar *v = var_of(st, a);
    return v == NULL ? 0u : v->bitPos;
}

/* Thirty operators. The flag marks the unary ones that pop a single operand. */
static const AsnExprOperator g_exprOperators[30] = {
    { "+", 0, op_add },       { "-", 0, op_sub },         { "*", 0, op_mul },      { "/", 0, op_div },
    { "%", 0, op_mod },       { "&&", 0, op_andand },     { "||", 0, op_oror },    { "&", 0, op_and },
    { "|", 0, op_or },        { ">>", 0, op_shr },        { "<<", 0, op_shl },     { ">", 0, op_gt },
    { "<", 0, op_lt },        { ">=", 0, op_ge },         { "<=", 0, op_le },      { "!=", 0, op_ne },
    { "==", 0, op_eq },       { "=", 0, op_set },         { "+=", 0, op_addset },  { "-=", 0, op_subset },
    { "*=", 0, op_mulset },   { "/=", 0, op_divset },     { ";", 1, op_stmt },     { "!", 1, op_not },
    { "HI", 1, op_hi },       { "LO", 1, op_lo },         { "K", 1, op_key },      { "BS", 1, op_bitspare },
    { "BI", 1, op_bitindex }, { "EW", 0, op_ew },
};

const AsnExprOperator *AsnEvalGetOp(const char *name)
{
    /* Exact name match only, for example ">=" but not ">= ". */
    if (name == NULL) return NULL;
    for (size_t i = 0; i < sizeof g_exprOperators / sizeof g_exprOperators[0]; i++) {
        if (strcmp(g_exprOperators[i].name, name) == 0) return &g_exprOperators[i];
    }
    return NULL;
}

/* Runs the elements on the state's stack; 0 or a result code. */
static uint32_t run(AsnExprState *st, const AsnExprDescriptor *expr, uint32_t count, uint32_t *result)
{
    for (uint32_t i = 0; i < count; i++) {
        const AsnExprDescriptor *e = &expr[i];
        if (e->type != CODEC_EXPR_ELEM_OPERATOR) {
            st->stack[st->depth++] = *e;
            continue;
        }
        /* the text fills the four octets when it has four characters */
        char name[5] = { 0 };
        /* name is one octet longer than u.op, so its last zero always ends the string. */
        memcpy(name, e->u.op, sizeof e->u.op);
        const AsnExprOperator *op = AsnEvalGetOp(name);
        /* An unknown operator ends the whole evaluation with ASN_EXPR_ERR_ARG. */
        if (op == NULL) return ASN_EXPR_ERR_ARG;
        AsnExprDescriptor a, b;
        if (op->unary) {
            if (st->depth < 1) return ASN_EXPR_ERR_UNDERFLOW;
            /* A unary operator gets its one operand as both a and b. */
            a = b = st->stack[--st->depth];
        } else {
            if (st->depth < 2) return ASN_EXPR_ERR_UNDERFLOW;
            /* The top entry is the right operand, so "a b -" computes a - b. */
            b = st->stack[--st->depth];
            a = st->stack[--st->depth];
        }
        uint32_t r = op->routine(st, &a, &b);
        /* The first operator error stops evaluation at once. */
        if (st->error) return st->error;
        /* Results are pushed as values, so assigning to a result fails because it is not a
           variable. */
        AsnExprDescriptor pushed = { .type = CODEC_EXPR_ELEM_VALUE, .u = { .value = r } };
        st->stack[st->depth++] = pushed;
    }
    /* Exactly one entry must remain; "1 2" leaves two and fails. */
    if (st->depth != 1) return ASN_EXPR_ERR_OPERAND;
    const AsnExprDescriptor *top = &st->stack[0];
    if (top->type == CODEC_EXPR_ELEM_VALUE) {
        *result = top->u.value;
        return 0;
    }
    /* A lone variable yields its current value. */
    const AsnExprVar *v = var_of(st, top);
    if (v == NULL) return ASN_EXPR_ERR_OPERAND;
    *result = v->value;
    return 0;
}

uint32_t AsnExprEvaluate(const AsnExprDescriptor *expr, uint32_t count, AsnCtx *ctx, uint32_t *result)
{
    /* Expressions need variables, so a context without any gets ASN_EXPR_ERR_ARG. */
    if (ctx == NULL || count == 0 || expr == NULL || ctx->varCount == 0 || ctx->vars == NULL ||
        result == NULL)
        return ASN_EXPR_ERR_ARG;
    /* every element pushes at most one entry, so count entries always suffice */
    AsnExprState *st = (AsnExprState *)AsnMalloc(sizeof(AsnExprState) + (size_t)count * sizeof(AsnExprDescriptor));
    if (st == NULL) return ASN_EXPR_ERR_MEMORY;
    st->varCount = ctx->varCount;
    /* The variables are shared with the context, so assignments persist after the evaluation
       returns. */
    st->vars = (AsnExprVar *)ctx->vars;
    st->error = 0;
    st->depth = 0;
    st->capacity = count;
    st->key = ctx->key;
    uint32_t r = run(st, expr, count, result);
    /* The state is freed on every path once run returns. */
    AsnFree(st);
    return r;
}
