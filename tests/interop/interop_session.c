/* Engine calls around one suite, shared by the integration tests and the peer
 * benchmark. */
#include "interop_session.h"

#include <stdlib.h>

#include "asn_codec_api.h"

AsnCtx *InteropCreate(const InteropSuite *suite)
{
    /* Installs malloc and free as the library's hooks before the context is created, then creates
       a context that holds only the suite's protocol. */
    AsnSystemHooks hooks = { 0 };
    hooks.malloc = malloc;
    hooks.free = free;
    AsnSystemImplement(&hooks);
    CodecCreateParam param = { 0 };
    param.protocolCount = 1;
    param.protocols = suite->protocol;
    return CodecCreate(&param);
}

uint32_t InteropEncode(AsnCtx *ctx, const InteropSuite *suite, const InteropMessage *msg, const void *value,
                       uint8_t *buf, uint32_t cap, uint32_t *len)
{
    AsnBitStream s = { cap, buf, 0 };
    /* On success, *len is taken from s.size after the encode; a failure reports 0 octets. */
    uint32_t rc = CodecPerEncode(ctx, suite->protocol->protocolId, msg->msgIndex, value, msg->size, &s);
    *len = rc == 0 ? s.size : 0;
    return rc;
}

uint32_t InteropDecode(AsnCtx *ctx, const InteropSuite *suite, const InteropMessage *msg, uint8_t *bytes,
                       uint32_t len, void **value, uint16_t *msgIndex)
{
    AsnBitStream s = { len, bytes, 0 };
    /* The value size that CodecPerDecode reports is discarded. */
    uint32_t size = 0;
    *msgIndex = msg->msgIndex;
    *value = NULL;
    /* The decode starts from the message's own index in *msgIndex, with *value cleared to NULL,
       and may rewrite *msgIndex with the message it finds. */
    return CodecPerDecode(ctx, suite->protocol->protocolId, msgIndex, value, &size, &s);
}

void InteropFree(AsnCtx *ctx, const InteropSuite *suite, void *value)
{
    CodecPerFreeDecode(ctx, suite->protocol->protocolId, value);
}
