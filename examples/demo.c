/*
 * The bundled example as a user program: fills a Demo-PDU (a SetupRequest
 * with four protocol IEs), encodes it in aligned PER with liborvane through
 * the tables that `tessar-cli cc -m full` generated from examples/demo.asn,
 * prints the octets in hex, decodes them and prints the decoded fields.
 *
 * Built by scripts/run-example against a build tree or an installed copy,
 * and from an installed copy by the commands of README.md ("Installing").
 *
 * Exit status 0 when decoding gave back every field that was encoded.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn_codec_api.h"
#include "codec_index.h"
#include "codec_interfaces.h"

/* Protocol number of the example in the engine: 10 and above take the direct
 * path; registered with aligned = 1, as the tables are -m aper ones. */
#define DEMO_PROTOCOL 10

/* Looks up the Demo-PDU descriptor through the generated index, and main registers it as the
   protocol's only message. */
static AsnDescriptor *demo_pdu(void)
{
    return CODEC_GET_DEMO(CODEC_IDX_DEMO_DEMO_PDU);
}

/* ---- the message ------------------------------------------------------- */

static void fill_setup_request(Demo_PDU *pdu)
{
    /* The choice tag is set before the union member it selects is written. */
    pdu->choice = DEMO_PDU_INITIATINGMESSAGE;
    InitiatingMessage *im = &pdu->u.initiatingMessage;
    im->procedureCode = 1; /* id-Setup */
    im->criticality = CRITICALITY_REJECT;
    im->value.choice = INITIATINGVALUE_SETUPREQUEST;

    SetupRequest_protocolIEs *ies = &im->value.u.setupRequest.protocolIEs;
    SetupRequest_protocolIEs_SEQUENCE *ie;

    /* The post-increment places the IEs at item 0, 1, 2 and 3 and leaves cnt at 4. This relies on
       calloc in main having zeroed cnt. */
    ie = &ies->item[ies->cnt++];
    ie->id = 10; /* id-NodeID */
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODEID;
    /* 0x0ABCDEF has seven hex digits, which is 28 bits, and describe_ie prints it back with %07x. */
    ie->value.u.nodeID = 0x0ABCDEF; /* 28 bits */

    ie = &ies->item[ies->cnt++];
    ie->id = 11; /* id-NodeName */
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODENAME;
    static const char name[] = "demo-node-1";
    /* sizeof name counts the terminating NUL, so 12 - 1 = 11 octets are stored and no terminator
       is copied. */
    ie->value.u.nodeName.len = (uint16_t)(sizeof name - 1);
    memcpy(ie->value.u.nodeName.item, name, sizeof name - 1);

    ie = &ies->item[ies->cnt++];
    ie->id = 12; /* id-CellList */
    ie->criticality = CRITICALITY_REJECT;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST;
    CellList *cells = &ie->value.u.cellList;
    cells->cnt = 2;
    cells->item[0].cellIdentity = 0x00010203;
    cells->item[0].tac = 100;
    /* Only cell 0 sets the presence flag. Cell 1 keeps the zero from calloc, so its barred field
       is absent and is not printed. */
    cells->item[0].bitBarredPresent = 1;
    cells->item[0].barred = 0;
    cells->item[1].cellIdentity = 0x0A0B0C0D;
    cells->item[1].tac = 65535;

    ie = &ies->item[ies->cnt++];
    ie->id = 15; /* id-BearerList */
    ie->criticality = CRITICALITY_IGNORE;
    ie->value.choice = SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_BEARERLIST;
    BearerList *bearers = &ie->value.u.bearerList;
    bearers->cnt = 1;
    bearers->item[0].bearerID = 5;
    /* 10000000000 exceeds 2^32, hence the ULL literal. */
    bearers->item[0].maxBitRateDL = 10000000000ULL;
    bearers->item[0].maxBitRateUL = 50000000ULL;
}

/* ---- printing ------------------------------------------------------------ */

/* A growing text buffer: the decoded fields are printed from it, and the
 * texts of the original and the decoded message are compared field by field. */
