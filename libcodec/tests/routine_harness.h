// Runs single descriptor routines with a real context.
#pragma once
#include "hand_tables.h"
#include "test_support.h"

namespace orvane_test {

// Owns one context made from a single default protocol. enc and dec point ctx->stream at the
// Codec's own out or in stream and reset ret and flags before each routine call, so one Codec
// serves any number of calls in a row. After a call, the streams stay readable through out and in.
struct Codec {
    AsnCtx *ctx = nullptr;
    CodecProtocol proto{};
    Codec()
    {
        install_hooks();
        CodecCreateParam p{};
        p.protocolCount = 1;
        p.protocols = &proto;
        ctx = CodecCreate(&p);
    }
    ~Codec()
    {
        release();
        CodecDestroy(ctx);
    }
    // Takes the last buffer of the context's circular overflow list each time, closes the ring
    // over it and gives it back to the pool. The loop ends when the head points to itself again.
    // The destructor runs this before CodecDestroy.
    void release()
    {
        while (ctx->overflowList.prev != &ctx->overflowList) {
            AsnListLink *b = ctx->overflowList.prev;
            b->prev->next = &ctx->overflowList;
            ctx->overflowList.prev = b->prev;
            AsnFreeBuffer(ctx->pool, b);
        }
    }
    // Encodes; returns the hex of the octets used or "ERR<code>".
    std::string enc(const AsnDescriptor *d, const void *value, uint8_t aligned, size_t room = 256)
    {
        // A new stream of room octets for every call, so nothing from an earlier encode remains.
        // bits is set only on success.
        out = Stream(room);
        ctx->stream = &out.s;
        ctx->aligned = aligned;
        ctx->ret = 0;
        ctx->flags = 0;
        d->enc(d, const_cast<void *>(value), ctx);
        if (ctx->ret) return "ERR" + std::to_string(ctx->ret);
        bits = out.s.bitPos;
        return out.used();
    }
    // Decodes hex into value; returns the result code.
    uint32_t dec(const AsnDescriptor *d, const std::string &hexText, void *value, uint8_t aligned)
    {
        in = Stream(unhex(hexText));
        return dec_stream(d, value, aligned);
    }
    uint32_t dec_stream(const AsnDescriptor *d, void *value, uint8_t aligned)
    {
        ctx->stream = &in.s;
        ctx->aligned = aligned;
        ctx->ret = 0;
        ctx->flags = 0;
        // The routine reports only through ctx->ret, which was zeroed just above.
        d->dec(d, value, ctx);
        return ctx->ret;
    }
    Stream out{ 1 }, in{ 1 };
    uint32_t bits = 0;
};

}  // namespace orvane_test
