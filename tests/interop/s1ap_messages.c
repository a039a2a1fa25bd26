/* S1AP 14.4.0 messages of messages/ (aligned PER), filled through the C
 * structures tessar-cli generates for s1ap_14_4_0.asn. The engine writes the
 * S1AP-PDU around each message: CHOICE index, procedure code, criticality and
 * the message as an open type. */
#include <string.h>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "interop_messages.h"

/* Indices of g_s1apMsgs, used by the rows of g_s1apMessages. S1AP_MSG_COUNT stays last because it
   sizes g_s1apMsgs and bounds the search in s1ap_msg_index, so a new message goes above it. */
enum {
    S1AP_MSG_S1_SETUP_REQUEST,
    S1AP_MSG_S1_SETUP_RESPONSE,
    S1AP_MSG_RESET,
    S1AP_MSG_PAGING,
    S1AP_MSG_INITIAL_UE_MESSAGE,
    S1AP_MSG_E_RAB_SETUP_REQUEST,
    S1AP_MSG_COUNT
};

/* The PLMN identity 001-01 as the three octets of one integer. Every PLMN field below uses it
   except the second broadcast PLMN of the second tracking area. */
#define PLMN_001_01 0x00F110u

/* A length-and-array string member; the structures are packed, so the length
 * is assigned through the member, never through a pointer to it. */
#define SET_TEXT(str, text)                          \
    do {                                             \
        (str).len = (uint16_t)(sizeof(text) - 1u);   \
        memcpy((str).item, text, sizeof(text) - 1u); \
    } while (0)

/* Sets a BIT STRING of bits bits and copies the octets that hold them, rounded up: 32 bits copy 4
   octets, 128 copy 16, and 33 would copy 5. octets must therefore be at least that long, and any
   bits past bits in the last octet are copied too. */
static void set_bits(TransportLayerAddress *a, const uint8_t *octets, uint16_t bits)
{
    a->bitCnt = bits;
    memcpy(a->item, octets, (bits + 7u) / 8u);
}

/* s1ap-s1-setup-request: global eNB id, name, two tracking areas, paging DRX. */
static void fill_s1_setup_request(void *value)
{
    /* Each IE is filled in one order: its id, its criticality, the tag of its value CHOICE, then
       the union member that tag selects. cnt gives how many entries of item are used, four here. */
    S1SetupRequest *m = value;
    S1SetupRequest_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    m->protocolIEs.cnt = 4;

    ie[0].id = 59;
    ie[0].criticality = CRITICALITY_REJECT;
    ie[0].value.choice = S1SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_GLOBAL_ENB_ID;
    ie[0].value.u.global_ENB_ID.pLMNidentity = PLMN_001_01;
    ie[0].value.u.global_ENB_ID.eNB_ID.choice = ENB_ID_MACROENB_ID;
    /* 0xE00A3 has bit 19 set, so the value uses all 20 bits. */
    ie[0].value.u.global_ENB_ID.eNB_ID.u.macroENB_ID = 0xE00A3; /* 20 bits */

    ie[1].id = 60;
    ie[1].criticality = CRITICALITY_IGNORE;
    ie[1].value.choice = S1SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_ENBNAME;
    /* The literal has 15 characters; SET_TEXT stores len 15 and copies them without the
       terminating NUL. */
    SET_TEXT(ie[1].value.u.eNBname, "enb-tessar-0001");

    ie[2].id = 64;
    ie[2].criticality = CRITICALITY_REJECT;
    ie[2].value.choice = S1SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_SUPPORTEDTAS;
    SupportedTAs *tas = &ie[2].value.u.supportedTAs;
    /* Two tracking areas, with tAC 1 and 2. The second broadcasts two PLMNs, 001-01 and a second
       identity, so one list is longer than one entry. */
    tas->cnt = 2;
    tas->item[0].tAC = 1;
    tas->item[0].broadcastPLMNs.cnt = 1;
    tas->item[0].broadcastPLMNs.item[0] = PLMN_001_01;
    tas->item[1].tAC = 2;
    tas->item[1].broadcastPLMNs.cnt = 2;
    tas->item[1].broadcastPLMNs.item[0] = PLMN_001_01;
    tas->item[1].broadcastPLMNs.item[1] = 0x130014u;

    ie[3].id = 137;
    ie[3].criticality = CRITICALITY_IGNORE;
    ie[3].value.choice = S1SETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_PAGINGDRX;
    ie[3].value.u.pagingDRX = PAGINGDRX_V128;
}

