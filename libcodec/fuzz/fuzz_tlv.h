/* The TLV decoders under the fuzzer (fuzz_tlv.c). */
#ifndef FUZZ_TLV_H
#define FUZZ_TLV_H

#include <stddef.h>
#include "asn_codec_types.h"

/* Decodes the stream with TLV descriptor sel; options give the expression
   variables, their count and the context's tlvOptions. */
void fuzz_tlv_decode(AsnCtx *ctx, uint8_t options, uint8_t sel, AsnBitStream *s);

/* Evaluates an expression read from data (five octets an element) with
   variables and key taken from options and sel. */
void fuzz_expr(AsnCtx *ctx, uint8_t options, uint8_t sel, const uint8_t *data, size_t size);

#endif
