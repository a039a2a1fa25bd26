/* The messages of the message files of messages/ built through the generated C structures,
 * shared by the integration tests and the peer benchmark.
 *
 * Each protocol source (rrc_messages.c, s1ap_messages.c) is compiled together
 * with the tables and headers tessar-cli generates for its corpus module and
 * exports one InteropSuite: the protocol record to hand to CodecCreate and one
 * entry per message file. */
#ifndef TESSAR_INTEROP_MESSAGES_H
#define TESSAR_INTEROP_MESSAGES_H

#include <stddef.h>
#include <stdint.h>

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct InteropMessage {
    const char *name;      /* stem of the message file under messages/ */
    uint16_t msgIndex;     /* index into the suite's protocol messages */
    uint32_t size;         /* bytes of the C value */
    void (*fill)(void *value);  /* fills a zeroed value of `size` bytes */
    const char *departure; /* where our bytes knowingly differ from X.691, else NULL */
} InteropMessage;

typedef struct InteropSuite {
    const char *corpus;    /* corpus file, e.g. "rrc_8_6_0.asn" */
    const char *codec;     /* Erlang codec: "per" or "uper" */
    const CodecProtocol *protocol;
    size_t count;
    const InteropMessage *messages;
} InteropSuite;

extern const InteropSuite g_interopRrc;
extern const InteropSuite g_interopS1ap;

/* The protocol IEs of a decoded S1AP InitialUEMessage as the C value holds
 * them: up to `max` ids and value indexes (0: no alternative); returns the
 * IE count. */
uint32_t InteropS1apInitialUeIes(const void *value, uint16_t *ids, uint8_t *choices, uint32_t max);

#ifdef __cplusplus
}
#endif
#endif
