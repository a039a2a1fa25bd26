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
void AsnPerEncodeBitStringInt16Bits(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBitStringInt8Bits(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBitStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBitStringUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBitStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeOctStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeOctStringUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeOctStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeCharStringRestKnownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeCharStringRestUnknownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeEnumExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeEnumFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeEnumIntUper(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeEnumIntAper(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntSc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntNeg(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperMax(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperByte(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperByteMore(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperWord(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntAperWordMore(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntUperMax(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntUperFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeIntUperNormal(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceKey(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceBald(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceNoExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceBaldExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceNotExtYet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeListOverflow(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeListScalable(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeListFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeListUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeCmChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeCmChoiceExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeOtChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSlcStru(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

/* further PER encoders */
void AsnPerEncodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerEncodeUtf8String(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

/* EPER encoders */
void AsnEperEncodeIntS8(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperEncodeIntS16(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperEncodeIntS32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperEncodeIntU8(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperEncodeIntU16(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperEncodeIntU32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_ENC_H */
