/*
 * The training run behind the profile of liborvane's optimised build: the
 * walks, the scalar routines, the lists and the open types coded the way 3GPP
 * protocols use them, on messages of this repository (none of them those the
 * peer benchmark times):
 *   - the bundled example's protocol (examples/demo.asn, aligned PER):
 *     SetupRequest, Paging and SetupFailure values (train_demo.c);
 *   - radio.asn of this folder, in the style of a radio resource control
 *     protocol (unaligned PER): values found by decoding pseudo-random octets
 *     (train_radio.c);
 *   - the unit tests' hand tables: their 3GPP-shaped message in both
 *     alignments (below).
 * The search for radio values runs first, and what it counted is cleared:
 * the profile holds the coding of whole, valid messages.
 */
#include <gcov.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hand_tables.h"
#include "train.h"

uint64_t train_random(uint64_t *state)
{
    uint64_t x = *state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return *state = x;
}

AsnCtx *train_context(uint8_t protocolId, uint8_t aligned, AsnDescriptor *message)
{
    /* the engine keeps pointers to these, one protocol per context */
    CodecMsgEntry *msg = calloc(1, sizeof *msg);
    CodecProtocol *protocol = calloc(1, sizeof *protocol);
    if (msg == NULL || protocol == NULL) return NULL;
    msg->desc = message;
    protocol->protocolId = protocolId;
    protocol->aligned = aligned;
    protocol->msgCount = 1;
    protocol->msgs = msg;
    CodecCreateParam param = { .protocolCount = 1, .protocols = protocol };
    return CodecCreate(&param);
}

int train_round_trip(AsnCtx *ctx, uint8_t protocolId, const void *value, uint32_t size, uint32_t rounds)
{
    uint8_t buf[4096];
    uint32_t first = 0;
    for (uint32_t i = 0; i < rounds; i++) {
        AsnBitStream out = { sizeof buf, buf, 0 };
        if (CodecPerEncode(ctx, protocolId, 0, value, size, &out) != ASN_OK) return -1;
        if (i == 0) first = out.size;
        if (out.size != first) return -1;
        AsnBitStream in = { out.size, buf, 0 };
        uint16_t index = 0;
        void *decoded = NULL;
        uint32_t rc = CodecPerDecode(ctx, protocolId, &index, &decoded, NULL, &in);
        CodecPerFreeDecode(ctx, protocolId, decoded);
        if (rc != ASN_OK) return -1;
    }
    return 0;
}

/* ---- the hand tables' message ------------------------------------------ */

static void fill_hand_message(HtMsg *m, uint32_t variant)
{
    memset(m, 0, sizeof *m);
    m->small = (HtSmall)(variant * 517u % 4096u);
    m->inner.a = (uint8_t)(variant & 1u);
    m->inner.optionFlags[0] = (uint8_t)(variant % 8u);
    uint32_t octets = 1u + variant % 8u, items = 1u + variant % 4u;
    m->inner.b.count = (uint16_t)octets;
    for (uint32_t i = 0; i < octets; i++) m->inner.b.item[i] = (uint8_t)(variant + 31u * i);
    m->inner.c.choice = (uint8_t)(1u + variant % 3u);
    if (m->inner.c.choice == 1) m->inner.c.u.x = (uint8_t)(variant % 8u);
    if (m->inner.c.choice == 2) {
        m->inner.c.u.y.count = (uint16_t)(1u + variant % 10u);
        memcpy(m->inner.c.u.y.item, "cell-2-sector", m->inner.c.u.y.count);
    }
    if (m->inner.c.choice == 3) m->inner.c.u.z = 1;
    m->inner.d = (uint16_t)(variant * 2999u);
    m->inner.e = (uint8_t)(variant % 2u);
    m->optionFlags[0] = (uint8_t)((variant / 2u) % 4u);
    m->items.count = (uint16_t)items;
    for (uint32_t i = 0; i < items; i++) m->items.item[i] = (uint8_t)(variant * 7u + i);
    m->choice.choice = (uint8_t)(1u + (variant + 1u) % 3u);
    if (m->choice.choice == 1) m->choice.u.x = (uint8_t)(variant % 8u);
    if (m->choice.choice == 2) {
        m->choice.u.y.count = 4;
        memcpy(m->choice.u.y.item, "node", 4);
    }
    if (m->choice.choice == 3) m->choice.u.z = 0;
    m->colour = variant % 3u;
    m->flags = (HtFlags)(variant * 401u % 4096u);
}

int train_hand_tables(uint32_t rounds)
{
    AsnDescriptor *tables[2] = { &g_HtADescriptors[HT_MSG], &g_HtUDescriptors[HT_MSG] };
    for (uint8_t aligned = 0; aligned < 2; aligned++) {
        uint8_t id = (uint8_t)(12u + aligned);
        AsnCtx *ctx = train_context(id, aligned, tables[aligned]);
        if (ctx == NULL) return -1;
        for (uint32_t v = 0; v < 8; v++) {
            HtMsg m;
            fill_hand_message(&m, v);
            if (train_round_trip(ctx, id, &m, sizeof m, rounds)) {
                fprintf(stderr, "orvane-train: hand message %u (aligned %u) failed\n", (unsigned)v, (unsigned)aligned);
                return -1;
            }
        }
        CodecDestroy(ctx);
    }
    return 0;
}

void train_forget(void)
{
    __gcov_reset();
}

int main(int argc, char **argv)
{
    uint32_t rounds = argc > 1 ? (uint32_t)strtoul(argv[1], NULL, 10) : 200;
    static const AsnSystemHooks hooks = { .malloc = malloc, .free = free };
    AsnSystemImplement(&hooks);
    if (train_radio_search()) return 1;
    train_forget();
    if (train_radio(rounds) || train_demo(rounds) || train_hand_tables(rounds)) return 1;
    return 0;
}
