/*
 * liborvane: PER bit primitives, whole numbers and lengths, string bodies,
 * REAL, open types, choice and enumeration indexes.
 */
#ifndef ASN_PER_PRIM_H
#define ASN_PER_PRIM_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- widths and windows ------------------------------------------------- */
void AsnPerGetBitWidth(uint32_t range, uint8_t *bits);
void AsnPerGetBitWidth64(uint64_t range, uint8_t *bits);
void AsnPerGetByteWidth(uint64_t value, uint8_t *octets);
void AsnPerGetByteWidthForInt(uint64_t magnitude, uint8_t *octets, uint64_t *topBit);
uint32_t AsnPerRawGetBitsU8(uint8_t octet, uint32_t shift, uint32_t n);
uint32_t AsnPerRawGetBitsU16(const uint8_t *two, uint32_t shift, uint32_t n);
uint32_t AsnPerRawGetBitsU24(const uint8_t *three, uint32_t shift, uint32_t n);
uint32_t AsnPerRawGetBitsU32(const uint8_t *four, uint32_t shift, uint32_t n);
void AsnPerRawGetSNBit(const uint8_t *buf, uint32_t pos, uint32_t n, uint32_t *out);

/* ---- readers and writers ------------------------------------------------ */
uint32_t AsnPerReadBits(AsnBitStream *stream, uint32_t n, uint32_t *out);
uint32_t AsnPerGetLLNBit(AsnBitStream *stream, uint8_t n, uint64_t *out);
uint32_t AsnPerPutLLNBit(AsnBitStream *stream, uint32_t pos, uint32_t n, uint64_t value);
void AsnPerRawPutBitsWithRemain(AsnBitStream *stream, uint32_t pos, uint8_t n,
                                uint32_t remaining, uint32_t value);
uint32_t AsnPerCopyBitStrIntoStream(AsnBitStream *stream, const uint8_t *src, uint32_t nbits,
                                    uint32_t pos, uint32_t *newPos);
uint32_t AsnPerPutArrBytes(AsnBitStream *stream, const uint8_t *src, uint32_t count,
                           uint32_t *pos);
uint32_t AsnPerCopyAlignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count);
uint32_t AsnPerCopyUnalignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count);

/* ---- whole numbers and lengths ----------------------------------------- */
uint32_t AsnPerGetInt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                      uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                      uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetIntAligned(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                             uint8_t ext);
uint32_t AsnPerPutIntAligned(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                             uint32_t value, uint32_t lb, uint32_t ub, uint8_t ext);
uint32_t AsnPerGetNormalSmallInt(AsnBitStream *stream, uint32_t *out, uint8_t aligned);
uint32_t AsnPerGetIntExt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                         uint8_t aligned);
uint32_t AsnPerPutIntExt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetInt64(AsnBitStream *stream, uint64_t *out, uint64_t lb, uint64_t ub,
                        uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutInt64(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t value,
                        uint64_t lb, uint64_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetInt64Sc(AsnBitStream *stream, uint64_t lb, uint64_t *out, uint8_t aligned);
uint32_t AsnPerPutInt64Sc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t lb,
                          int64_t value, uint8_t aligned);
uint32_t AsnPerGet16IntSc(AsnBitStream *stream, uint16_t lb, uint16_t *out, uint8_t aligned);
uint32_t AsnPerGetInt64Uc(AsnBitStream *stream, int64_t *out, uint8_t aligned);
uint32_t AsnPerPutInt64Uc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, int64_t value,
                          uint8_t aligned);
uint32_t AsnPerGetGeneralLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out);
uint32_t AsnPerGetLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out, uint32_t lb,
                         uint32_t ub);
uint32_t AsnPerPutLength(AsnBitStream *stream, uint8_t aligned, uint32_t len, uint32_t lb,
                         uint32_t ub, uint32_t pos, uint32_t *bitsWritten);

/* ---- open types, indexes, support -------------------------------------- */
uint32_t AsnPerGetValueStart(AsnCtx *ctx, const AsnDescriptor *desc);
void AsnPerPutOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t lenPos,
                       uint32_t valueStart, uint32_t *end);