/* s1ap-s1-setup-response: MME name, one served GUMMEI entry, relative capacity. */
static void fill_s1_setup_response(void *value)
{
    S1SetupResponse *m = value;
    S1SetupResponse_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    m->protocolIEs.cnt = 3;

    ie[0].id = 61;
    ie[0].criticality = CRITICALITY_IGNORE;
    ie[0].value.choice = S1SETUPRESPONSE_PROTOCOLIES_SEQUENCE_VALUE_MMENAME;
    /* SET_TEXT on "mme-tessar" stores len 10, the characters without the NUL. */
    SET_TEXT(ie[0].value.u.mMEname, "mme-tessar");

    ie[1].id = 105;
    ie[1].criticality = CRITICALITY_REJECT;
    ie[1].value.choice = S1SETUPRESPONSE_PROTOCOLIES_SEQUENCE_VALUE_SERVEDGUMMEIS;
    ServedGUMMEIs *g = &ie[1].value.u.servedGUMMEIs;
    /* One served GUMMEI entry, holding lists of one PLMN, two group ids and one MMEC. */
    g->cnt = 1;
    g->item[0].servedPLMNs.cnt = 1;
    g->item[0].servedPLMNs.item[0] = PLMN_001_01;
    g->item[0].servedGroupIDs.cnt = 2;
    g->item[0].servedGroupIDs.item[0] = 0x8001;
    g->item[0].servedGroupIDs.item[1] = 0x8002;
    g->item[0].servedMMECs.cnt = 1;
    g->item[0].servedMMECs.item[0] = 0x01;

    ie[2].id = 87;
    ie[2].criticality = CRITICALITY_IGNORE;
    ie[2].value.choice = S1SETUPRESPONSE_PROTOCOLIES_SEQUENCE_VALUE_RELATIVEMMECAPACITY;
    ie[2].value.u.relativeMMECapacity = 255;
}

/* s1ap-reset: two UE-associated logical connections. */
static void fill_reset(void *value)
{
    Reset *m = value;
    Reset_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    m->protocolIEs.cnt = 2;

    ie[0].id = 2;
    ie[0].criticality = CRITICALITY_IGNORE;
    ie[0].value.choice = RESET_PROTOCOLIES_SEQUENCE_VALUE_CAUSE;
    ie[0].value.u.cause.choice = CAUSE_MISC;
    ie[0].value.u.cause.u.misc = CAUSEMISC_OM_INTERVENTION;

    ie[1].id = 92;
    ie[1].criticality = CRITICALITY_REJECT;
    ie[1].value.choice = RESET_PROTOCOLIES_SEQUENCE_VALUE_RESETTYPE;
    ie[1].value.u.resetType.choice = RESETTYPE_PARTOFS1_INTERFACE;
    UE_associatedLogicalS1_ConnectionListRes *list = &ie[1].value.u.resetType.u.partOfS1_Interface;
    list->cnt = 2;
    /* Both list items get the same id, criticality and value tag; they differ only in the
       connection item filled after the loop. */
    for (int i = 0; i < 2; i++) {
        list->item[i].id = 91;
        list->item[i].criticality = CRITICALITY_REJECT;
        list->item[i].value.choice =
            UE_ASSOCIATEDLOGICALS1_CONNECTIONLISTRES_SEQUENCE_VALUE_UE_ASSOCIATEDLOGICALS1_CONNECTIONITEM;
    }
    UE_associatedLogicalS1_ConnectionItem *first = &list->item[0].value.u.uE_associatedLogicalS1_ConnectionItem;
    first->bitMMeUeS1ApIdPresent = 1;
    /* 4294967295 is 2^32 - 1, the largest uint32 value. The second item leaves mME_UE_S1AP_ID out
       by not setting its flag, and gives eNB_UE_S1AP_ID the value 16777215, which is 2^24 - 1. */
    first->mME_UE_S1AP_ID = 4294967295u;
    first->bitENbUeS1ApIdPresent = 1;
    first->eNB_UE_S1AP_ID = 1;
    UE_associatedLogicalS1_ConnectionItem *second = &list->item[1].value.u.uE_associatedLogicalS1_ConnectionItem;
    second->bitENbUeS1ApIdPresent = 1;
    second->eNB_UE_S1AP_ID = 16777215;
}

