/*
 * liborvane: the encoder and decoder of every path of the routine-name tree,
 * declared from the one list of them (asn_routines.def).
 */
#ifndef ASN_ROUTINES_H
#define ASN_ROUTINES_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Type routines, one encoder and one decoder per path: each codes the value at `value` by desc
 * with ctx, leaves its result in ctx->ret; the value stays the caller's (list blocks a decoder takes hang on
 * ctx->overflowList until CodecPerFreeDecode). */
#define ASN_ROUTINE(rule, path)                                                   \
    void Asn##rule##Encode##path(const AsnDescriptor *desc, void *value, AsnCtx *ctx); \
    void Asn##rule##Decode##path(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
#include "asn_routines.def"
#undef ASN_ROUTINE

#ifdef __cplusplus
}
#endif

#endif /* ASN_ROUTINES_H */
