/* Engine calls around one suite of interop_messages.h. */
#ifndef TESSAR_INTEROP_SESSION_H
#define TESSAR_INTEROP_SESSION_H

#include "interop_messages.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Installs malloc/free as the library's hooks and creates a context holding
 * the suite's protocol; NULL on failure. Release with CodecDestroy. */
AsnCtx *InteropCreate(const InteropSuite *suite);

/* Encodes `value` (msg->size bytes) into buf; *len gets the octet count. */
uint32_t InteropEncode(AsnCtx *ctx, const InteropSuite *suite, const InteropMessage *msg, const void *value,
                       uint8_t *buf, uint32_t cap, uint32_t *len);

/* Decodes `len` octets into a value allocated by the protocol's allocator
 * (also on failure, when one was allocated); *msgIndex gets the message found. */
uint32_t InteropDecode(AsnCtx *ctx, const InteropSuite *suite, const InteropMessage *msg, uint8_t *bytes,
                       uint32_t len, void **value, uint16_t *msgIndex);

/* Releases a decoded value. */
void InteropFree(AsnCtx *ctx, const InteropSuite *suite, void *value);

#ifdef __cplusplus
}

#include <vector>

/* The suites whose generated code this build compiled (none when the corpus
 * was absent at configure time); the build defines TESSAR_INTEROP_<NAME> for each. */
inline std::vector<const InteropSuite *> InteropSuites()
{
    std::vector<const InteropSuite *> s;
#ifdef TESSAR_INTEROP_RRC
    s.push_back(&g_interopRrc);
#endif
#ifdef TESSAR_INTEROP_S1AP
    s.push_back(&g_interopS1ap);
#endif
    return s;
}
#endif
#endif