/* s1ap-paging: paging by S-TMSI over two tracking areas. */
static void fill_paging(void *value)
{
    Paging *m = value;
    Paging_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    m->protocolIEs.cnt = 4;

    ie[0].id = 80;
    ie[0].criticality = CRITICALITY_IGNORE;
    ie[0].value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_UEIDENTITYINDEXVALUE;
    ie[0].value.u.uEIdentityIndexValue = 0xA9; /* 10 bits: 0x2A then 01 */

    ie[1].id = 43;
    ie[1].criticality = CRITICALITY_IGNORE;
    ie[1].value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_UEPAGINGID;
    ie[1].value.u.uEPagingID.choice = UEPAGINGID_S_TMSI;
    ie[1].value.u.uEPagingID.u.s_TMSI.mMEC = 0x01;
    ie[1].value.u.uEPagingID.u.s_TMSI.m_TMSI = 0xC0001234u;

    ie[2].id = 109;
    ie[2].criticality = CRITICALITY_IGNORE;
    ie[2].value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_CNDOMAIN;
    ie[2].value.u.cNDomain = CNDOMAIN_PS;

    ie[3].id = 46;
    ie[3].criticality = CRITICALITY_IGNORE;
    ie[3].value.choice = PAGING_PROTOCOLIES_SEQUENCE_VALUE_TAILIST;
    TAIList *tais = &ie[3].value.u.tAIList;
    tais->cnt = 2;
    /* Two TAI items with the same header and PLMN; tAC is i + 1, so 1 and 2. */
    for (int i = 0; i < 2; i++) {
        tais->item[i].id = 47;
        tais->item[i].criticality = CRITICALITY_IGNORE;
        tais->item[i].value.choice = TAILIST_SEQUENCE_VALUE_TAIITEM;
        tais->item[i].value.u.tAIItem.tAI.pLMNidentity = PLMN_001_01;
        tais->item[i].value.u.tAIItem.tAI.tAC = (TAC)(i + 1);
    }
}

/* An EPS attach request with a PDN connectivity request, as sent by a UE. */
static const uint8_t kAttachRequest[] = {
    0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x86, 0x79, 0x05, 0xF0, 0x70, 0xC0, 0x40,
    0x19, 0x00, 0x05, 0x02, 0x01, 0xD0, 0x11, 0xD1, 0x52, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x5C, 0x0A, 0x00,
    0x31, 0x03, 0xE5, 0xE0, 0x34, 0x90, 0x11, 0x03, 0x57, 0x58, 0xA6, 0x5D, 0x01, 0x00, 0xE0, 0xC1,
};

