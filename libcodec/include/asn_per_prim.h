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
/* Stores in *bits the bits needed to write range (1 for 0, up to 32). */
void AsnPerGetBitWidth(uint32_t range, uint8_t *bits);
/* Stores in *bits the bits needed to write a 64-bit range (1 for 0, up to 64). */
void AsnPerGetBitWidth64(uint64_t range, uint8_t *bits);
/* Stores in *octets the significant octets of value, at least 1. */
void AsnPerGetByteWidth(uint64_t value, uint8_t *octets);
/* Stores the significant octets of magnitude (bit 63 not looked at) and the top bit of the last
 * one in *topBit. */
void AsnPerGetByteWidthForInt(uint64_t magnitude, uint8_t *octets, uint64_t *topBit);
/* The n bits of one octet that start shift bits from its top, right-aligned. */
uint32_t AsnPerRawGetBitsU8(uint8_t octet, uint32_t shift, uint32_t n);
/* The n bits of two octets that start shift bits from the top, right-aligned. */
uint32_t AsnPerRawGetBitsU16(const uint8_t *two, uint32_t shift, uint32_t n);
/* The n bits of three octets that start shift bits from the top, right-aligned. */
uint32_t AsnPerRawGetBitsU24(const uint8_t *three, uint32_t shift, uint32_t n);
/* The n bits of four octets that start shift bits from the top, right-aligned. */
uint32_t AsnPerRawGetBitsU32(const uint8_t *four, uint32_t shift, uint32_t n);
/* Stores in *out the n (1 to 25) bits at bit pos of buf; reads four octets, no bounds check. */
void AsnPerRawGetSNBit(const uint8_t *buf, uint32_t pos, uint32_t n, uint32_t *out);

/* ---- readers and writers ------------------------------------------------ */
/* Reads n (0 to 32) bits right-aligned into *out and moves on; 0, or 22 past the end. */
uint32_t AsnPerReadBits(AsnBitStream *stream, uint32_t n, uint32_t *out);
/* Reads up to 64 bits right-aligned into *out and moves on; 0, or 22 past the end. */
uint32_t AsnPerGetLLNBit(AsnBitStream *stream, uint8_t n, uint64_t *out);
/* Writes the low n (up to 64) bits of value at pos; 0, or 12 past the end (bitPos is not moved). */
uint32_t AsnPerPutLLNBit(AsnBitStream *stream, uint32_t pos, uint32_t n, uint64_t value);
/* Writes the low n bits of value at pos where only `remaining` bits of buffer are left; the
 * caller checks the room. */
void AsnPerRawPutBitsWithRemain(AsnBitStream *stream, uint32_t pos, uint8_t n,
                                uint32_t remaining, uint32_t value);
/* Writes nbits of src at pos and stores the position after them in *newPos; 0, or 12 when they do
 * not fit. */
uint32_t AsnPerCopyBitStrIntoStream(AsnBitStream *stream, const uint8_t *src, uint32_t nbits,
                                    uint32_t pos, uint32_t *newPos);
/* Writes count octets of src at bit position *pos and advances it; 0, or 12 when they do not fit. */
uint32_t AsnPerPutArrBytes(AsnBitStream *stream, const uint8_t *src, uint32_t count,
                           uint32_t *pos);
/* Copies count octets from an octet-aligned stream into dest as far as it has room; 0, or 22 past
 * the input. */
uint32_t AsnPerCopyAlignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count);
/* Copies count octets from any bit position into dest as far as it has room; 0, or 22 past the
 * input. */
uint32_t AsnPerCopyUnalignedOctets(AsnBitStream *stream, AsnBitStream *dest, uint32_t count);

/* ---- whole numbers and lengths ----------------------------------------- */
/* Reads a constrained whole number lb..ub (ext: with extension bit) into *out; 0 or a result code
 * (22, 15, 14). */
uint32_t AsnPerGetInt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                      uint8_t aligned, uint8_t ext);
/* Writes value as a constrained whole number lb..ub at pos, *newPos after it; 0 or a result code
 * (13 out of range, 12 no room). */
