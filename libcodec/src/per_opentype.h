/* Internal open-type helpers that report their failures. */
#ifndef ORVANE_PER_OPENTYPE_H
#define ORVANE_PER_OPENTYPE_H

#include "asn_codec_types.h"

/* Writes the real open-type length; ASN_ERR_BUF_FULL when the value cannot be moved. */
uint32_t asn_put_ot_length(AsnBitStream *s, uint8_t aligned, uint32_t lenPos, uint32_t valueStart,
                           uint32_t *end);
/* Reserve, encode with desc->enc, patch. Result also left in ctx->ret. */
uint32_t asn_encode_open_type(const AsnDescriptor *desc, void *value, AsnCtx *ctx, int zeroWhenEmpty);
/* After a value decoded out of an open type: blanks unread octets, moves to
 * the end; returns non-zero when the value ran past the open type. */
int asn_after_open_type(uint32_t start, uint32_t len, uint8_t aligned, uint8_t clear,
                        AsnBitStream *stream);
/* Reads an open-type length by the context's alignment, blanks and skips the contents. */
uint32_t asn_skip_open_type(AsnCtx *ctx, uint8_t restore);

#endif
