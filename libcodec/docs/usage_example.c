/*
 * The program of libcodec/docs/usage.md: a user of the tables that
 * `tessar-cli cc -m full` generates from examples/demo.asn. It sets up
 * liborvane, registers the protocol's messages, encodes a SetupRequest,
 * decodes it back, then decodes a truncated copy, a copy carrying an IE the
 * tables do not know and a message with an extension value they do not know,
 * and shows what each decode reports.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn_codec_api.h"
#include "codec_index.h"
#include "codec_interfaces.h"

/* Below 10: the engine writes and reads the PDU envelope (message type,
 * procedure code, criticality, open type) around each message. */
#define DEMO_AP 1

/* Message indexes: the msgIndex of the engine calls. */
enum { MSG_SETUP_REQUEST, MSG_PAGING, MSG_SETUP_FAILURE, MSG_COUNT };

/* procedure code, message type (0 initiating, 1 successful, 2 unsuccessful
 * outcome), criticality (0 reject, 1 ignore, 2 notify); desc set in main. */
static CodecMsgEntry g_messages[MSG_COUNT] = {
    [MSG_SETUP_REQUEST] = { .procCode = 1, .msgType = 0, .criticality = 0 },
    [MSG_PAGING] = { .procCode = 2, .msgType = 0, .criticality = 1 },
    [MSG_SETUP_FAILURE] = { .procCode = 1, .msgType = 2, .criticality = 1 },
};

/* The decoder reads the envelope and asks which message it carries. */
static uint16_t message_index(uint8_t procCode, uint8_t msgType)
{
    for (uint16_t i = 0; i < MSG_COUNT; i++)
        if (g_messages[i].procCode == procCode && g_messages[i].msgType == msgType) return i;
    return 0xFFFF; /* unknown: the decode fails with ASN_ERR_DECODE */
}

static const char *result_name(uint32_t rc)
{
    switch (rc) {
    case ASN_OK: return "ASN_OK";
    case ASN_ERR_FAIL: return "ASN_ERR_FAIL";
    case ASN_ERR_DECODE: return "ASN_ERR_DECODE";
    case ASN_ERR_DEC_RANGE: return "ASN_ERR_DEC_RANGE";
    case ASN_ERR_LENGTH: return "ASN_ERR_LENGTH";
    case ASN_ERR_BUF_END: return "ASN_ERR_BUF_END";
    default: return "another code";
    }
}

/* Appends an IE field to the container and returns its value for filling. */
static SetupRequest_protocolIEs_SEQUENCE_value *add_ie(SetupRequest_protocolIEs *ies, uint16_t id,
                                                       Criticality criticality, uint32_t choice)
{
    SetupRequest_protocolIEs_SEQUENCE *ie = &ies->item[ies->cnt++];
    ie->id = id;
    ie->criticality = criticality;
    ie->value.choice = choice;
    return &ie->value;
}

/* The container's array size comes from the limits file, if any: make sure
 * the three IEs below fit whatever it says. */
_Static_assert(sizeof(((SetupRequest *)0)->protocolIEs.item) /
                       sizeof(((SetupRequest *)0)->protocolIEs.item[0]) >= 3,
               "the limits file leaves no room for the three IEs of the example");

static void fill_setup_request(SetupRequest *req)
{
    SetupRequest_protocolIEs *ies = &req->protocolIEs;
    add_ie(ies, 10, CRITICALITY_REJECT, SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODEID)->u.nodeID = 0x0ABCDEF;

    static const char name[] = "demo-node-1";
    SetupRequest_protocolIEs_SEQUENCE_value *v =
        add_ie(ies, 11, CRITICALITY_IGNORE, SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODENAME);
    v->u.nodeName.len = (uint16_t)(sizeof name - 1);
    memcpy(v->u.nodeName.item, name, sizeof name - 1);

    v = add_ie(ies, 12, CRITICALITY_REJECT, SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST);
    v->u.cellList.cnt = 1;
    v->u.cellList.item[0].cellIdentity = 0x00010203;
    v->u.cellList.item[0].tac = 100;
}

/* Decodes one message and prints what the decode reports. The value is
 * handed out also when the result is not 0, and is freed in every case. */
static uint32_t decode_and_report(AsnCtx *ctx, const char *what, uint8_t *octets, uint32_t size)
{
    AsnBitStream in = { .size = size, .buf = octets, .bitPos = 0 };
    uint16_t msgIndex = 0;
    void *value = NULL;
    uint32_t valueSize = 0;
    ctx->flags = 0; /* the library sets bit 0 but never clears it */
    uint32_t rc = CodecPerDecode(ctx, DEMO_AP, &msgIndex, &value, &valueSize, &in);
    printf("%s: result %u (%s), ret %u, level %u, flags %u", what, (unsigned)rc, result_name(rc),
           (unsigned)ctx->ret, (unsigned)ctx->diag.level, (unsigned)(ctx->flags & 1u));
    if ((rc == ASN_OK || rc == ASN_ERR_FAIL) && msgIndex == MSG_SETUP_REQUEST && value != NULL)
        printf(", %u IEs", (unsigned)((const SetupRequest *)value)->protocolIEs.cnt);
    if (rc == ASN_OK && msgIndex == MSG_SETUP_FAILURE && value != NULL) {
        const SetupFailure_protocolIEs *ies = &((const SetupFailure *)value)->protocolIEs;
        if (ies->cnt > 0 && ies->item[0].value.u.cause.choice == CAUSE_RADIONETWORK)
            printf(", cause radioNetwork %u", (unsigned)ies->item[0].value.u.cause.u.radioNetwork);
    }
    printf("\n");
    for (uint16_t i = 0; i < ctx->diag.ieCount; i++)
        printf("  finding: IE %u criticality %u%s\n", (unsigned)ctx->diag.ies[i].ieId,
               (unsigned)ctx->diag.ies[i].criticality, ctx->diag.ies[i].missing ? " missing" : "");
    CodecPerFreeDecode(ctx, DEMO_AP, value); /* NULL when nothing was handed out */
    return rc;
}

