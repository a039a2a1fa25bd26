/*
 * libFuzzer entry: arbitrary bytes through the length, open-type and engine
 * decode paths, through every decoder of the hand tables, PER and BER (a
 * first octet of 0x80 to 0xBF), through the TLV decoders (a first octet of
 * 0xC0 to 0xEF) and through the expression evaluator with expressions of the
 * input's own (0xF0 or more). The input is copied into a buffer of its own size, so any
 * read or write past it is caught by AddressSanitizer.
 */
#include <stdlib.h>
#include <string.h>
#include "asn_codec_types.h"
#include "asn_per_dec.h"
#include "ber_tables.h"
#include "hand_tables.h"
#include "fuzz_input.h"
#include "fuzz_tlv.h"

static void *fz_malloc(size_t n) { return malloc(n); }
static void fz_free(void *p) { free(p); }

static uint16_t fz_index_of(uint8_t procCode, uint8_t msgType)
{
    return (uint16_t)((procCode + msgType) % 3u);
}

static AsnCtx *g_ctx;

/*
 * A BER decoder of the hand tables over memory full of garbage; what it
 * decodes must encode again (a REAL read as infinity has no encoding), and
 * the position stays inside the input.
 */
static void fuzz_ber(const AsnDescriptor *d, AsnBitStream *s)
{
    uint8_t *value = (uint8_t *)malloc(d->csize);
    if (value == NULL) return;
    memset(value, 0xA5, d->csize);
    g_ctx->stream = s;
    g_ctx->ret = 0;
    d->dec(d, value, g_ctx);
    if ((uint64_t)s->bitPos > (uint64_t)s->size * 8u || g_ctx->berLocalTag != NULL) abort();
    if (g_ctx->ret == 0) {
        uint32_t room = s->size + 64u;
        uint8_t *out = (uint8_t *)malloc(room);
        AsnBitStream o = { room, out, 0 };
        if (out != NULL) {
            g_ctx->stream = &o;
            d->enc(d, value, g_ctx);
            if (g_ctx->ret != 0 && g_ctx->ret != ASN_ERR_BUF_FULL && g_ctx->ret != ASN_ERR_UNSUPPORTED) abort();
            free(out);
        }
    }
    free(value);
}

static void setup(void)
{
    static const AsnSystemHooks hooks = { fz_malloc, fz_free, NULL, NULL, NULL, NULL, NULL, NULL };
    AsnSystemImplement(&hooks);
    static CodecMsgEntry msgs[HT_MESSAGE_COUNT];
    for (uint32_t i = 0; i < HT_MESSAGE_COUNT; i++) {
        msgs[i].procCode = (uint8_t)i;
        msgs[i].desc = ht_message(i);
    }
    static CodecProtocol protos[2];
    protos[0].protocolId = 1;   /* envelope */
    protos[0].aligned = 1;
    protos[1].protocolId = 11;  /* direct, unaligned */
    for (int p = 0; p < 2; p++) {
        protos[p].msgCount = HT_MESSAGE_COUNT;
        protos[p].msgs = msgs;
        protos[p].msgIndexOf = fz_index_of;
    }
    CodecCreateParam param = { 0, 2, protos, 0, NULL };
    g_ctx = CodecCreate(&param);
    if (g_ctx == NULL) abort();
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_ctx == NULL) setup();
    uint8_t *buf = fuzz_body(data, size, &size);
    if (buf == NULL) return 0;
    uint8_t mode = data[0], aligned = data[1] & 1u, options = data[1], sel = data[2];
    data += 3;
    AsnBitStream s = { (uint32_t)size, buf, 0 };
    uint32_t v32;
    uint8_t flags = 0, clear = 1;
    g_ctx->clearUnknown = &clear;
    if (mode >= 0xF0u) {
        fuzz_expr(g_ctx, options, sel, buf, size);
        free(buf);
        return 0;
    }
    if (mode >= 0xC0u) {
        fuzz_tlv_decode(g_ctx, options, sel, &s);
        free(buf);
        return 0;
    }
    if (mode & 0x80u) {
        fuzz_ber(g_BtDescriptors + sel % BT_COUNT, &s);
        free(buf);
        return 0;
    }
    switch (mode % 8u) {
    case 0: {
        /* fragments joined in place are given back exactly as they came */
        uint32_t lenPos = s.bitPos, len;
        if (AsnPerGetOtLength(&s, aligned, &len) == 0 && aligned && len >= 16384) {
            AsnPerFixAperOtLength(buf, lenPos, s.bitPos, len);
            if (memcmp(buf, data, size) != 0) abort();
        }
        break;
    }
    case 1:
        (void)AsnPerSkipExtUnsupported(&s, aligned, &flags, 1);
        break;
    case 2:
        g_ctx->stream = &s;
        g_ctx->aligned = aligned;
        AsnPerSkipIeField(ht_message(0), NULL, g_ctx);
        break;
    case 3: {
        int64_t i64;
        uint64_t u64;
        (void)AsnPerGetGeneralLength(&s, aligned, &v32);
        (void)AsnPerGetIntExt(&s, &v32, 0, 7, aligned);
        (void)AsnPerGetInt64Uc(&s, &i64, aligned);
        (void)AsnPerGetInt64Sc(&s, 3, &u64, aligned);
        (void)AsnPerGetInt64(&s, &u64, 0, ~0ull, aligned, 1);
        (void)AsnPerGetInt(&s, &v32, 0, 100000, aligned, 1);
        break;
    }
    case 4:
    case 5: {
        uint16_t idx = (uint16_t)(sel % HT_MESSAGE_COUNT);
        void *value = NULL;
        uint32_t vsize = 0;
        (void)CodecPerDecode(g_ctx, mode % 8u == 4 ? 1 : 11, &idx, &value, &vsize, &s);
        if (value) CodecPerFreeDecode(g_ctx, mode % 8u == 4 ? 1 : 11, value);
        break;
    }
    default: {
        /* every hand-table descriptor's decoder on its own */
        const AsnDescriptor *d = ht_descriptor(sel % HT_DESCRIPTOR_COUNT);
        void *value = calloc(1, d->csize ? d->csize : 1);
        if (value == NULL) break;
        g_ctx->listAlloc = (mode & 8u) ? ht_list_alloc : NULL;
        (void)CodecUperDecodeAny(g_ctx, d, value, &v32, &s);
        if ((uint64_t)s.bitPos > (uint64_t)s.size * 8u) abort();
        g_ctx->aligned = aligned;
        s.bitPos = 0;
        g_ctx->ret = 0;
        g_ctx->stream = &s;
        d->dec(d, value, g_ctx);
        if ((uint64_t)s.bitPos > (uint64_t)s.size * 8u) abort();
        ht_release(d, value);
        free(value);
        /* blocks of scalable lists */
        CodecPerFreeDecode(g_ctx, 11, NULL);
        while (g_ctx->overflowList.prev != &g_ctx->overflowList) {
            AsnListLink *b = g_ctx->overflowList.prev;
            b->prev->next = &g_ctx->overflowList;
            g_ctx->overflowList.prev = b->prev;
            AsnFreeBuffer(g_ctx->pool, b);
        }
        break;
    }
    }
    /* The position never passes the end of the input. */
    if ((uint64_t)s.bitPos > (uint64_t)s.size * 8u) abort();
    free(buf);
    return 0;
}
