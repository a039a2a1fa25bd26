/*
 * liborvane: PER (aligned and unaligned) and EPER encoders and the PER writers.
 */
#ifndef ASN_PER_ENC_H
#define ASN_PER_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "asn_per_prim.h"

/* descriptor routines named by the routine-name tree */
#include "asn_routines.h"

/* further PER encoders */
void AsnPerEncodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeUtf8String(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_ENC_H */
