/*
 * liborvane: BER decoders: the routines of the routine-name tree and the
 * shared OCTET STRING and INTEGER readers.
 */
#ifndef ASN_BER_DEC_H
#define ASN_BER_DEC_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#include "asn_ber_prim.h"

/* descriptor routines named by the routine-name tree; AsnBerDecodeBool stores the contents
 * octet as read (01 01 FF gives 255), which the PER encoders refuse (13) until it is made 0
 * or 1 */
#include "asn_routines.h"

/* OCTET STRING body under universal tag `uniTag` (4 for the Arr form, the
 * string kind's tag for character strings). */
void AsnBerDecodeOctString(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);
/* INTEGER or ENUMERATED contents of at most four octets under universal tag `uniTag`. */
void AsnBerGetInt32Value(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t uniTag);

#ifdef __cplusplus
}
#endif

#endif /* ASN_BER_DEC_H */
