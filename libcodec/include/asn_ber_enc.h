/*
 * liborvane: BER encoders.
 */
#ifndef ASN_BER_ENC_H
#define ASN_BER_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void AsnBerEncodeInt32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeUint32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeUint64(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeBitStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeOctStringArr(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeCharString(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeEnum(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnBerEncodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_ENC_H */
