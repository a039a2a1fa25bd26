/*
 * The second program of libcodec/docs/usage.md: the tables that
 * `tessar-cli -m uper cc -m full` generates from examples/demo.asn, used
 * without the envelope. It registers Demo-PDU twice, with `aligned` = 0 as
 * unaligned tables need and with 1 as they must not be, encodes the
 * SetupRequest of examples/demo.c, decodes it back, with octets after it and
 * cut short, and shows what each call reports.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn_codec_api.h"
#include "codec_index.h"
#include "codec_interfaces.h"

/* 10 and above: no envelope, the engine codes Demo-PDU itself. */
enum { DEMO_UPER = 10, DEMO_WRONG = 11 };

static void fill_setup_request(Demo_PDU *pdu)
{
    pdu->choice = DEMO_PDU_INITIATINGMESSAGE;
    InitiatingMessage *im = &pdu->u.initiatingMessage;
    im->procedureCode = 1;
    im->criticality = CRITICALITY_REJECT;
    im->value.choice = INITIATINGVALUE_SETUPREQUEST;
    SetupRequest_protocolIEs *ies = &im->value.u.setupRequest.protocolIEs;
    SetupRequest_protocolIEs_SEQUENCE *ie = &ies->item[ies->cnt++];
    ie->id = 10;
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODEID;
    ie->value.u.nodeID = 0x0ABCDEF;

    static const char name[] = "demo-node-1";
    ie = &ies->item[ies->cnt++];
    ie->id = 11;
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODENAME;
    ie->value.u.nodeName.len = (uint16_t)(sizeof name - 1);
    memcpy(ie->value.u.nodeName.item, name, sizeof name - 1);

    ie = &ies->item[ies->cnt++];
    ie->id = 12;
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST;
    CellList *cells = &ie->value.u.cellList;
    cells->cnt = 2;
    cells->item[0].cellIdentity = 0x00010203;
    cells->item[0].tac = 100;
    cells->item[0].bitBarredPresent = 1;
    cells->item[0].barred = 0;
    cells->item[1].cellIdentity = 0x0A0B0C0D;
    cells->item[1].tac = 65535;

    ie = &ies->item[ies->cnt++];
    ie->id = 15;
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_BEARERLIST;
    BearerList *bearers = &ie->value.u.bearerList;
    bearers->cnt = 1;
    bearers->item[0].bearerID = 5;
    bearers->item[0].maxBitRateDL = 10000000000ULL;
    bearers->item[0].maxBitRateUL = 50000000ULL;
}

static uint32_t encode_and_print(AsnCtx *ctx, uint16_t protocol, const Demo_PDU *pdu, uint8_t *octets,
                                 uint32_t room)
{
    AsnBitStream out = { .size = room, .buf = octets, .bitPos = 0 };
    uint32_t rc = CodecPerEncode(ctx, protocol, 0, pdu, (uint32_t)sizeof *pdu, &out);
    printf("Demo-PDU registered with aligned = %u: result %u, %u octets\n",
           (unsigned)ctx->protocols[protocol].aligned, (unsigned)rc, rc ? 0u : (unsigned)out.size);
    if (rc != ASN_OK) return 0;
    for (uint32_t i = 0; i < out.size; i++) printf("%02x", octets[i]);
    printf("\n");
    return out.size;
}

/* Decodes `size` octets and says how many of them the value took. */
static uint32_t decode_and_report(AsnCtx *ctx, const char *what, uint8_t *octets, uint32_t size)
{
    AsnBitStream in = { .size = size, .buf = octets, .bitPos = 0 };
    uint16_t msgIndex = 0; /* without the envelope: the message to decode */
    void *value = NULL;
    uint32_t valueSize = 0;
    uint32_t rc = CodecPerDecode(ctx, DEMO_UPER, &msgIndex, &value, &valueSize, &in);
    printf("%s: result %u, level %u", what, (unsigned)rc, (unsigned)ctx->diag.level);
    if (rc == ASN_OK) printf(", %u of %u octets read", (unsigned)((in.bitPos + 7u) / 8u), (unsigned)size);
    printf("\n");
    CodecPerFreeDecode(ctx, DEMO_UPER, value);
    return rc;
}

int main(void)
{
    static const AsnSystemHooks hooks = { .malloc = malloc, .free = free };
    AsnSystemImplement(&hooks);

    CodecMsgEntry msg = { .desc = CODEC_GET_DEMO(CODEC_IDX_DEMO_DEMO_PDU) };
    /* -m uper tables: aligned = 0. The second record is the mistake the
     * engine cannot see: the same tables with aligned = 1. */
    CodecProtocol protocols[2] = {
        { .protocolId = DEMO_UPER, .aligned = 0, .msgCount = 1, .msgs = &msg },
        { .protocolId = DEMO_WRONG, .aligned = 1, .msgCount = 1, .msgs = &msg },
    };
    CodecCreateParam param = { .protocolCount = 2, .protocols = protocols };
    AsnCtx *ctx = CodecCreate(&param);
    Demo_PDU *pdu = calloc(1, sizeof *pdu);
    if (ctx == NULL || pdu == NULL) return 1;
    fill_setup_request(pdu);

    uint8_t octets[256], wrong[256];
    uint32_t size = encode_and_print(ctx, DEMO_UPER, pdu, octets, sizeof octets - 2);
    int failed = size == 0;
    if (!failed) {
        failed |= decode_and_report(ctx, "decode", octets, size) != ASN_OK;
        /* PER reads what the value needs and no more: octets after it are
         * left unread, and only the position tells. */
        octets[size] = 0x5A;
        octets[size + 1] = 0x5A;
        failed |= decode_and_report(ctx, "decode with 2 octets after it", octets, size + 2) != ASN_OK;
        failed |= decode_and_report(ctx, "truncated by 4 octets", octets, size - 4) == ASN_OK;
    }
    failed |= encode_and_print(ctx, DEMO_WRONG, pdu, wrong, sizeof wrong) == 0;

    free(pdu);
    CodecDestroy(ctx);
    return failed;
}
