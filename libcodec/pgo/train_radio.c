/*
 * Training on radio.asn (unaligned PER). Its values come from decoding
 * pseudo-random octets: train_radio_search keeps the inputs that decode as a
 * whole message of at least 12 octets and encode again, before the profile
 * is cleared; train_radio codes those.
 */
#include <stdlib.h>
#include <string.h>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "train.h"

#define RADIO 11
#define KEEP 64
#define TRIES 40000

static uint8_t g_inputs[KEEP][128];
static uint32_t g_sizes[KEEP];
static uint32_t g_kept;
static AsnCtx *g_ctx;

int train_radio_search(void)
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    g_ctx = train_context(RADIO, 0, CODEC_GET_RADIO(CODEC_IDX_RADIO_DL_DCCH_MESSAGE));
    if (g_ctx == NULL) return -1;
    for (uint32_t t = 0; t < TRIES && g_kept < KEEP; t++) {
        uint8_t *in = g_inputs[g_kept];
        for (uint32_t k = 0; k < sizeof g_inputs[0]; k += 8) {
            uint64_t r = train_random(&state);
            memcpy(in + k, &r, 8);
        }
        AsnBitStream s = { sizeof g_inputs[0], in, 0 };
        uint16_t index = 0;
        void *value = NULL;
        g_ctx->flags = 0;
        uint32_t rc = CodecPerDecode(g_ctx, RADIO, &index, &value, NULL, &s);
        if (rc == ASN_OK && !(g_ctx->flags & 1u)) {
            uint8_t out[512];
            AsnBitStream o = { sizeof out, out, 0 };
            if (CodecPerEncode(g_ctx, RADIO, 0, value, sizeof(DL_DCCH_Message), &o) == ASN_OK && o.size >= 12 &&
                o.size <= sizeof g_inputs[0]) {
                /* keep the message's own octets: the random tail is not part of it */
                memcpy(in, out, o.size);
                g_sizes[g_kept++] = o.size;
            }
        }
        CodecPerFreeDecode(g_ctx, RADIO, value);
    }
    return g_kept == KEEP ? 0 : -1;
}

int train_radio(uint32_t rounds)
{
    for (uint32_t i = 0; i < rounds; i++) {
        for (uint32_t k = 0; k < g_kept; k++) {
            AsnBitStream s = { g_sizes[k], g_inputs[k], 0 };
            uint16_t index = 0;
            void *value = NULL;
            uint32_t rc = CodecPerDecode(g_ctx, RADIO, &index, &value, NULL, &s);
            uint8_t out[512];
            AsnBitStream o = { sizeof out, out, 0 };
            if (rc == ASN_OK) rc = CodecPerEncode(g_ctx, RADIO, 0, value, sizeof(DL_DCCH_Message), &o);
            CodecPerFreeDecode(g_ctx, RADIO, value);
            if (rc != ASN_OK) return -1;
        }
    }
    CodecDestroy(g_ctx);
    return 0;
}