/* s1ap-initial-ue-message: a NAS attach request from a cell of PLMN 001-01. */
static void fill_initial_ue_message(void *value)
{
    InitialUEMessage *m = value;
    InitialUEMessage_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    /* Five IEs in this order; InteropS1apInitialUeIes reads their ids and tags back in the same
       order. */
    m->protocolIEs.cnt = 5;

    ie[0].id = 8;
    ie[0].criticality = CRITICALITY_REJECT;
    ie[0].value.choice = INITIALUEMESSAGE_PROTOCOLIES_SEQUENCE_VALUE_ENB_UE_S1AP_ID;
    ie[0].value.u.eNB_UE_S1AP_ID = 1;

    ie[1].id = 26;
    ie[1].criticality = CRITICALITY_REJECT;
    ie[1].value.choice = INITIALUEMESSAGE_PROTOCOLIES_SEQUENCE_VALUE_NAS_PDU;
    /* len is taken from sizeof kAttachRequest, so it always equals the copy length; item must hold
       that many octets. */
    ie[1].value.u.nAS_PDU.len = sizeof kAttachRequest;
    memcpy(ie[1].value.u.nAS_PDU.item, kAttachRequest, sizeof kAttachRequest);

    ie[2].id = 67;
    ie[2].criticality = CRITICALITY_REJECT;
    ie[2].value.choice = INITIALUEMESSAGE_PROTOCOLIES_SEQUENCE_VALUE_TAI;
    ie[2].value.u.tAI.pLMNidentity = PLMN_001_01;
    ie[2].value.u.tAI.tAC = 1;

    ie[3].id = 100;
    ie[3].criticality = CRITICALITY_IGNORE;
    ie[3].value.choice = INITIALUEMESSAGE_PROTOCOLIES_SEQUENCE_VALUE_EUTRAN_CGI;
    ie[3].value.u.eUTRAN_CGI.pLMNidentity = PLMN_001_01;
    /* cell_ID is the macroENB_ID value of fill_s1_setup_request followed by 8 more bits: 0xE00A3
       << 8 = 0xE00A300, and adding 0x01 gives 0xE00A301. */
    ie[3].value.u.eUTRAN_CGI.cell_ID = 0xE00A301u; /* 28 bits */

    ie[4].id = 134;
    ie[4].criticality = CRITICALITY_IGNORE;
    ie[4].value.choice = INITIALUEMESSAGE_PROTOCOLIES_SEQUENCE_VALUE_RRC_ESTABLISHMENT_CAUSE;
    ie[4].value.u.rRC_Establishment_Cause = RRC_ESTABLISHMENT_CAUSE_MO_SIGNALLING;
}