typedef struct {
    char *text;
    size_t len, cap;
} Text;

/* Measures with vsnprintf(NULL, 0) first, grows if needed, then formats in place. va_start is
   called again because the first pass consumes the list. If realloc fails, the text is dropped and
   len is unchanged. */
static void put(Text *t, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(NULL, 0, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    /* The +1 reserves room for the NUL that vsnprintf writes. */
    if (t->len + (size_t)n + 1 > t->cap) {
        /* Growth doubles the capacity and adds n. For example, an empty buffer receiving 40
           characters gets 1024 + 40 = 1064 bytes. */
        size_t cap = (t->cap ? t->cap * 2 : 1024) + (size_t)n;
        char *grown = realloc(t->text, cap);
        if (grown == NULL) return;
        t->text = grown;
        t->cap = cap;
    }
    va_start(ap, fmt);
    vsnprintf(t->text + t->len, t->cap - t->len, fmt, ap);
    va_end(ap);
    t->len += (size_t)n;
}

static const char *criticality_name(Criticality c)
{
    switch (c) {
    case CRITICALITY_REJECT: return "reject";
    case CRITICALITY_IGNORE: return "ignore";
    case CRITICALITY_NOTIFY: return "notify";
    }
    /* Reached for any value outside the three listed constants, such as one read back from damaged
       input. */
    return "?";
}

static void describe_cells(Text *t, const CellList *cells)
{
    put(t, "      cellList, %u cells\n", (unsigned)cells->cnt);
    /* The bound of 16 keeps the loop short even when a decoded cnt is larger; the bounds of 8, 255
       and 150 below work the same way. */
    for (unsigned i = 0; i < cells->cnt && i < 16; i++) {
        const CellItem *c = &cells->item[i];
        put(t, "        cell %u: cellIdentity %08x tac %u", i, (unsigned)c->cellIdentity,
            (unsigned)c->tac);
        if (c->bitBarredPresent) put(t, " barred %s", c->barred ? "TRUE" : "FALSE");
        put(t, "\n");
    }
}

static void describe_ie(Text *t, const SetupRequest_protocolIEs_SEQUENCE *ie)
{
    put(t, "    IE id %u criticality %s\n", (unsigned)ie->id, criticality_name(ie->criticality));
    const SetupRequest_protocolIEs_SEQUENCE_value *v = &ie->value;
    switch (v->choice) {
    case SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODEID:
        put(t, "      nodeID %07x (28 bits)\n", (unsigned)v->u.nodeID);
        break;
    case SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_NODENAME: {
        /* The length is clamped to 150 before printing, so a larger decoded len never widens the
           %.*s. */
        unsigned len = v->u.nodeName.len <= 150 ? v->u.nodeName.len : 150;
        put(t, "      nodeName \"%.*s\"\n", (int)len, (const char *)v->u.nodeName.item);
        break;
    }
    case SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_CELLLIST:
        describe_cells(t, &v->u.cellList);
        break;
    case SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_BEARERLIST: {
        const BearerList *b = &v->u.bearerList;
        put(t, "      bearerList, %u bearers\n", (unsigned)b->cnt);
        for (unsigned i = 0; i < b->cnt && i < 8; i++)
            put(t, "        bearer %u: bearerID %u maxBitRateDL %llu maxBitRateUL %llu\n", i,
                (unsigned)b->item[i].bearerID, (unsigned long long)b->item[i].maxBitRateDL,
                (unsigned long long)b->item[i].maxBitRateUL);
        break;
    }
    default:
        put(t, "      value of unknown choice %u\n", (unsigned)v->choice);
    }
}

static void describe(Text *t, const Demo_PDU *pdu)
{
    if (pdu->choice != DEMO_PDU_INITIATINGMESSAGE) {
        put(t, "  Demo-PDU choice %u\n", (unsigned)pdu->choice);
        return;
    }
    const InitiatingMessage *im = &pdu->u.initiatingMessage;
    put(t, "  initiatingMessage procedureCode %u criticality %s\n", (unsigned)im->procedureCode,
        criticality_name(im->criticality));
    if (im->value.choice != INITIATINGVALUE_SETUPREQUEST) {
        put(t, "  value choice %u\n", (unsigned)im->value.choice);
        return;
    }
    const SetupRequest_protocolIEs *ies = &im->value.u.setupRequest.protocolIEs;
    put(t, "  setupRequest, %u protocol IEs\n", (unsigned)ies->cnt);
    for (unsigned i = 0; i < ies->cnt && i < 255; i++) describe_ie(t, &ies->item[i]);
}

/* ---- main ---------------------------------------------------------------- */

int main(void)
{
    /* Allocation hooks are installed before CodecCreate. The hooks object is static, so it
       outlives the call. */
    static const AsnSystemHooks hooks = { .malloc = malloc, .free = free };
    AsnSystemImplement(&hooks);

    /* The only message entry; its position 0 is the message index passed to CodecPerEncode. */
    CodecMsgEntry msg = { .desc = demo_pdu() };
    CodecProtocol protocol = {
        .protocolId = DEMO_PROTOCOL, .aligned = 1, .msgCount = 1, .msgs = &msg,
    };
    CodecCreateParam param = { .protocolCount = 1, .protocols = &protocol };
    AsnCtx *ctx = CodecCreate(&param);
    if (ctx == NULL) {
        fprintf(stderr, "demo: CodecCreate failed\n");
        return 1;
    }

    Demo_PDU *pdu = calloc(1, sizeof *pdu);
    if (pdu == NULL) return 1;
    fill_setup_request(pdu);

    uint8_t buf[4096];
    AsnBitStream out = { .size = sizeof buf, .buf = buf, .bitPos = 0 };
    /* The size of the structure is passed with the value pointer, and out starts with its size set
       to the buffer capacity. */
    uint32_t rc = CodecPerEncode(ctx, DEMO_PROTOCOL, 0, pdu, (uint32_t)sizeof *pdu, &out);
    if (rc != ASN_OK) {
        fprintf(stderr, "demo: encode failed with result %u\n", (unsigned)rc);
        return 1;
    }
    /* After encoding, out.size is used as the octet count, both here and as the input length for
       decoding. */
    printf("Demo-PDU in aligned PER, %u octets:\n", (unsigned)out.size);
    for (uint32_t i = 0; i < out.size; i++) printf("%02x", buf[i]);
    printf("\n");

    /* Decoding reads the same buffer, starting again at bit 0. */
    AsnBitStream in = { .size = out.size, .buf = buf, .bitPos = 0 };
    uint16_t index = 0;
    void *decoded = NULL;
    uint32_t size = 0;
    rc = CodecPerDecode(ctx, DEMO_PROTOCOL, &index, &decoded, &size, &in);
    if (rc != ASN_OK) {
        fprintf(stderr, "demo: decode failed with result %u\n", (unsigned)rc);
        /* The decoded value is released through the context on the failure path as well. */
        CodecPerFreeDecode(ctx, DEMO_PROTOCOL, decoded);
        return 1;
    }

    /* Both messages are described by the same function, so the string comparison compares every
       printed field. Fields that describe skips, such as the cell list beyond 16 entries, are not
       compared. */
    Text before = { 0 }, after = { 0 };
    describe(&before, pdu);
    describe(&after, (const Demo_PDU *)decoded);
    printf("decoded:\n%s", after.text ? after.text : "");
    /* If either text failed to allocate, same is 0 and the exit status is 1. */
    int same = before.text && after.text && strcmp(before.text, after.text) == 0;
    printf(same ? "decode(encode(x)) == x\n" : "decode(encode(x)) differs from x\n");

    free(before.text);
    free(after.text);
    /* The decoded value is released through ctx before CodecDestroy ends that context. */
    CodecPerFreeDecode(ctx, DEMO_PROTOCOL, decoded);
    CodecDestroy(ctx);
    free(pdu);
    return same ? 0 : 1;
}
