/*
 * liborvane: BER encoders: the routines of the routine-name tree and the
 * shared OCTET STRING and INTEGER writers.
 */
#ifndef ASN_BER_ENC_H
#define ASN_BER_ENC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "asn_ber_prim.h"

/* descriptor routines named by the routine-name tree */
#include "asn_routines.h"

/* OCTET STRING body under universal tag `uniTag` (4 for the Arr form, the
 * string kind's tag for character strings). */
void AsnBerEncodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);
/* INTEGER or ENUMERATED value of width 1, 2 or 4 under universal tag `uniTag`. */
void AsnBerPutInt32Value(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_ENC_H */
