/*
 * Training on the bundled example's protocol (examples/demo.asn, aligned
 * PER): SetupRequest, Paging and SetupFailure values of several sizes, coded
 * as a whole Demo-PDU and, the way the engine codes S1AP, as the message of
 * an elementary-procedure envelope.
 */
#include <stdlib.h>
#include <string.h>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "train.h"

/* Protocol ids: each context is created under one of these, and train_round_trip must be given the
   same id to select that protocol. */
#define DEMO_DIRECT 10   /* Demo-PDU coded directly */
#define DEMO_ENVELOPE 1  /* SetupRequest in the engine's envelope */

/* Fills n items from the seed. Callers pass n from 1 to 16. For example, seed 3 and item 0 give
   cellIdentity 0x00A1B230 and tac 2931, and bitBarredPresent is true because (0+3)%3 is 0. */
static void cells(CellList *l, uint32_t n, uint32_t seed)
{
    l->cnt = (uint16_t)n;
    for (uint32_t i = 0; i < n; i++) {
        CellItem *c = &l->item[i];
        c->cellIdentity = 0x00A1B200u + seed * 16u + i;
        c->tac = (CellItem_tac)(seed * 977u + i * 13u);
        c->bitBarredPresent = (i + seed) % 3u == 0;
        c->barred = (CellItem_barred)(i & 1u);
    }
}

/* Builds two to four IEs, chosen by v. nodeID and cellList are always present, nodeName only for
   even v, and bearerList unless v%3 is 1. For example, v=4 gives nodeID, a 9-octet nodeName, 5
   cells and no bearers. The count restarts at 0, but other fields are not cleared. */
static void setup_request(SetupRequest *r, uint32_t v)
{
    SetupRequest_protocolIEs *ies = &r->protocolIEs;
    ies->cnt = 0;
    SetupRequest_protocolIEs_SEQUENCE *ie = &ies->item[ies->cnt++];
    ie->id = 10;
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODEID;
    ie->value.u.nodeID = 0x0ABCDE0u + v;
    if (v % 2u == 0) {
        static const char name[] = "enb-macro-0042-sector-b";
        ie = &ies->item[ies->cnt++];
        ie->id = 11;
        ie->criticality = CRITICALITY_IGNORE;
        ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODENAME;
        /* sizeof name is 24, so len runs from 5 to 23. The terminating NUL is never copied, e.g.
           v=4 copies "enb-macro". */
        uint32_t len = 5u + v % (uint32_t)(sizeof name - 5u);
        ie->value.u.nodeName.len = (uint16_t)len;
        memcpy(ie->value.u.nodeName.item, name, len);
    }
    ie = &ies->item[ies->cnt++];
    ie->id = 12;
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST;
    /* One to sixteen cells, seeded with v. */
    cells(&ie->value.u.cellList, 1u + v % 16u, v);
    if (v % 3u != 1) {
        ie = &ies->item[ies->cnt++];
        ie->id = 15;
        ie->criticality = CRITICALITY_IGNORE;
        ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_BEARERLIST;
        BearerList *b = &ie->value.u.bearerList;
        /* One to eight bearers. */
        uint32_t n = 1u + v % 8u;
        b->cnt = (uint16_t)n;
        for (uint32_t i = 0; i < n; i++) {
            b->item[i].bearerID = (BearerItem_bearerID)((v + i) % 16u);
            /* The 64-bit constant is needed: with i=0 and v=0 the rate is 10000000000, which is
               above 32 bits. */
            b->item[i].maxBitRateDL = 10000000000ull / (1u + i + v);
            b->item[i].maxBitRateUL = 64000ull * (1u + i) + v;
        }
    }
}

/* Always two IEs. Odd v pages by TMSI; even v pages by IMSI, using the first 3 to 8 octets of the
   fixed table, so the copy never reads past it. The cell count 1+(v*5)%16 with seed v+7 differs
   from setup_request's, e.g. v=2 gives 11 cells. */
static void paging(Paging *p, uint32_t v)
{
    Paging_protocolIEs *ies = &p->protocolIEs;
    ies->cnt = 2;
    Paging_protocolIEs_SEQUENCE *ie = &ies->item[0];
    ie->id = 14;
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_UEIDENTITY;
    UEIdentity *ue = &ie->value.u.uEIdentity;
    if (v % 2u) {
        ue->choice = UEIDENTITY_TMSI;
        ue->u.tmsi = 0xC0FFEE00u + v;
    } else {
        ue->choice = UEIDENTITY_IMSI;
        static const uint8_t imsi[8] = { 0x21, 0x43, 0x65, 0x87, 0x09, 0x21, 0x43, 0xF5 };
        uint32_t octets = 3u + v % 6u;
        ue->u.imsi.len = (uint16_t)octets;
        memcpy(ue->u.imsi.item, imsi, octets);
    }
    ie = &ies->item[1];
    ie->id = 12;
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST;
    cells(&ie->value.u.cellList, 1u + (v * 5u) % 16u, v + 7u);
}