int main(void)
{
    /* 1. Hooks: without them the library has no memory to work with. */
    CodecMsgEntry *m = g_messages;
    m[MSG_SETUP_REQUEST].desc = CODEC_GET_DEMO(CODEC_IDX_DEMO_SETUPREQUEST);
    m[MSG_PAGING].desc = CODEC_GET_DEMO(CODEC_IDX_DEMO_PAGING);
    m[MSG_SETUP_FAILURE].desc = CODEC_GET_DEMO(CODEC_IDX_DEMO_SETUPFAILURE);
    CodecProtocol protocol = {
        .protocolId = DEMO_AP, .aligned = 1, .msgCount = MSG_COUNT, .msgs = g_messages,
        .msgIndexOf = message_index,
    };
    CodecCreateParam param = { .protocolCount = 1, .protocols = &protocol };
    AsnCtx *ctx = CodecCreate(&param);
    printf("without system hooks: CodecCreate %s\n", ctx ? "succeeded" : "returned NULL");

    static const AsnSystemHooks hooks = { .malloc = malloc, .free = free };
    AsnSystemImplement(&hooks);
    AsnProductVersion version;
    if (Asn1GetProductVersion(&version) == 0) printf("liborvane %s\n", version.packageVersion);

    /* 2. One context per thread; the protocol records are copied into it. */
    ctx = CodecCreate(&param);
    if (ctx == NULL) {
        fprintf(stderr, "CodecCreate failed\n");
        return 1;
    }

    /* 3. Sizes: the C value of a message is its descriptor's csize. */
    const AsnDescriptor *desc = m[MSG_SETUP_REQUEST].desc;
    printf("SetupRequest: %llu bytes (sizeof %zu)\n", (unsigned long long)desc->csize,
           sizeof(SetupRequest));

    /* 4. Encode. */
    SetupRequest *req = calloc(1, sizeof *req);
    if (req == NULL) return 1;
    fill_setup_request(req);
    uint8_t octets[256];
    AsnBitStream out = { .size = sizeof octets, .buf = octets, .bitPos = 0 };
    uint32_t rc = CodecPerEncode(ctx, DEMO_AP, MSG_SETUP_REQUEST, req, (uint32_t)sizeof *req, &out);
    free(req);
    if (rc != ASN_OK) {
        fprintf(stderr, "encode failed with %u\n", (unsigned)rc);
        CodecDestroy(ctx);
        return 1;
    }
    uint32_t size = out.size; /* octets used */
    printf("encoded: %u octets\n", (unsigned)size);
    for (uint32_t i = 0; i < size; i++) printf("%02x", octets[i]);
    printf("\n");

    /* 5. Decode: the whole message, then a truncated copy. */
    int failed = decode_and_report(ctx, "decode", octets, size) != ASN_OK;
    failed |= decode_and_report(ctx, "truncated by 4 octets", octets, size - 4) == ASN_OK;

    /* 6. An IE the tables do not know: the NodeName IE (id 11, criticality
     * ignore: octets 00 0b 40) renumbered to 99, as a newer peer might send. */
    for (uint32_t i = 4; i + 2 < size; i++) {
        if (octets[i] == 0x00 && octets[i + 1] == 0x0b && octets[i + 2] == 0x40) {
            octets[i + 1] = 99;
            break;
        }
    }
    failed |= decode_and_report(ctx, "unknown IE", octets, size) != ASN_ERR_FAIL;

    /* 7. An extension the tables do not know: a SetupFailure (procedure 1,
     * unsuccessful outcome) whose Cause IE (id 13) carries the first
     * radioNetwork value added after the extension marker, as a later release
     * of the protocol sends it. In aligned PER: envelope 40 01 40 09, the
     * container 00 00 01, the IE 00 0d 40 02, and 10 00 for the CHOICE index
     * 0 with the ENUMERATED's extension bit and extension index 0. */
    uint8_t newer[] = { 0x40, 0x01, 0x40, 0x09, 0x00, 0x00, 0x01, 0x00, 0x0d, 0x40, 0x02, 0x10, 0x00 };
    failed |= decode_and_report(ctx, "unknown extension", newer, sizeof newer) != ASN_OK;

    CodecDestroy(ctx);
    return failed;
}