uint32_t AsnPerPutInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                      uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
/* Aligned-PER form of AsnPerGetInt. */
uint32_t AsnPerGetIntAligned(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                             uint8_t ext);
/* Aligned-PER form of AsnPerPutInt. */
uint32_t AsnPerPutIntAligned(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                             uint32_t value, uint32_t lb, uint32_t ub, uint8_t ext);
/* Reads a normally small non-negative whole number into *out; 0 or a result code. */
uint32_t AsnPerGetNormalSmallInt(AsnBitStream *stream, uint32_t *out, uint8_t aligned);
/* Reads a constrained INTEGER with extension marker into *out; 0 or a result code (an extension
 * value that does not fit fails). */
uint32_t AsnPerGetIntExt(AsnBitStream *stream, uint32_t *out, uint32_t lb, uint32_t ub,
                         uint8_t aligned);
/* Writes a constrained INTEGER with extension marker; 0 or a result code (13 outside the root
 * without ext). */
uint32_t AsnPerPutIntExt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
/* Reads a 64-bit constrained whole number lb..ub into *out; 0 or a result code. */
uint32_t AsnPerGetInt64(AsnBitStream *stream, uint64_t *out, uint64_t lb, uint64_t ub,
                        uint8_t aligned, uint8_t ext);
/* Writes a 64-bit constrained whole number lb..ub at pos, *newPos after it; 0 or a result code. */
uint32_t AsnPerPutInt64(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t value,
                        uint64_t lb, uint64_t ub, uint8_t aligned, uint8_t ext);
/* Reads a semi-constrained whole number (lower bound lb) into *out; 0 or a result code. */
uint32_t AsnPerGetInt64Sc(AsnBitStream *stream, uint64_t lb, uint64_t *out, uint8_t aligned);
/* Writes a semi-constrained whole number (lower bound lb) at pos; 0 or a result code (13 below
 * lb). */
uint32_t AsnPerPutInt64Sc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint64_t lb,
                          int64_t value, uint8_t aligned);
/* Reads a semi-constrained whole number into 16 bits; 0 or a result code. */
uint32_t AsnPerGet16IntSc(AsnBitStream *stream, uint16_t lb, uint16_t *out, uint8_t aligned);
/* Reads an unconstrained whole number into *out; 0 or a result code (15 above 8 octets). */
uint32_t AsnPerGetInt64Uc(AsnBitStream *stream, int64_t *out, uint8_t aligned);
/* Writes an unconstrained whole number at pos, *newPos after it; 0 or a result code. */
uint32_t AsnPerPutInt64Uc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, int64_t value,
                          uint8_t aligned);
/* Reads an unconstrained length determinant into *out; 0 or a result code. */
uint32_t AsnPerGetGeneralLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out);
/* Reads the length determinant of a size lb..ub into *out; 0 or a result code. */
uint32_t AsnPerGetLength(AsnBitStream *stream, uint8_t aligned, uint32_t *out, uint32_t lb,
                         uint32_t ub);
/* Writes the length determinant of len for a size lb..ub at pos; *bitsWritten receives the bits
 * used; 0 or a result code. */
uint32_t AsnPerPutLength(AsnBitStream *stream, uint8_t aligned, uint32_t len, uint32_t lb,
                         uint32_t ub, uint32_t pos, uint32_t *bitsWritten);

/* ---- open types, indexes, support -------------------------------------- */
/* Where an open-type value is to start after its reserved length (one or two octets); the stream
 * does not move. */
uint32_t AsnPerGetValueStart(AsnCtx *ctx, const AsnDescriptor *desc);
/* Writes the real open-type length into the reservation, moving and padding the value as needed;
 * *end and bitPos after it. */
void AsnPerPutOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t lenPos,
                       uint32_t valueStart, uint32_t *end);
/* Writes one IE field (id, criticality, value as open type) of the member; result in ctx->ret. */
void AsnPerEncodeIeField(const AsnOtMemberDesc *member, void *value, AsnCtx *ctx);
/* Reads an open-type length into *len, joining fragmented contents in place (restore with
 * AsnPerFixAperOtLength); 0 or a result code. */
uint32_t AsnPerGetOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t *len);
/* Restores the input octets AsnPerGetOtLength moved when it joined fragments. */
void AsnPerFixAperOtLength(uint8_t *buf, uint32_t lenPos, uint32_t contentsStart, uint32_t len);
/* Moves bitPos to the end of len octets of open-type contents that start at start. */
void AsnPerSkipBytes(AsnBitStream *stream, uint32_t start, uint32_t len, uint8_t aligned);
/* Overwrites count skipped input octets with 0x7E when clear is set (aligned PER only). */
void Asn1SecClearUnkownBytes(uint32_t start, uint32_t count, uint8_t aligned, uint8_t clear,
                             AsnBitStream *stream);
