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
/* Not written: fails with 14. */
void AsnTlvEncodeBitStringPadding(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Not written: fails with 14. */
void AsnTlvEncodeCharStringBcd(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Not written: fails with 14. */
void AsnTlvEncodeChoicePerWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Not written: fails with 14. */
void AsnTlvEncodeChoiceUnion(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

/* element writers: the tag and the length placeholder, the patched length,
   and one whole element of a member */
/* Writes the member's tag and a length placeholder, *lenPos where it lies; 0 or a result code. */
uint32_t AsnTlvEncodeTagBegin(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t *lenPos);
/* Fills the length placeholder at lenPos with the octets written since; 0 or a result code (13
 * too long). */
uint32_t AsnTlvEncodeTagEnd(const AsnTagMemberDesc *member, AsnBitStream *stream, uint32_t lenPos);
/* Writes one whole TLV element of the member from value (with ASN_TLV_LEN_HANDED, a list's length
 * is its number of items); result in ctx->ret. */
void AsnTlvEncodeTagMember(const AsnTagMemberDesc *member, const void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_ENC_H */
