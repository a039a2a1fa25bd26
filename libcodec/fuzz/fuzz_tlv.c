/*
 * The TLV decoders under the fuzzer: a hand table in the generated form with
 * every TLV decode routine and every element layout (tag attributes, length
 * offset and multiplier, WHEN, EXEC, EXPORT, imported and handed-over
 * bounds). Each descriptor decodes the input on its own; what decodes is
 * encoded again, and what encodes must read back as itself.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include "asn_codec_types.h"
#include "asn_expr.h"
#include "asn_tlv_dec.h"
#include "asn_tlv_enc.h"
#include "fuzz_tlv.h"

/* Fuzzes the TLV codec and the expression evaluator over a hand-built table. The tables describe
   the structs below: descriptors point at groups of tag members, and some members point at postfix
   expressions. fuzz_tlv_decode picks a descriptor by the selector octet and decodes the input
   through run. A value that decodes is encoded into a fixed buffer and decoded back, and any
   mismatch aborts. fuzz_expr builds an expression from five-octet input elements and checks which
   variables it may touch. Both borrow the context's vars, varCount, stream and related fields for
   one call and reset them before returning. */
typedef struct TtOcts { uint16_t count; uint8_t item[6]; } TtOcts;
typedef struct TtItems { uint16_t count; uint16_t item[4]; } TtItems;
typedef struct TtChoice { uint8_t choice; union { uint8_t a; TtOcts b; } u; } TtChoice;
typedef struct TtInner { uint8_t optionFlags[1]; uint8_t p; uint8_t q; } TtInner;
typedef struct TtMsg {
    uint8_t optionFlags[1];  /* flag 0, inner 1 */
    uint8_t version, n, flag;
    uint16_t le;
    uint32_t kind;
    uint16_t bits;
    TtOcts name, text, digits, pad, arr;
    TtChoice choice, perWhen, un;
    TtItems items, l4;
    TtInner inner;
} TtMsg;

/* Indexes into g_TtDescriptors, which is initialised by position, so the order here must match the
   entry order there; TT_COUNT sizes the table and bounds the selector. */
enum { TT_U8, TT_U4, TT_BOOL, TT_U16LE, TT_ENUM, TT_ENUMLE, TT_BITS12, TT_OCTS, TT_TEXT, TT_DIGITS, TT_CHOICE,
       TT_PERWHEN, TT_UNION, TT_U16, TT_ITEMS, TT_L4, TT_INNER, TT_PAD, TT_ARR, TT_NULL, TT_MSG, TT_COUNT };

/* Declared without initialisers so that the tag-member table can take the addresses of descriptors
   and expressions defined further down. */
AsnTagMemberDesc g_TtTagMembers[27];
/* In postfix order, element 0 is the export (n alone). Elements 1 to 3 are the WHEN, which is why
   its members give whenNum 3, and elements 4 to 8 are the EXEC (execNum 5). */
AsnExprDescriptor g_TtExprDescriptors[9];
AsnDescriptor g_TtDescriptors[TT_COUNT];

/* These expand to element addresses, which are constant expressions, so they can appear in the
   static initialisers. */
