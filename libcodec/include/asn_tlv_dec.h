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
#define ASN_TLV_LEN_HANDED    0x1   /* the length bounds the member's list (lenOwner/lenValue), not the stream */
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
void AsnTlvDecodeBitStringPadding(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeCharStringBcd(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeChoicePerWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeChoiceUnion(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
uint32_t AsnTlvDecodeListMember(const AsnTagMemberDesc *member, void *item, AsnCtx *ctx, uint8_t *stop);

/* read primitives: 0 or a result code; the position moves only on success */
uint32_t AsnTlvGetValue(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width);
uint32_t AsnTlvGetValueLe(AsnBitStream *stream, uint8_t bits, void *out, uint8_t width);
uint32_t AsnTlvGetSteamArray(AsnBitStream *stream, uint32_t bits, uint8_t *dst, uint32_t *capacityBits);
void AsnTlvGetBytesOfValue(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width);
void AsnTlvGetBytesOfValueLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint8_t width);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_DEC_H */
