/*
 * liborvane: TLV decoders.
 */
#ifndef ASN_TLV_DEC_H
#define ASN_TLV_DEC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void AsnTlvDecodeBitString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeSequenceTaggedWhen(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeListL4List(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeIntLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeEnumLe(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnTlvDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_TLV_DEC_H */