#define TT_D(i) (g_TtDescriptors + (i))
#define TT_E(i) (g_TtExprDescriptors + (i))
/* desc, attrs, pridx, tagAttrs, tagLen, lenLen, valLen, lenMul, lenOffset, whenNum, execNum, tag, export, when, exec, offset */
AsnTagMemberDesc g_TtTagMembers[27] = {
    /* TtChoice, three times */
    { TT_D(TT_U8), 0, 255, 0, 8, 8, 0, 0, 0, 0, 0, 0x0A, NULL, NULL, NULL, offsetof(TtChoice, u), ASN_DDL_NAME("a") },
    { TT_D(TT_OCTS), 0, 255, 0, 8, 8, 0, 0, 0, 0, 0, 0x0B, NULL, NULL, NULL, offsetof(TtChoice, u), ASN_DDL_NAME("b") },
    { TT_D(TT_U8), 0, 255, 0x4, 8, 8, 0, 0, 0, 0, 0, 0x0C, NULL, NULL, NULL, offsetof(TtChoice, u), ASN_DDL_NAME("a") },
    { TT_D(TT_OCTS), 0, 255, 0x2, 16, 8, 0, 0, 0, 3, 0, 0x0D0E, NULL, TT_E(1), NULL, offsetof(TtChoice, u), ASN_DDL_NAME("b") },
    { TT_D(TT_U8), 0, 255, 0, 4, 4, 0, 0, 0, 0, 0, 0x1, NULL, NULL, NULL, offsetof(TtChoice, u), ASN_DDL_NAME("a") },
    { TT_D(TT_OCTS), 0, 255, 0, 4, 4, 0, 0, 0, 0, 0, 0x2, NULL, NULL, NULL, offsetof(TtChoice, u), ASN_DDL_NAME("b") },
    /* items: without and with tag and length */
    { TT_D(TT_U16), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, TT_E(0), NULL, NULL, offsetof(TtItems, item), ASN_DDL_NAME("item") },
    { TT_D(TT_U16), 0, 255, 0, 8, 8, 0, 0, 0, 3, 5, 0, NULL, TT_E(1), TT_E(4), offsetof(TtItems, item), ASN_DDL_NAME("item") },
    /* TtInner, tagged-when */
    { TT_D(TT_U8), 0x5, 0, 0, 8, 8, 0, 0, 0, 0, 0, 7, NULL, NULL, NULL, offsetof(TtInner, p), ASN_DDL_NAME("p") },
    { TT_D(TT_U8), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtInner, q), ASN_DDL_NAME("q") },
    /* TtMsg */
    { TT_D(TT_U8), 0, 255, 0, 8, 8, 0, 0, 0, 0, 0, 0x01, NULL, NULL, NULL, offsetof(TtMsg, version), ASN_DDL_NAME("version") },
    { TT_D(TT_U4), 0, 255, 0, 8, 0, 0, 0, 0, 0, 0, 0x02, TT_E(0), NULL, NULL, offsetof(TtMsg, n), ASN_DDL_NAME("n") },
    { TT_D(TT_BOOL), 0x5, 0, 0x10, 8, 8, 0, 0, 0, 3, 5, 0x03, NULL, TT_E(1), TT_E(4), offsetof(TtMsg, flag), ASN_DDL_NAME("flag") },
    { TT_D(TT_U16LE), 0, 255, 0x4, 0, 8, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, le), ASN_DDL_NAME("le") },
    { TT_D(TT_ENUM), 0, 255, 0x2, 16, 0, 0, 0, 0, 0, 0, 0x0405, NULL, NULL, NULL, offsetof(TtMsg, kind), ASN_DDL_NAME("kind") },
    { TT_D(TT_BITS12), 0, 255, 0x8, 0, 8, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, bits), ASN_DDL_NAME("bits") },
    { TT_D(TT_OCTS), 0, 255, 0, 0, 8, 0, 2, -1, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, name), ASN_DDL_NAME("name") },
    { TT_D(TT_TEXT), 0, 255, 0x10, 0, 8, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, text), ASN_DDL_NAME("text") },
    { TT_D(TT_DIGITS), 0, 255, 0, 0, 4, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, digits), ASN_DDL_NAME("digits") },
    { TT_D(TT_CHOICE), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, choice), ASN_DDL_NAME("choice") },
    { TT_D(TT_ITEMS), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, items), ASN_DDL_NAME("items") },
    { TT_D(TT_L4), 0, 255, 0x1, 8, 8, 0, 0, 0, 0, 0, 0x05, NULL, NULL, NULL, offsetof(TtMsg, l4), ASN_DDL_NAME("l4") },
    { TT_D(TT_INNER), 0x5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, inner), ASN_DDL_NAME("inner") },
    { TT_D(TT_PERWHEN), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, perWhen), ASN_DDL_NAME("perWhen") },
    { TT_D(TT_UNION), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, un), ASN_DDL_NAME("un") },
    { TT_D(TT_PAD), 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, pad), ASN_DDL_NAME("pad") },
    { TT_D(TT_ARR), 0x6, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, offsetof(TtMsg, arr), ASN_DDL_NAME("arr") },
};

/* export n; WHEN n > 0; EXEC count = n + 1 */
AsnExprDescriptor g_TtExprDescriptors[9] = {
    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 0 } },
    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 0 } },
    { .type = CODEC_EXPR_ELEM_VALUE, .u = { .value = 0 } },
    { .type = CODEC_EXPR_ELEM_OPERATOR, .u = { .op = ">" } },
    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 1 } },
    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 0 } },
    { .type = CODEC_EXPR_ELEM_VALUE, .u = { .value = 1 } },
    { .type = CODEC_EXPR_ELEM_OPERATOR, .u = { .op = "+" } },
    { .type = CODEC_EXPR_ELEM_OPERATOR, .u = { .op = "=" } },
};

#ifdef ASN_DDL_DEBUG
/* With ASN_DDL_DEBUG the descriptor has two extra fields, a name and an empty string, placed just
   before the encoder. Without it they vanish, so the positional initialisers below fit either
   layout. */
