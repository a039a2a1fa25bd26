// Small descriptor routines for the engine and open-type tests: a value of
// n octets of one fill byte.
#pragma once
#include "test_support.h"

namespace orvane_test {

struct Blob {
    uint32_t n;
    uint8_t fill;
    uint8_t data[3];
};

inline void blob_enc(const AsnDescriptor *, void *value, AsnCtx *ctx)
{
    auto *b = static_cast<Blob *>(value);
    std::vector<uint8_t> bytes(b->n, b->fill);
    ctx->ret = AsnPerPutArrBytes(ctx->stream, bytes.data(), b->n, &ctx->stream->bitPos);
}

// Reads octets until the n given in the value; stores the first three.
inline void blob_dec(const AsnDescriptor *, void *value, AsnCtx *ctx)
{
    auto *b = static_cast<Blob *>(value);
    uint32_t n = b->n ? b->n : 3, v;
    for (uint32_t i = 0; i < n; i++) {
        ctx->ret = AsnPerReadBits(ctx->stream, 8, &v);
        if (ctx->ret) return;
        if (i < 3) b->data[i] = (uint8_t)v;
        b->fill = (uint8_t)v;
    }
    b->n = n;
}

inline uint32_t asn_test_put_bit(AsnCtx *ctx)
{
    uint32_t r = AsnPerPutLLNBit(ctx->stream, ctx->stream->bitPos, 1, 1);
    if (!r) ctx->stream->bitPos += 1;
    return r;
}

inline AsnDescriptor blob_desc()
{
    AsnDescriptor d{};
    d.csize = sizeof(Blob);
    d.limit = 65535;
    d.enc = blob_enc;
    d.dec = blob_dec;
    return d;
}

}  // namespace orvane_test