/* Finishes an open type after its value was decoded: restores joined fragments and blanks skipped
 * octets on request. */
void Asn1ProcessOpenTypeAfterDecode(uint32_t start, uint32_t len, uint8_t aligned,
                                    uint8_t clear, AsnBitStream *stream);
/* Skips the extension additions of a SEQUENCE that knows none, setting *flags bit 0; 0 or a
 * result code (10). */
uint32_t AsnPerSkipExtUnsupported(AsnBitStream *stream, uint8_t aligned, uint8_t *flags,
                                  uint8_t clear);
/* Reads one IE field and skips its value; result in ctx->ret. */
void AsnPerSkipIeField(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Reads a CHOICE index (root 1..ub, extensions from ub + 1) into *index; 0 or a result code. */
uint32_t AsnPerGetChoice(AsnBitStream *stream, uint8_t *index, uint32_t lb, uint32_t ub,
                         uint8_t aligned, uint8_t ext);
/* Writes a CHOICE index (root 1..ub, extensions from ub + 1) at pos; 0 or a result code. */
uint32_t AsnPerPutChoice(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                         uint32_t lb, uint32_t ub, uint8_t aligned, uint8_t ext);
/* Reads an ENUMERATED index lb..ub into *index; 0 or a result code. */
uint32_t AsnPerGetEnum(AsnBitStream *stream, uint32_t *index, uint32_t lb, uint32_t ub,
                       uint8_t aligned, uint8_t ext);
/* Writes an ENUMERATED index at pos as an extensible enumeration; 0 or a result code. */
uint32_t AsnPerPutEnum(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t index,
                       uint32_t lb, uint32_t ub, uint8_t aligned);
/* 1 when the protocol-IE container value holds no IE, else 0. */
int64_t AsnPerIsEmptyContainer(const AsnDescriptor *desc, const void *value);
/* 0 when the text is a valid UTCTime, else 29. */
uint32_t AsnPerCheckUTCTimeValidity(uint16_t length, const uint8_t *text);

/* ---- string bodies and REAL -------------------------------------------- */
/* Reads a BIT STRING of size bits kept in an integer into *out; 0 or a result code. */
uint32_t AsnPerGetBitStrInt(AsnBitStream *stream, uint32_t *out, uint8_t size, uint8_t aligned,
                            uint8_t ext);
/* Writes the low nbits of value as a BIT STRING at pos; 0 or a result code. */
uint32_t AsnPerPutBitStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t nbits, uint8_t aligned, uint8_t ext);
/* Reads an OCTET STRING of `octets` octets kept in an integer into *out; 0 or a result code. */
uint32_t AsnPerGetOctStrInt(AsnBitStream *stream, uint32_t *out, uint8_t octets, uint8_t aligned,
                            uint8_t ext);
/* Writes the low `octets` octets of value as an OCTET STRING at pos; 0 or a result code. */
uint32_t AsnPerPutOctStrInt(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint32_t value,
                            uint32_t octets, uint8_t aligned, uint8_t ext);
/* Reads a size-constrained BIT STRING into dst (capacity in *bits, then the bit count); 0 or a
 * result code (22 longer than dst). */
uint32_t AsnPerGetBitStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *bits, uint32_t lb,
                            uint32_t ub, uint8_t aligned, uint8_t ext);
/* Writes nbits of src as a BIT STRING of size lb..ub at pos; 0 or a result code. */
uint32_t AsnPerPutBitStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                            const uint8_t *src, uint32_t nbits, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext);
/* Reads and drops a size-constrained BIT STRING; 0 or a result code. */
uint32_t AsnPerGetBitStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned,
                                 uint8_t ext);
/* Reads the length of a size-constrained octet or character string into *len; 0 or a result code. */
uint32_t AsnPerGetOctStrArrLength(AsnBitStream *stream, uint32_t *len, uint32_t lb, uint32_t ub,
                                  uint8_t aligned);
/* Reads a size-constrained OCTET STRING into dst (capacity in *count, then the length); 0 or a
 * result code (22 longer than dst). */
