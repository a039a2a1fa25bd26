/*
 * liborvane: TLV decoders and the TLV read primitives.
 */
#ifndef ASN_TLV_DEC_H
#define ASN_TLV_DEC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* tagAttrs of a TLV member: how its element is laid out */
#define ASN_TLV_LEN_HANDED    0x1   /* the length counts the items of the member's list (lenOwner/lenValue), not octets */
#define ASN_TLV_TAG_LE        0x2   /* the tag field is little-endian */
#define ASN_TLV_LEN_FIRST     0x4   /* the length field precedes the tag field */
#define ASN_TLV_LEN_SKIP_BIT  0x8   /* a length field that would start on an octet boundary starts one bit later */
#define ASN_TLV_ALIGN_AFTER   0x10  /* the next element starts on an octet boundary */

/* second info byte of a BCD character string */
#define ASN_TLV_BCD_LE        0x1   /* digits are little-endian nibbles */
#define ASN_TLV_BCD_INDICATOR 0x2   /* a bit before the digits; 0 allows a filler last digit */
#define ASN_TLV_BCD_FILLER    0x4   /* a last digit 15 is a filler */

/* descriptor routines named by the routine-name tree */
#include "asn_routines.h"

/* further TLV decoders */
/* Decodes a padded TLV bit string; result in ctx->ret. */
void AsnTlvDecodeBitStringPadding(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a TLV string of BCD digits; result in ctx->ret. */
void AsnTlvDecodeCharStringBcd(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a TLV CHOICE whose alternative a WHEN expression selects; result in ctx->ret. */
void AsnTlvDecodeChoicePerWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a fixed-width TLV CHOICE; result in ctx->ret. */
void AsnTlvDecodeChoiceUnion(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes one list item as a TLV element into item; *stop set when the list ends there; 0 or a
 * result code. */
uint32_t AsnTlvDecodeListMember(const AsnTagMemberDesc *member, void *item, AsnCtx *ctx, uint8_t *stop);

/* read primitives: 0 or a result code; the position moves only on success */
/* Reads a big-endian field of `bits` bits into the C integer of width bytes at out. */
uint32_t AsnTlvGetValue(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width);
/* Reads a little-endian field of `bits` bits into the C integer of width bytes at out. */
uint32_t AsnTlvGetValueLe(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width);
/* Reads `bits` bits, keeping what fits dst (capacity in *capacityBits, then the bits kept); 0 or 22. */
uint32_t AsnTlvGetSteamArray(AsnBitStream *stream, uint32_t bits, uint8_t *dst, uint32_t *capacityBits);
/* Decodes a big-endian integer field of the descriptor into the C value of width bytes; result in
 * ctx->ret. */
void AsnTlvGetBytesOfValue(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width);
/* Decodes a little-endian integer field of the descriptor into the C value of width bytes; result
 * in ctx->ret. */
void AsnTlvGetBytesOfValueLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_DEC_H */
