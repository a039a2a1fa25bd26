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
/* Decodes a SEQUENCE and skips its protocol-extension container; result in ctx->ret. */
void AsnPerDecodeSequenceDeadExt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a SEQUENCE without its last optional member, which sets flags bit 0 when present. */
void AsnPerDecodeSequenceDeadOpt(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a SEQUENCE; unused members are decoded into scratch and dropped, a present dead
 * optional member is left unread with flags bit 0; result in ctx->ret. */
void AsnPerDecodeSequenceWithNoUsing(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a SEQUENCE OF into a pool block linked on ctx->overflowList (freed by
 * CodecPerFreeDecode); result in ctx->ret. */
void AsnPerDecodeScalableList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a list of IE fields, skipping items beyond limit; result in ctx->ret (15: an unexpected
 * IE id). */
void AsnPerDecodeSlcList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* SET is not supported: fails with 14. */
void AsnPerDecodeSet(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a UTF8String (counted octets; 22 when longer than the array); result in ctx->ret. */
void AsnPerDecodeUtf8String(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes one IE field of an otherwise empty PDU; result in ctx->ret. */
void AsnPerDecodeNullPdu(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a count of IE fields of an otherwise empty PDU, tolerating the end of input; result in
 * ctx->ret. */
void AsnPerDecodeNullPduList(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Decodes a size-bounded known-multiplier character string with its count; result in ctx->ret. */
void AsnPerDecodeCharStringRestKnownMultiFc(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a NULL and stores nothing. */
void AsnPerDecodeNullDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a BOOLEAN and stores nothing. */
void AsnPerDecodeBoolDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a REAL and stores nothing. */
void AsnPerDecodeRealDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads an INTEGER and stores nothing. */
void AsnPerDecodeIntDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads an ENUMERATED and stores nothing. */
void AsnPerDecodeEnumDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a BIT STRING and stores nothing. */
void AsnPerDecodeBitStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads an OCTET STRING and stores nothing. */
void AsnPerDecodeOctStringDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a SEQUENCE OF and stores nothing. */
void AsnPerDecodeListDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a SEQUENCE and stores nothing. */
void AsnPerDecodeSequenceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads a CHOICE and stores nothing. */
void AsnPerDecodeCmChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Discarding decoder: reads an open-type CHOICE and stores nothing. */
void AsnPerDecodeOtChoiceDummy(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

#ifdef __cplusplus
}
#endif

#endif /* ASN_PER_DEC_H */