/* s1ap-e-rab-setup-request: aggregate and GBR bit rates above 2^32, two E-RABs. */
static void fill_e_rab_setup_request(void *value)
{
    /* ipv6 lists only four octets; C sets the other twelve of its 16 to zero. */
    static const uint8_t ipv4[] = { 10, 0, 0, 1 };
    static const uint8_t ipv6[16] = { 0x20, 0x01, 0x0D, 0xB8 };
    static const uint8_t nas1[] = { 0x27, 0x5B, 0x2F, 0xBA, 0x4C, 0x02, 0x07, 0x62, 0x00 };
    E_RABSetupRequest *m = value;
    E_RABSetupRequest_protocolIEs_SEQUENCE *ie = m->protocolIEs.item;
    m->protocolIEs.cnt = 4;

    ie[0].id = 0;
    ie[0].criticality = CRITICALITY_REJECT;
    ie[0].value.choice = E_RABSETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_MME_UE_S1AP_ID;
    /* 3000000000 is above 2^31 but below 2^32; the u suffix keeps it an unsigned 32-bit value. */
    ie[0].value.u.mME_UE_S1AP_ID = 3000000000u;

    ie[1].id = 8;
    ie[1].criticality = CRITICALITY_REJECT;
    ie[1].value.choice = E_RABSETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_ENB_UE_S1AP_ID;
    ie[1].value.u.eNB_UE_S1AP_ID = 77;

    ie[2].id = 66;
    ie[2].criticality = CRITICALITY_REJECT;
    ie[2].value.choice = E_RABSETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_UEAGGREGATEMAXIMUMBITRATE;
    /* These bit rates are above 2^32 = 4294967296 and are written with ull: 10000000000 and
       5000000000 both need more than 32 bits. */
    ie[2].value.u.uEAggregateMaximumBitrate.uEaggregateMaximumBitRateDL = 10000000000ull;
    ie[2].value.u.uEAggregateMaximumBitrate.uEaggregateMaximumBitRateUL = 5000000000ull;

    ie[3].id = 16;
    ie[3].criticality = CRITICALITY_REJECT;
    ie[3].value.choice = E_RABSETUPREQUEST_PROTOCOLIES_SEQUENCE_VALUE_E_RABTOBESETUPLISTBEARERSUREQ;
    E_RABToBeSetupListBearerSUReq *list = &ie[3].value.u.e_RABToBeSetupListBearerSUReq;
    list->cnt = 2;
    for (int i = 0; i < 2; i++) {
        list->item[i].id = 17;
        list->item[i].criticality = CRITICALITY_REJECT;
        list->item[i].value.choice = E_RABTOBESETUPLISTBEARERSUREQ_SEQUENCE_VALUE_E_RABTOBESETUPITEMBEARERSUREQ;
    }

    E_RABToBeSetupItemBearerSUReq *a = &list->item[0].value.u.e_RABToBeSetupItemBearerSUReq;
    a->e_RAB_ID = 5;
    a->e_RABlevelQoSParameters.qCI = 1;
    a->e_RABlevelQoSParameters.allocationRetentionPriority.priorityLevel = 2;
    a->e_RABlevelQoSParameters.allocationRetentionPriority.pre_emptionCapability =
        PRE_EMPTIONCAPABILITY_MAY_TRIGGER_PRE_EMPTION;
    a->e_RABlevelQoSParameters.allocationRetentionPriority.pre_emptionVulnerability =
        PRE_EMPTIONVULNERABILITY_NOT_PRE_EMPTABLE;
    a->e_RABlevelQoSParameters.bitGbrQosInformationPresent = 1;
    GBR_QosInformation *gbr = &a->e_RABlevelQoSParameters.gbrQosInformation;
    /* Values on both sides of 2^32: 8589934592 is 2^33, 4294967296 is 2^32, 4294967297 is 2^32 +
       1, and 128000 fits in 32 bits. */
    gbr->e_RAB_MaximumBitrateDL = 8589934592ull;
    gbr->e_RAB_MaximumBitrateUL = 4294967296ull;
    gbr->e_RAB_GuaranteedBitrateDL = 4294967297ull;
    gbr->e_RAB_GuaranteedBitrateUL = 128000;
    /* set_bits with 32 copies the four octets of ipv4. */
    set_bits(&a->transportLayerAddress, ipv4, 32);
    a->gTP_TEID = 0x2A;
    a->nAS_PDU.len = sizeof nas1;
    memcpy(a->nAS_PDU.item, nas1, sizeof nas1);

    E_RABToBeSetupItemBearerSUReq *b = &list->item[1].value.u.e_RABToBeSetupItemBearerSUReq;
    b->e_RAB_ID = 6;
    b->e_RABlevelQoSParameters.qCI = 9;
    b->e_RABlevelQoSParameters.allocationRetentionPriority.priorityLevel = 13;
    b->e_RABlevelQoSParameters.allocationRetentionPriority.pre_emptionCapability =
        PRE_EMPTIONCAPABILITY_SHALL_NOT_TRIGGER_PRE_EMPTION;
    b->e_RABlevelQoSParameters.allocationRetentionPriority.pre_emptionVulnerability =
        PRE_EMPTIONVULNERABILITY_PRE_EMPTABLE;
    /* 128 bits copy all 16 octets of ipv6. */
    set_bits(&b->transportLayerAddress, ipv6, 128);
    b->gTP_TEID = 0x12345678u;
    /* The second E-RAB leaves gbrQosInformation out because its flag is not set, and writes a
       two-octet NAS PDU by hand. */
    b->nAS_PDU.len = 2;
    b->nAS_PDU.item[0] = 0x27;
    b->nAS_PDU.item[1] = 0x00;
}

/* Copies the id and value tag of each IE of an InitialUEMessage into ids and choices, stopping at
   max. It returns protocolIEs.cnt even when that exceeds max: with cnt 5 and max 3, three pairs
   are written and 5 is returned, so a return above max tells the caller the arrays were too short. */
