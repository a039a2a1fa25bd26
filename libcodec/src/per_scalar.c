/* PER routines of INTEGER, ENUMERATED, BOOLEAN, NULL and REAL. */
#include "per_internal.h"

void AsnPerEncodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    uint8_t v = *(const uint8_t *)value;
    if (v > 1) {
        asn_fail(desc, value, ctx, ASN_ERR_ENC_RANGE);
        return;
    }
    AsnBitStream *s = ctx->stream;
    if (asn_put_flag(s, s->bitPos, v)) {
        asn_fail(desc, value, ctx, ASN_ERR_BUF_FULL);
        return;
    }
    s->bitPos += 1;
    ctx->ret = 0;
}

void AsnPerDecodeBool(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc;
    *(uint8_t *)value = (uint8_t)asn_get_flag(ctx->stream);
    ctx->ret = 0;
}

void AsnPerEncodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value, (void)ctx;
}

void AsnPerDecodeNull(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc, (void)value, (void)ctx;
}
