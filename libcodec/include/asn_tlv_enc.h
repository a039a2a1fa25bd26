/*
 * liborvane: TLV encoders and the element writers.
 */
#ifndef ASN_TLV_ENC_H
#define ASN_TLV_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* descriptor routines named by the routine-name tree */
#include "asn_routines.h"

/* layouts that are read but not written: they fail with 14 */
void AsnTlvEncodeBitStringPadding(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeCharStringBcd(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeChoicePerWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeChoiceUnion(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

/* element writers: the tag and the length placeholder, the patched length,
   and one whole element of a member */
uint32_t AsnTlvEncodeTagBegin(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t *lenPos);
uint32_t AsnTlvEncodeTagEnd(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t lenPos);
void AsnTlvEncodeTagMember(const AsnTagMemberDesc *member, const void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_ENC_H */
