/*
 * liborvane: BER primitives. Octet readers and writers on an AsnBitStream
 * whose bitPos stays a multiple of 8, bit and octet counters, readers of C
 * values by width, presence-bitmap helpers and the universal-tag tables.
 */
#ifndef ASN_BER_PRIM_H
#define ASN_BER_PRIM_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Readers: 0, or ASN_ERR_BER_END when the octets would pass the input. */
uint32_t AsnBerGetU8(AsnBitStream *s, uint8_t *out);
uint32_t AsnBerSeekU8(AsnBitStream *s, uint8_t *out);
uint32_t AsnBerGetU16(AsnBitStream *s, uint16_t *out);
uint32_t AsnBerGetU24(AsnBitStream *s, uint8_t *out);
uint32_t AsnBerGetU32(AsnBitStream *s, uint32_t *out);
uint32_t AsnBerGetU64(AsnBitStream *s, uint64_t *out);
uint32_t AsnBerGetIntByByteCnt(AsnBitStream *s, uint8_t *out, uint32_t n);
uint32_t AsnBerGetInt(AsnBitStream *s, void *out, uint32_t n);

/* Writers: 0, or ASN_ERR_BUF_FULL when the octets would pass the buffer. */
uint32_t AsnBerPutU8(AsnBitStream *s, uint8_t v);
uint32_t AsnBerPutU16(AsnBitStream *s, uint16_t v);
uint32_t AsnBerPutU24(AsnBitStream *s, uint32_t v);
uint32_t AsnBerPutU32(AsnBitStream *s, uint32_t v);
uint32_t AsnBerPutU64(AsnBitStream *s, uint64_t v);
uint32_t AsnBerPutIntByByteCnt(AsnBitStream *s, uint64_t v, uint32_t n);
uint32_t AsnBerPutInt(AsnBitStream *s, uint32_t v, uint32_t n);
uint32_t AsnBerPutInt64(AsnBitStream *s, uint64_t v, uint32_t n);

/* Counters: 0 for the value 0. */
uint32_t AsnBerGetBitCount(uint32_t v);
uint32_t AsnBerGetBitCountU64(uint64_t v);
uint32_t AsnBerGetByteCount(uint32_t v);
uint32_t AsnBerGetByteCountU64(uint64_t v);

/* C values of width 1, 2 or 4 as a 32-bit number; ASN_ERR_UNSUPPORTED otherwise. */
uint32_t AsnBerMaskUintValue(const void *p, int8_t width, uint32_t *out);
uint32_t AsnBerMaskIntValue(const void *p, int8_t width, uint32_t *out);

/* Presence bitmap at the start of a SEQUENCE value. */
uint32_t AsnBerOptionalMemIsPresent(const uint8_t *bitmap, uint32_t index);
void AsnBerOptionalMemSetPresent(uint8_t *bitmap, uint32_t index);

/* Universal tags: of a character-string kind, and of a descriptor's type. */
uint32_t AsnBerSubTypeToUniTag(uint8_t kind, uint32_t *tag);
uint32_t AsnBerBuiltinTypeToUniTag(const AsnDescriptor *desc, uint32_t *tag);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_PRIM_H */