void AsnPerEncodeIeField(const AsnOtMemberDesc *member, void *value, AsnCtx *ctx);
uint32_t AsnPerGetOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t *len);
void AsnPerFixAperOtLength(uint8_t *buf, uint32_t lenPos, uint32_t contentsStart, uint32_t len);
void AsnPerSkipBytes(AsnBitStream *stream, uint32_t start, uint32_t len, uint8_t aligned);
void Asn1SecClearUnkownBytes(uint32_t start, uint32_t count, uint8_t aligned, uint8_t clear,
                             AsnBitStream *stream);
void Asn1ProcessOpenTypeAfterDecode(uint32_t start, uint32_t len, uint8_t aligned,
                                    uint8_t clear, AsnBitStream *stream);
uint32_t AsnPerSkipExtUnsupported(AsnBitStream *stream, uint8_t aligned, uint8_t *flags,
                                  uint8_t clear);
void AsnPerSkipIeField(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
uint32_t AsnPerGetChoice(AsnBitStream *stream, uint8_t *index, uint32_t lb, uint32_t ub,
                         uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutChoice(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetEnum(AsnBitStream *stream, uint32_t *index, uint32_t lb, uint32_t ub,
                       uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutEnum(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                       uint32_t lb, uint32_t ub, uint8_t aligned);
int64_t AsnPerIsEmptyContainer(const AsnDescriptor *desc, const void *value);
uint32_t AsnPerCheckUTCTimeValidity(uint16_t length, const uint8_t *text);

/* ---- string bodies and REAL -------------------------------------------- */
uint32_t AsnPerGetBitStrInt(AsnBitStream *stream, uint32_t *out, uint8_t size, uint8_t aligned,
                            uint8_t ext);
uint32_t AsnPerPutBitStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t nbits, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetOctStrInt(AsnBitStream *stream, uint32_t *out, uint8_t octets, uint8_t aligned,
                            uint8_t ext);
uint32_t AsnPerPutOctStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t octets, uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetBitStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *bits, uint32_t lb,
                            uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutBitStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                            const uint8_t *src, uint32_t nbits, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetBitStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned,
                                 uint8_t ext);
uint32_t AsnPerGetOctStrArrLength(AsnBitStream *stream, uint32_t *len, uint32_t lb, uint32_t ub,
                                  uint8_t aligned);
uint32_t AsnPerGetOctStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *count, uint32_t lb,
                            uint32_t ub, uint8_t aligned, uint8_t ext);
uint32_t AsnPerPutOctStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                            const uint8_t *src, uint32_t len, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext);
uint32_t AsnPerGetOctStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned,
                                 uint8_t ext);
uint32_t AsnPerGetOctStrArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count,
                              uint8_t aligned);
uint32_t AsnPerPutOctStrArrUc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                              const uint8_t *src, uint32_t len, uint8_t aligned);
uint32_t AsnPerGetknownMultiCharStrArr(AsnBitStream *stream, AsnBitStream *dest, uint32_t count,
                                       uint32_t b);
uint32_t AsnPerPutKnownMultiCharStrArr(AsnBitStream *stream, uint32_t *pos, const uint8_t *src,
                                       uint32_t count, uint32_t lb, uint32_t ub, uint8_t aligned,
                                       uint8_t ext);
uint32_t AsnPerGetKnownMultiCharArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count,
                                      uint8_t aligned, uint32_t b);
uint32_t AsnPerPutKnownMultiCharStrArrUc(AsnBitStream *stream, uint32_t *pos, const uint8_t *src,
                                         uint32_t count, uint8_t aligned, uint32_t b);
uint32_t AsnPerPutNotKnowMultiCharStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                                         const uint8_t *src, uint32_t count, uint8_t aligned);
uint32_t AsnPerGetReal(AsnBitStream *stream, double *out, uint8_t aligned);
uint32_t AsnPerPutReal(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned,
                       uint32_t base, double value);
uint32_t AsnPerPutRealBase2(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned,
                            double value);
void AsnPerPutRealBase2CalcMtsExp(uint64_t *mantissa, uint32_t *expCode, double value);
uint32_t AsnPerPutRealBase2Exponent(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                                    uint32_t *contentLen, uint32_t expCode, double value);
uint32_t AsnPerGetRealBase10(AsnBitStream *stream, double *out, uint8_t aligned);

/* ---- SEQUENCE OF overflow handling -------------------------------------- */
void AsnPerDecodeListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count,
                          uint32_t firstItemPos);
void AsnPerSkipListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_PRIM_H */