#define TT_DDL(name) name, "",
#else
#define TT_DDL(name)
#endif
/* Every descriptor in the table gets this same tag record. */
#define TT_TAG { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }
/* the two info bytes are given as they stand in the record */
#define TT_SCALAR(id, attrs, limit, i1, i2, csize, lb, ub, type, enc, dec)                                         \
    { id, attrs, limit, 0, 0, { .raw = { i1, i2 } }, csize, { .noMember = NULL }, 0, { lb, ub }, TT_TAG, type,     \
      TT_DDL(#id) enc, dec }
/* Like TT_SCALAR, but it adds a member count and points the members at g_TtTagMembers from index
   first onward. */
#define TT_MEMBERS(id, attrs, limit, count, i1, i2, csize, first, lb, ub, type, enc, dec)                          \
    { id, attrs, limit, count, 0, { .raw = { i1, i2 } }, csize, { .tag = g_TtTagMembers + (first) }, 0, { lb, ub }, \
      TT_TAG, type, TT_DDL(#id) enc, dec }

/* The member groups start at 0, 2 and 4 for the three CHOICE forms, 6 and 7 for the two lists, 8
   for TtInner and 10 for TtMsg's 17 members, which ends at the 27th entry. The limit of the string
   and list types equals their item array size: 6 for TtOcts and 4 for TtItems. */
AsnDescriptor g_TtDescriptors[TT_COUNT] = {
    TT_SCALAR(TT_U8, 0x200, 65535, 1, 0, 1, 0, 255, ASN1_TYPE_INTEGER, AsnTlvEncodeInt, AsnTlvDecodeInt),
    TT_SCALAR(TT_U4, 0x200, 65535, 1, 0, 1, 0, 15, ASN1_TYPE_INTEGER, AsnTlvEncodeInt, AsnTlvDecodeInt),
    TT_SCALAR(TT_BOOL, 0, 65535, 0, 0, 1, 0, 0, ASN1_TYPE_BOOLEAN, AsnTlvEncodeBool, AsnTlvDecodeBool),
    TT_SCALAR(TT_U16LE, 0x200, 65535, 2, 0, 2, 0, 65535, ASN1_TYPE_INTEGER, AsnTlvEncodeIntLe,
              AsnTlvDecodeIntLe),
    TT_SCALAR(TT_ENUM, 0x200, 65535, 4, 2, 4, 0, 2, ASN1_TYPE_ENUMERATED, AsnTlvEncodeEnum, AsnTlvDecodeEnum),
    TT_SCALAR(TT_ENUMLE, 0x200, 65535, 4, 2, 4, 0, 2, ASN1_TYPE_ENUMERATED, AsnTlvEncodeEnumLe,
              AsnTlvDecodeEnumLe),
    TT_SCALAR(TT_BITS12, 0x200, 65535, 2, 0, 2, 12, 12, ASN1_TYPE_BSTRING, AsnTlvEncodeBitStringInt,
              AsnTlvDecodeBitStringInt),
    TT_SCALAR(TT_OCTS, 0x200, 6, 0, 2, sizeof(TtOcts), 0, 0, ASN1_TYPE_OSTRING, AsnTlvEncodeOctString,
              AsnTlvDecodeOctString),
    TT_SCALAR(TT_TEXT, 0x200, 6, ASN_CSTYPE_IA5STRING, 0, sizeof(TtOcts), 0, 6, ASN1_TYPE_CSTRING,
              AsnTlvEncodeCharString, AsnTlvDecodeCharString),
    TT_SCALAR(TT_DIGITS, 0x200, 6, ASN_CSTYPE_IA5STRING, ASN_TLV_BCD_LE | ASN_TLV_BCD_FILLER,
              sizeof(TtOcts), 0, 0, ASN1_TYPE_CSTRING, AsnTlvEncodeCharStringBcd, AsnTlvDecodeCharStringBcd),
    TT_MEMBERS(TT_CHOICE, 0, 65535, 2, 2, 0, sizeof(TtChoice), 0, 0, 0, ASN1_TYPE_CHOICE,
               AsnTlvEncodeChoice, AsnTlvDecodeChoice),
    TT_MEMBERS(TT_PERWHEN, 0, 65535, 2, 2, 0, sizeof(TtChoice), 2, 0, 0, ASN1_TYPE_CHOICE,
               AsnTlvEncodeChoicePerWhen, AsnTlvDecodeChoicePerWhen),
    TT_MEMBERS(TT_UNION, 0, 65535, 2, 2, 0, sizeof(TtChoice), 4, 0, 40, ASN1_TYPE_CHOICE,
               AsnTlvEncodeChoiceUnion, AsnTlvDecodeChoiceUnion),
    TT_SCALAR(TT_U16, 0x200, 65535, 2, 0, 2, 0, 65535, ASN1_TYPE_INTEGER, AsnTlvEncodeInt, AsnTlvDecodeInt),
    TT_MEMBERS(TT_ITEMS, ASN1C_ATTR_HAS_IMPORT, 4, 1, 0, 0, sizeof(TtItems), 6, 0, 0,
               ASN1_TYPE_SEQUENCE_OF, AsnTlvEncodeList, AsnTlvDecodeList),
    TT_MEMBERS(TT_L4, ASN1C_ATTR_CONSTR_FULL, 4, 1, 0, 0, sizeof(TtItems), 7, 0, 0,
               ASN1_TYPE_SEQUENCE_OF, AsnTlvEncodeListL4List, AsnTlvDecodeListL4List),
    TT_MEMBERS(TT_INNER, 0, 65535, 2, 1, 0, sizeof(TtInner), 8, 0, 0, ASN1_TYPE_SEQUENCE,
               AsnTlvEncodeSequenceTaggedWhen, AsnTlvDecodeSequenceTaggedWhen),
    TT_SCALAR(TT_PAD, 0, 6, 0, 2, sizeof(TtOcts), 8, 0, ASN1_TYPE_BSTRING, AsnTlvEncodeBitStringPadding,
              AsnTlvDecodeBitStringPadding),
    TT_SCALAR(TT_ARR, 0, 6, 0, 2, sizeof(TtOcts), 0, 0, ASN1_TYPE_BSTRING, AsnTlvEncodeBitString,
              AsnTlvDecodeBitString),
    TT_SCALAR(TT_NULL, 0, 65535, 0, 0, 1, 0, 0, ASN1_TYPE_NULL, AsnTlvEncodeNull, AsnTlvDecodeNull),
    TT_MEMBERS(TT_MSG, 0, 65535, 17, 2, 0, sizeof(TtMsg), 10, 0, 0, ASN1_TYPE_SEQUENCE,
               AsnTlvEncodeSequence, AsnTlvDecodeSequence),
};

/* Runs routine (a decoder or an encoder of d) on the stream, from the
   variables the options give. */
static uint32_t run(AsnCtx *ctx, uint8_t options, AsnTypeRoutine routine, const AsnDescriptor *d, void *value,
                    AsnBitStream *s, AsnExprVar *vars)
{
    /* Variables are rebuilt before every pass, so decode, encode and decode-back all start alike
       and nothing a WHEN or EXEC left behind carries over. Variable 0 starts from the high four
       bits of options; for example, options 0x5C gives 5. */
    const AsnExprVar start[3] = { { options >> 4, 0 }, { 0, 0 }, { 0, 0 } };
    memcpy(vars, start, sizeof start);
    ctx->stream = s;
    /* Clears the result and the length owner left by any earlier pass, so the returned ctx->ret
       reports this routine alone. */
    ctx->lenOwner = NULL;
    ctx->ret = 0;
    routine(d, value, ctx);
    return ctx->ret;
}

/*
 * What decodes is encoded again; what encodes decodes back to the same
 * value, read to the last octet of its encoding: the encoder writes nothing
 * that its decoder reads as another value, in any layout.
 */
void fuzz_tlv_decode(AsnCtx *ctx, uint8_t options, uint8_t sel, AsnBitStream *s)
{
    /* The context points at this stack array only during the call; that pointer is cleared again
       below. */
    AsnExprVar vars[3];
    /* The selector reaches every descriptor, including the ones that only serve as members, so
       each decoder is tried on its own. */
    const AsnDescriptor *d = &g_TtDescriptors[sel % TT_COUNT];
    uint32_t size = s->size;
    /* Both this value and the decode-back copy start zeroed, so the memcmp compares equal bytes
       wherever the decoder writes nothing. */
    void *value = calloc(1, d->csize);
    if (value == NULL) return;
    ctx->vars = vars;
    /* Bit 2 of options exposes all three variables; otherwise the low two bits give the count. For
       example, 0x04 gives 3, 0x02 gives 2 and 0x00 gives none. */
    ctx->varCount = options & 4u ? 3u : (options & 3u);
    ctx->tlvOptions = options & 8u ? 1u : 0u;
    uint32_t r = run(ctx, options, d->dec, d, value, s, vars);
    /* the position stays in the input and every lowered size comes back */
    if ((uint64_t)s->bitPos > (uint64_t)s->size * 8u || s->size != size) abort();
    /* Only a value that decoded successfully is encoded again. */
    if (r == 0) {
        static uint8_t out[4096];
        AsnBitStream o = { sizeof out, out, 0 };
        uint32_t e = run(ctx, options, d->enc, d, value, &o, vars);
        if ((uint64_t)o.bitPos > (uint64_t)o.size * 8u) abort();
        /* The value is decoded back only when the encode succeeded; if calloc fails, the check is
           skipped. */
        void *again = e == 0 ? calloc(1, d->csize) : NULL;
        if (again != NULL) {
            /* The input for the decode-back is the encoding rounded up to whole octets. For
               example, 13 bits written become 2 octets. */
            AsnBitStream in = { (o.bitPos + 7u) / 8u, out, 0 };
            /* The second decode must succeed, reproduce the same bytes and end in the last octet
               of the encoding; otherwise the encoder wrote something its decoder reads
               differently. */
            if (run(ctx, options, d->dec, d, again, &in, vars) != 0 || memcmp(again, value, d->csize) != 0 ||
                (in.bitPos + 7u) / 8u != in.size)
                abort();
            free(again);
        }
    }
    /* ctx->stream may still point at the local streams o or in, which die here, so it goes back to
       the caller's stream. The other fields return to their idle values. */
    ctx->stream = s;
    ctx->vars = NULL;
    ctx->varCount = 0;
    ctx->tlvOptions = 0;
    ctx->lenOwner = NULL;
    free(value);
}

/*
 * An expression of the input's own: five octets per element, the first
 * giving the kind (0 variable, 1 value, 2 operator, 3 an element of no
 * known kind) and the next four the variable number, the value or the
 * operator's text. The variables, up to four, start from the options and
 * selector octets; the evaluation must leave those beyond the context's
 * count untouched.
 */
void fuzz_expr(AsnCtx *ctx, uint8_t options, uint8_t sel, const uint8_t *data, size_t size)
{
    enum { VARS = 4 };
    /* Only whole five-octet elements count, so 12 octets make 2 elements and the last 2 are
       ignored. */
    uint32_t count = (uint32_t)(size / 5u);
    /* Asks for at least one element, so an input too short for any element still gets a buffer. */
    AsnExprDescriptor *expr = (AsnExprDescriptor *)calloc(count ? count : 1, sizeof *expr);
    if (expr == NULL) return;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = data + 5u * i;
        /* Octets 1 to 4 are read as one big-endian word. */
        uint32_t word = (uint32_t)e[1] << 24 | (uint32_t)e[2] << 16 | (uint32_t)e[3] << 8 | e[4];
        /* The low two bits of the first octet give the kind, 0 to 3, so kind 3 reaches the
           evaluator as an element it does not know. */
        expr[i].type = (uint8_t)(e[0] & 3u);
        /* A variable number is the word's upper 16 bits; for example, octets 00 02 ff ff give
           variable 2. */
        if (expr[i].type == CODEC_EXPR_ELEM_VARIABLE) expr[i].u.varId = (uint16_t)(word >> 16);
        else if (expr[i].type == CODEC_EXPR_ELEM_VALUE) expr[i].u.value = word;
        else memcpy(expr[i].u.op, e + 1, sizeof expr[i].u.op);
    }
    AsnExprVar vars[VARS], before[VARS];
    for (uint32_t i = 0; i < VARS; i++) {
        /* For example, with sel 0x12 and options 0x34 the values are 0x36, 0x1234, 0x120034 and
           0x12000034, and the bitPos fields are 0x34, 0x1A, 0x0D and 0x06. */
        vars[i].value = (uint32_t)sel << (8u * i) | options;
        vars[i].bitPos = (uint32_t)options >> i;
    }
    /* Keeps a snapshot so the evaluation's writes can be detected afterwards. */
    memcpy(before, vars, sizeof vars);
    uint32_t result = 0;
    ctx->vars = vars;
    /* The count runs from 0 to 4; options 0x34 gives 3, so only variable 3 must come through
       unchanged. */
    ctx->varCount = (options >> 4) % (VARS + 1u);
    /* The key combines both octets; sel 0x12 with options 0x34 gives 0x3412. */
    ctx->key = (uint16_t)(sel | options << 8);
    (void)AsnExprEvaluate(expr, count, ctx, &result);
    /* Only the evaluator's memory behaviour is checked here; its result and return code are
       ignored. */
    for (uint32_t i = ctx->varCount; i < VARS; i++)
        if (memcmp(&vars[i], &before[i], sizeof vars[i]) != 0) abort();
    /* vars and before live on the stack, so the context must not keep pointing at them once this
       function returns. */
    ctx->vars = NULL;
    ctx->varCount = 0;
    ctx->key = 0;
    free(expr);
}