static void setup_failure(SetupFailure *f, uint32_t v)
{
    SetupFailure_protocolIEs *ies = &f->protocolIEs;
    ies->cnt = 1;
    SetupFailure_protocolIEs_SEQUENCE *ie = &ies->item[0];
    ie->id = 13;
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = SETUPFAILURE_PROTOCOLIES_SEQUENCE_VALUE_CAUSE;
    Cause *c = &ie->value.u.cause;
    /* The selector cycles through 1, 2 and 3 with v; only the alternative whose CAUSE_ constant
       equals it gets a value. */
    c->choice = (uint8_t)(1u + v % 3u);
    if (c->choice == CAUSE_RADIONETWORK) c->u.radioNetwork = (Cause_radioNetwork)(v % 3u);
    if (c->choice == CAUSE_TRANSPORT) c->u.transport = (Cause_transport)(v % 2u);
    if (c->choice == CAUSE_MISC) c->u.misc = (Cause_misc)(v * 37u);
}

/* v%4 picks the message: 3 gives a SetupFailure outcome, 1 gives Paging, and 0 and 2 give
   SetupRequest. Over v = 0..15 that is 4, 4 and 8 values. The PDU is zeroed first, so octets the
   builders leave alone are the same in every round. */
static void demo_pdu(Demo_PDU *pdu, uint32_t v)
{
    memset(pdu, 0, sizeof *pdu);
    if (v % 4u == 3u) {
        pdu->choice = DEMO_PDU_UNSUCCESSFULOUTCOME;
        UnsuccessfulOutcome *u = &pdu->u.unsuccessfulOutcome;
        u->procedureCode = 1;
        u->criticality = CRITICALITY_REJECT;
        setup_failure(&u->value, v);
        return;
    }
    pdu->choice = DEMO_PDU_INITIATINGMESSAGE;
    InitiatingMessage *im = &pdu->u.initiatingMessage;
    /* Reject is the default here; the Paging branch overrides it with ignore. */
    im->criticality = CRITICALITY_REJECT;
    if (v % 4u == 1u) {
        im->procedureCode = 2;
        im->criticality = CRITICALITY_IGNORE;
        im->value.choice = INITIATINGVALUE_PAGING;
        paging(&im->value.u.paging, v);
    } else {
        im->procedureCode = 1;
        im->value.choice = INITIATINGVALUE_SETUPREQUEST;
        setup_request(&im->value.u.setupRequest, v);
    }
}

/* Callback that maps a procedure code and message type to an index into the protocol's msgs. Only
   procedure 1 with type 0, the single entry below, maps to 0; every other pair gives 0xFFFF. */
static uint16_t setup_in_envelope(uint8_t procCode, uint8_t msgType)
{
    return procCode == 1 && msgType == 0 ? 0 : 0xFFFF;
}

/* Runs two phases. The whole Demo-PDU is coded directly for 16 values, then SetupRequest is coded
   inside the envelope for 8 values. Returns -1 when a context or buffer can't be made. Otherwise
   it returns the first nonzero round-trip result, which stops both loops, or 0. */
int train_demo(uint32_t rounds)
{
    int failed = 0;
    AsnCtx *direct = train_context(DEMO_DIRECT, 1, CODEC_GET_DEMO(CODEC_IDX_DEMO_DEMO_PDU));
    Demo_PDU *pdu = calloc(1, sizeof *pdu);
    if (direct == NULL || pdu == NULL) return -1;
    for (uint32_t v = 0; v < 16 && !failed; v++) {
        demo_pdu(pdu, v);
        failed = train_round_trip(direct, DEMO_DIRECT, pdu, sizeof *pdu, rounds);
    }
    CodecDestroy(direct);

    /* One message entry, procedure 1 type 0, matching msgCount 1 and the pair setup_in_envelope
       resolves. */
    static CodecMsgEntry msg = { .procCode = 1, .msgType = 0, .criticality = 0 };
    static CodecProtocol protocol = { .protocolId = DEMO_ENVELOPE, .aligned = 1, .msgCount = 1, .msgs = &msg,
                                      .msgIndexOf = setup_in_envelope };
    msg.desc = CODEC_GET_DEMO(CODEC_IDX_DEMO_SETUPREQUEST);
    CodecCreateParam param = { .protocolCount = 1, .protocols = &protocol };
    AsnCtx *envelope = CodecCreate(&param);
    SetupRequest *request = calloc(1, sizeof *request);
    if (envelope == NULL || request == NULL) return -1;
    for (uint32_t v = 0; v < 8 && !failed; v++) {
        /* setup_request writes only the fields it selects, so clearing removes the previous
           value's leftovers, such as name octets beyond a shorter length. */
        memset(request, 0, sizeof *request);
        setup_request(request, v);
        failed = train_round_trip(envelope, DEMO_ENVELOPE, request, sizeof *request, rounds);
    }
    CodecDestroy(envelope);
    free(request);
    free(pdu);
    return failed;
}
