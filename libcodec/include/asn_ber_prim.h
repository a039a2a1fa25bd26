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
/* Reads one octet into *out and moves on. */
uint32_t AsnBerGetU8(AsnBitStream *s, uint8_t *out);
/* Reads one octet into *out without moving. */
uint32_t AsnBerSeekU8(AsnBitStream *s, uint8_t *out);
/* Reads a big-endian 16-bit number into *out. */
uint32_t AsnBerGetU16(AsnBitStream *s, uint16_t *out);
/* Reads three octets into out, reversed (little-endian). */
uint32_t AsnBerGetU24(AsnBitStream *s, uint8_t *out);
/* Reads a big-endian 32-bit number into *out. */
uint32_t AsnBerGetU32(AsnBitStream *s, uint32_t *out);
/* Reads a big-endian 64-bit number into *out. */
uint32_t AsnBerGetU64(AsnBitStream *s, uint64_t *out);
/* Reads n octets into out, reversed: the big-endian number as a little-endian one. */
uint32_t AsnBerGetIntByByteCnt(AsnBitStream *s, uint8_t *out, uint32_t n);
/* Reads an n-octet big-endian number into the n bytes at out (widths 1, 2, 4 and 8 as a C
 * integer, others reversed); 14 above 8. */
uint32_t AsnBerGetInt(AsnBitStream *s, void *out, uint32_t n);

/* Writers: 0, or ASN_ERR_BUF_FULL when the octets would pass the buffer. */
/* Writes one octet. */
uint32_t AsnBerPutU8(AsnBitStream *s, uint8_t v);
/* Writes v as two big-endian octets. */
uint32_t AsnBerPutU16(AsnBitStream *s, uint16_t v);
/* Writes the low 24 bits of v as three big-endian octets. */
uint32_t AsnBerPutU24(AsnBitStream *s, uint32_t v);
/* Writes v as four big-endian octets. */
uint32_t AsnBerPutU32(AsnBitStream *s, uint32_t v);
/* Writes v as eight big-endian octets. */
uint32_t AsnBerPutU64(AsnBitStream *s, uint64_t v);
/* Writes the low n (up to 8) octets of v big-endian; 14 above 8. */
uint32_t AsnBerPutIntByByteCnt(AsnBitStream *s, uint64_t v, uint32_t n);
/* Writes the low n (1 to 4) octets of v big-endian; 14 for another n. */
uint32_t AsnBerPutInt(AsnBitStream *s, uint32_t v, uint32_t n);
/* Writes the low n octets of a 64-bit v big-endian. */
uint32_t AsnBerPutInt64(AsnBitStream *s, uint64_t v, uint32_t n);

/* Counters: 0 for the value 0. */
/* Significant bits of v. */
uint32_t AsnBerGetBitCount(uint32_t v);
/* Significant bits of a 64-bit v. */
uint32_t AsnBerGetBitCountU64(uint64_t v);
/* Significant octets of v. */
uint32_t AsnBerGetByteCount(uint32_t v);
/* Significant octets of a 64-bit v. */
uint32_t AsnBerGetByteCountU64(uint64_t v);

/* C values of width 1, 2 or 4 as a 32-bit number; ASN_ERR_UNSUPPORTED otherwise. */
/* Reads the unsigned C value of width bytes at p into *out. */
uint32_t AsnBerMaskUintValue(const void *p, int8_t width, uint32_t *out);
/* Reads the signed C value of width bytes at p into *out (two's complement in 32 bits). */
uint32_t AsnBerMaskIntValue(const void *p, int8_t width, uint32_t *out);

/* Presence bitmap at the start of a SEQUENCE value. */
/* Non-zero when bit index of the presence bitmap is set. */
uint32_t AsnBerOptionalMemIsPresent(const uint8_t *bitmap, uint32_t index);
/* Sets bit index of the presence bitmap. */
void AsnBerOptionalMemSetPresent(uint8_t *bitmap, uint32_t index);

/* Universal tags: of a character-string kind, and of a descriptor's type. */
/* Stores the universal tag of a character-string kind in *tag; 0, or 14 for an unknown kind. */
uint32_t AsnBerSubTypeToUniTag(uint8_t kind, uint32_t *tag);
/* Stores the universal tag of the descriptor's built-in type in *tag; 0, or 14 when it has none. */
uint32_t AsnBerBuiltinTypeToUniTag(const AsnDescriptor *desc, uint32_t *tag);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_PRIM_H */
