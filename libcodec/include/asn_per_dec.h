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
void AsnPerDecodeBitStringInt16Bits(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringInt8Bits(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBitStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOctStringInt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOctStringFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOctStringUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOctStringFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCharStringRestKnownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCharStringRestUnknownMulti(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeEnumExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeEnumFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeEnumIntUper(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeEnumIntAper(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntSc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeInt64(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntNeg(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperMax(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperByte(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperByteMore(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperWord(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntAperWordMore(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntUperMax(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntUperFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeIntUperNormal(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequence(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceKey(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceBald(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceNoExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceBaldExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSequenceNotExtYet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeListOverflow(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeListScalable(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeListFixed(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeListUc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCmChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeCmChoiceExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeOtChoice(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeReal(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnPerDecodeSlcStru(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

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

/* EPER decoders */
void AsnEperDecodeIntS8(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperDecodeIntS16(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperDecodeIntS32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperDecodeIntU8(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperDecodeIntU16(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
void AsnEperDecodeIntU32(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_DEC_H */