uint32_t AsnPerGetOctStrArr(AsnBitStream *stream, uint8_t *dst, uint32_t *count, uint32_t lb,
                            uint32_t ub, uint8_t aligned, uint8_t ext);
/* Writes len octets of src as an OCTET STRING of size lb..ub at pos; 0 or a result code. */
uint32_t AsnPerPutOctStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                            const uint8_t *src, uint32_t len, uint32_t lb, uint32_t ub,
                            uint8_t aligned, uint8_t ext);
/* Reads and drops a size-constrained OCTET STRING; 0 or a result code. */
uint32_t AsnPerGetOctStrArrDummy(AsnBitStream *stream, uint32_t lb, uint32_t ub, uint8_t aligned,
                                 uint8_t ext);
/* Reads an unconstrained OCTET STRING into dst (capacity in *count, then the length); 0 or a
 * result code. */
uint32_t AsnPerGetOctStrArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count,
                              uint8_t aligned);
/* Writes len octets of src as an unconstrained OCTET STRING at pos; 0 or a result code. */
uint32_t AsnPerPutOctStrArrUc(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                              const uint8_t *src, uint32_t len, uint8_t aligned);
/* Reads count characters of b bits into the dest record as far as it has room; 0 or a result
 * code. */
uint32_t AsnPerGetknownMultiCharStrArr(AsnBitStream *stream, AsnBitStream *dest, uint32_t count,
                                       uint32_t b);
/* Writes count characters of src as a size-constrained known-multiplier string at *pos; 0 or a
 * result code. */
uint32_t AsnPerPutKnownMultiCharStrArr(AsnBitStream *stream, uint32_t *pos, const uint8_t *src,
                                       uint32_t count, uint32_t lb, uint32_t ub, uint8_t aligned,
                                       uint8_t ext);
/* Reads an unconstrained known-multiplier string of b-bit characters into dst; 0 or a result
 * code. */
uint32_t AsnPerGetKnownMultiCharArrUc(AsnBitStream *stream, uint8_t *dst, uint32_t *count,
                                      uint8_t aligned, uint32_t b);
/* Writes count b-bit characters of src as an unconstrained known-multiplier string at *pos; 0 or
 * a result code. */
uint32_t AsnPerPutKnownMultiCharStrArrUc(AsnBitStream *stream, uint32_t *pos, const uint8_t *src,
                                         uint32_t count, uint8_t aligned, uint32_t b);
/* Writes count octets of src with a one- or two-octet length at pos; 0 or a result code. */
uint32_t AsnPerPutNotKnowMultiCharStrArr(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                                         const uint8_t *src, uint32_t count, uint8_t aligned);
/* Reads a base-2 REAL into *out; 0 or a result code (14 for other forms). */
uint32_t AsnPerGetReal(AsnBitStream *stream, double *out, uint8_t aligned);
/* Writes value as a base-2 REAL at pos (base is ignored); 0 or a result code. */
uint32_t AsnPerPutReal(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned,
                       uint32_t base, double value);
/* Writes value as a base-2 REAL at pos; 0 or a result code (14 not finite). */
uint32_t AsnPerPutRealBase2(AsnBitStream *stream, uint32_t pos, uint32_t *newPos, uint8_t aligned,
                            double value);
/* Splits value into the mantissa and exponent code of its base-2 REAL form. */
void AsnPerPutRealBase2CalcMtsExp(uint64_t *mantissa, uint32_t *expCode, double value);
/* Writes the exponent octets of a base-2 REAL at pos and adds them to *contentLen; 0 or a result
 * code. */
uint32_t AsnPerPutRealBase2Exponent(AsnBitStream *stream, uint32_t pos, uint32_t *newPos,
                                    uint32_t *contentLen, uint32_t expCode, double value);
/* Reads a decimal REAL text into *out; 0 or a result code. */
uint32_t AsnPerGetRealBase10(AsnBitStream *stream, double *out, uint8_t aligned);

/* ---- SEQUENCE OF overflow handling -------------------------------------- */
/* Decodes list items beyond the C array into a ctx->listAlloc block (owned by that allocator's
 * owner), else drops them (flags bit 0). */
void AsnPerDecodeListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count,
                          uint32_t firstItemPos);
/* Reads and drops list items beyond the C array, setting flags bit 0; result in ctx->ret. */
void AsnPerSkipListRest(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_PRIM_H */
