/*
 * liborvane: BER encoders: the routines of the routine-name tree and the
 * shared OCTET STRING and INTEGER writers.
 */
#ifndef ASN_BER_ENC_H
#define ASN_BER_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "asn_ber_prim.h"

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

/* OCTET STRING body under universal tag `uniTag` (4 for the Arr form, the
 * string kind's tag for character strings). */
void AsnBerEncodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);
/* INTEGER or ENUMERATED value of width 1, 2 or 4 under universal tag `uniTag`. */
void AsnBerPutInt32Value(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_ENC_H */
