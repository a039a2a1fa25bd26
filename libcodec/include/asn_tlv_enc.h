/*
 * liborvane: TLV encoders.
 */
#ifndef ASN_TLV_ENC_H
#define ASN_TLV_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void AsnTlvEncodeBitString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeSequenceTaggedWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeListL4List(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeIntLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeEnumLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_ENC_H */