uint32_t InteropS1apInitialUeIes(const void *value, uint16_t *ids, uint8_t *choices, uint32_t max)
{
    const InitialUEMessage *m = value;
    for (uint32_t i = 0; i < m->protocolIEs.cnt && i < max; i++) {
        ids[i] = m->protocolIEs.item[i].id;
        choices[i] = m->protocolIEs.item[i].value.choice;
    }
    return m->protocolIEs.cnt;
}

/* Token pasting: S1AP_DESC(RESET) becomes &g_s1ap_14_4_0Descriptors[CODEC_IDX_S1AP_14_4_0_RESET]. */
#define S1AP_DESC(name) (&g_s1ap_14_4_0Descriptors[CODEC_IDX_S1AP_14_4_0_##name])

/* procedure code, message type (0 initiating, 1 successful outcome), criticality */
static CodecMsgEntry g_s1apMsgs[S1AP_MSG_COUNT] = {
    [S1AP_MSG_S1_SETUP_REQUEST] = { 17, 0, 0, { 0 }, S1AP_DESC(S1SETUPREQUEST) },
    [S1AP_MSG_S1_SETUP_RESPONSE] = { 17, 1, 0, { 0 }, S1AP_DESC(S1SETUPRESPONSE) },
    [S1AP_MSG_RESET] = { 14, 0, 0, { 0 }, S1AP_DESC(RESET) },
    [S1AP_MSG_PAGING] = { 10, 0, 1, { 0 }, S1AP_DESC(PAGING) },
    [S1AP_MSG_INITIAL_UE_MESSAGE] = { 12, 0, 1, { 0 }, S1AP_DESC(INITIALUEMESSAGE) },
    [S1AP_MSG_E_RAB_SETUP_REQUEST] = { 5, 0, 0, { 0 }, S1AP_DESC(E_RABSETUPREQUEST) },
};

/* The msgIndexOf of g_s1apProtocol. It does a linear search for the entry whose procedure code and
   message type both match. S1 setup request and response share code 17 and are told apart only by
   message type 0 or 1. It returns 0xFFFF when no entry matches. */
static uint16_t s1ap_msg_index(uint8_t procCode, uint8_t msgType)
{
    for (uint16_t i = 0; i < S1AP_MSG_COUNT; i++)
        if (g_s1apMsgs[i].procCode == procCode && g_s1apMsgs[i].msgType == msgType) return i;
    return 0xFFFF;
}

/* Aligned PER below protocol 10: the engine writes and reads the S1AP-PDU envelope. */
static const CodecProtocol g_s1apProtocol = {
    .protocolId = 1,
    .aligned = 1,
    .msgCount = S1AP_MSG_COUNT,
    .msgs = g_s1apMsgs,
    .msgIndexOf = s1ap_msg_index,
};

/* Rows in name order. Each row names its g_s1apMsgs entry by the enum and gives the size of the
   structure its fill function writes. */
static const InteropMessage g_s1apMessages[] = {
    { "s1ap-e-rab-setup-request", S1AP_MSG_E_RAB_SETUP_REQUEST, sizeof(E_RABSetupRequest), fill_e_rab_setup_request,
      NULL },
    { "s1ap-initial-ue-message", S1AP_MSG_INITIAL_UE_MESSAGE, sizeof(InitialUEMessage), fill_initial_ue_message,
      NULL },
    { "s1ap-paging", S1AP_MSG_PAGING, sizeof(Paging), fill_paging, NULL },
    { "s1ap-reset", S1AP_MSG_RESET, sizeof(Reset), fill_reset, NULL },
    { "s1ap-s1-setup-request", S1AP_MSG_S1_SETUP_REQUEST, sizeof(S1SetupRequest), fill_s1_setup_request, NULL },
    { "s1ap-s1-setup-response", S1AP_MSG_S1_SETUP_RESPONSE, sizeof(S1SetupResponse), fill_s1_setup_response, NULL },
};

/* The codec name "per" goes with aligned = 1 in g_s1apProtocol; the row count comes from the array
   size. */
const InteropSuite g_interopS1ap = {
    "s1ap_14_4_0.asn", "per", &g_s1apProtocol, sizeof g_s1apMessages / sizeof g_s1apMessages[0], g_s1apMessages,
};
