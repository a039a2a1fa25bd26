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
/* Encodes a SEQUENCE whose protocol-extension container is dropped: writes its presence bit 0. */
void AsnPerEncodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Encodes a SEQUENCE whose last optional member is dropped: writes its presence bit 0. */
void AsnPerEncodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Encodes a SEQUENCE with members the tables drop (written absent). */
void AsnPerEncodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Encodes a SEQUENCE OF whose items lie behind a pointer; result in ctx->ret (22: count above
 * limit). */
void AsnPerEncodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Encodes a list of IE fields with the one member record's id and criticality; result in ctx->ret
 * (7: count above limit). */
void AsnPerEncodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* SET is not supported: fails with 14. */
void AsnPerEncodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Encodes a UTF8String (counted octets); result in ctx->ret. */
void AsnPerEncodeUtf8String(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_ENC_H */
