/* Several threads code S1AP messages at once, each with a context of its
 * own, over the one set of generated tables: every message of the suite,
 * and an InitialUEMessage whose open types exceed 127 octets, encoded,
 * decoded and encoded again. Built with ThreadSanitizer (and liborvane with
 * it), which ends the run with status 66 on a data race; a message that
 * does not come back to the same bytes ends it with status 1. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn_codec_api.h"
#include "codec_interfaces.h"
#include "interop_session.h"

enum { kThreads = 4, kRounds = 20, kLongNas = 200 };

/* Fills a message; the InitialUEMessage also comes with a long NAS-PDU. */
static void fill(const InteropMessage *msg, void *value, int longNas)
{
    memset(value, 0, msg->size);
    msg->fill(value);
    if (longNas) {
        InitialUEMessage *m = value;
        m->protocolIEs.item[1].value.u.nAS_PDU.len = kLongNas;
        memset(m->protocolIEs.item[1].value.u.nAS_PDU.item, 0x5A, kLongNas);
    }
}

/* Encode, decode, encode again: 0 when both encodings agree. */
static int round_trip(AsnCtx *ctx, const InteropMessage *msg, void *value, uint8_t *a, uint8_t *b)
{
    const InteropSuite *suite = &g_interopS1ap;
    uint32_t lenA = 0, lenB = 0;
    if (InteropEncode(ctx, suite, msg, value, a, 4096, &lenA) != 0) return 1;
    void *decoded = NULL;
    uint16_t index = 0;
    uint32_t rc = InteropDecode(ctx, suite, msg, a, lenA, &decoded, &index);
    int bad = rc != 0 || InteropEncode(ctx, suite, msg, decoded, b, 4096, &lenB) != 0 || lenA != lenB ||
              memcmp(a, b, lenA) != 0;
    if (decoded) InteropFree(ctx, suite, decoded);
    return bad;
}

static void *code(void *arg)
{
    AsnCtx *ctx = arg;
    const InteropSuite *suite = &g_interopS1ap;
    uint8_t a[4096], b[4096];
    uintptr_t failures = 0;
    for (int r = 0; r < kRounds; r++) {
        for (size_t i = 0; i < suite->count; i++) {
            const InteropMessage *msg = &suite->messages[i];
            int variants = strcmp(msg->name, "s1ap-initial-ue-message") == 0 ? 2 : 1;
            for (int longNas = 0; longNas < variants; longNas++) {
                void *value = malloc(msg->size);
                if (value == NULL) return (void *)(failures + 1);
                fill(msg, value, longNas);
                failures += (uintptr_t)round_trip(ctx, msg, value, a, b);
                free(value);
            }
        }
    }
    return (void *)failures;
}

int main(void)
{
    /* The hooks are process-wide: installed here, before any thread runs. */
    AsnCtx *ctx[kThreads];
    for (int t = 0; t < kThreads; t++) {
        ctx[t] = InteropCreate(&g_interopS1ap);
        if (ctx[t] == NULL) return 1;
    }
    pthread_t th[kThreads];
    for (int t = 0; t < kThreads; t++) pthread_create(&th[t], NULL, code, ctx[t]);
    uintptr_t failures = 0;
    for (int t = 0; t < kThreads; t++) {
        void *f = NULL;
        pthread_join(th[t], &f);
        failures += (uintptr_t)f;
    }
    for (int t = 0; t < kThreads; t++) CodecDestroy(ctx[t]);
    printf("%d threads x %d rounds of the S1AP messages: %lu failed\n", kThreads, kRounds,
           (unsigned long)failures);
    return failures ? 1 : 0;
}
