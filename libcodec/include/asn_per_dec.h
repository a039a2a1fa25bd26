/*
 * liborvane: PER (aligned and unaligned) and EPER decoders, discarding decoders and the PER readers.
 */
#ifndef ASN_PER_DEC_H
#define ASN_PER_DEC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "asn_per_prim.h"

/* descriptor routines named by the routine-name tree */
#include "asn_routines.h"

/* further PER decoders and the discarding decoders */
void AsnPerDecodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeUtf8String(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeNullPdu(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeNullPduList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCharStringRestKnownMultiFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeNullDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBoolDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeRealDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeEnumDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOctStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeListDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCmChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOtChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_DEC_H */
