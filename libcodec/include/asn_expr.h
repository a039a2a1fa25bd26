/*
 * liborvane: the evaluator of the postfix expressions that TLV members carry
 * (WHEN, EXEC, EXPORT) and the context's expression variables.
 */
#ifndef ASN_EXPR_H
#define ASN_EXPR_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One variable: AsnCtx.vars points to varCount of them. An EXPORT stores a
   member's value and the bit position where the member began. */
typedef struct AsnExprVar {
    uint32_t value;
    uint32_t bitPos;
} AsnExprVar;

/* The evaluation of one expression: variables, error, operand stack. */
typedef struct AsnExprState AsnExprState;

/* An operator: its text, 1 when it takes one operand, and its routine. A
   one-operand routine gets its operand as both a and b. Operands are
   variable or value elements. */
typedef struct AsnExprOperator {
    char name[4];
    uint8_t unary;
    uint32_t (*routine)(AsnExprState *state, const AsnExprDescriptor *a, const AsnExprDescriptor *b);
} AsnExprOperator;

#define ASN_EXPR_OK            0u
#define ASN_EXPR_ERR_ARG       1u  /* bad argument or unknown operator */
#define ASN_EXPR_ERR_MEMORY    2u
#define ASN_EXPR_ERR_UNDERFLOW 3u  /* an operator without its operands */
#define ASN_EXPR_ERR_OPERAND   4u  /* bad operand, bad element or malformed expression */

/* The operator of that text from the library's static table, or null. */
const AsnExprOperator *AsnEvalGetOp(const char *name);
/* Evaluates count postfix elements on ctx->vars into *result; ASN_EXPR_OK or an ASN_EXPR_ERR_
 * code. The stack comes from the malloc hook and is released before return. */
uint32_t AsnExprEvaluate(const AsnExprDescriptor *expr, uint32_t count, AsnCtx *ctx, uint32_t *result);

#ifdef __cplusplus
}
#endif

#endif /* ASN_EXPR_H */
