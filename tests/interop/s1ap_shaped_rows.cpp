// Values of fixtures/s1ap_shaped.asn through its generated BER tables.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "peer_rows.h"

// The descriptor table generated for the fixture module; DESC picks entries from it by type, so a
// row's descriptor and the C struct its fill writes must name the same type.
extern "C" AsnDescriptor g_s1ap_shapedDescriptors[];

namespace tessar_interop {

namespace {

// DESC(NUMBERS), for example, expands to the address of the entry at
// CODEC_IDX_S1AP_SHAPED_NUMBERS.
#define DESC(T) (&g_s1ap_shapedDescriptors[CODEC_IDX_S1AP_SHAPED_##T])

// Builds the Erlang binary of n equal octets in decimal: erl_octets(0x7E, 3) gives
// "<<126,126,126>>", the form erab's memset on a NAS-PDU is expected to decode to.
std::string erl_octets(uint8_t octet, size_t n)
{
    std::string s = "<<";
    // The comma goes only before octets after the first, so there is no trailing comma; n of 0
    // gives "<<>>".
    for (size_t i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(octet);
    return s + ">>";
}

// Writes one Numbers value through the void pointer a row's fill receives; each argument already
// has the width of the field it goes to.
void numbers(void *p, uint8_t small, uint16_t counter, int8_t offset, int32_t delta, int64_t wide)
{
    Numbers *n = static_cast<Numbers *>(p);
    n->small = small, n->counter = counter, n->offset = offset, n->delta = delta, n->wide = wide;
}

// The Erlang map for the same Numbers value; wide comes as text because INT64_MIN and INT64_MAX
// would not fit an int parameter.
std::string erl_numbers(int small, int counter, int offset, int delta, const char *wide)
{
    return "#{small => " + std::to_string(small) + ", counter => " + std::to_string(counter) +
           ", offset => " + std::to_string(offset) + ", delta => " + std::to_string(delta) + ", wide => " + wide +
           "}";
}

// Sets the macro alternative of Global-ENB-ID; the PLMN identity and the 20-bit macro id are held
// in integers, which the expected terms show as three octets and as <<16#ABCDE:20>>.
void macro_enb(Global_ENB_ID *g, uint32_t plmn, uint32_t macro)
{
    g->pLMNidentity = plmn;
    g->eNB_ID.choice = ENB_ID_MACROENB_ID;
    g->eNB_ID.u.macroENB_ID = macro;
}

// Expected term for macro_enb with 0x21F354 and 0xABCDE, shared by the global_enb_macro row and
// the full setup request.
const char *const kMacroEnb = "#{pLMNidentity => <<16#21,16#F3,16#54>>, 'eNB-ID' => {'macroENB-ID', <<16#ABCDE:20>>}}";

// With full false: one TA with one PLMN and paging DRX v32, matching kSetupMinimal. With full
// true: a second PLMN in the first TA, a second TA carrying its extra member, DRX v128 and the
// five optional members.
void setup_request(void *p, bool full)
{
    S1SetupRequest *r = static_cast<S1SetupRequest *>(p);
    macro_enb(&r->global_ENB_ID, 0x21F354, 0xABCDE);
    SupportedTAs_Item *ta = r->supportedTAs.item;
    // The counts decide how many items belong to the value: broadcastPLMNs.item[1] is written in
    // both shapes, but with cnt 1 the minimal value lists only item[0], as kSetupMinimal expects.
    r->supportedTAs.cnt = full ? 2 : 1;
    ta[0].tAC = 0x0102;
    ta[0].broadcastPLMNs.cnt = full ? 2 : 1;
    ta[0].broadcastPLMNs.item[0] = 0x21F354;
    ta[0].broadcastPLMNs.item[1] = 0x130062;
    r->defaultPagingDRX = full ? PAGINGDRX_V128 : PAGINGDRX_V32;
    // The minimal shape stops here, leaving every presence bit at zero, so those optional members
    // stay absent.
    if (!full) return;
    ta[1].bitExtraPresent = 1;
    ta[1].tAC = 0x0304;
    ta[1].broadcastPLMNs.cnt = 1;
    ta[1].broadcastPLMNs.item[0] = 0x130062;
    ta[1].extra = 9;
    // Sets all five presence bits; spare gets no value of its own, and the expected term shows it
    // as 'NULL'.
    r->bitENBnamePresent = r->bitCausePresent = r->bitSparePresent = r->bitCounterPresent = r->bitOffsetPresent = 1;
    // The length equals the ten characters copied; no terminator goes into the item.
    r->eNBname.len = 10;
    memcpy(r->eNBname.item, "eNB-Test 1", 10);
    r->cause.choice = CAUSE_RADIONETWORK;
    r->cause.u.radioNetwork = CAUSE_RADIONETWORK_REDIRECTION_TOWARDS_1XRTT;
    r->counter = 256;
    r->offset = -1;
}

// Expected term for setup_request(p, false). It holds urgent => false though that fill never sets
// urgent, because the zeroed value leaves it 0; the urgent row builds its own term by replacing
// that text.
const char *const kSetupMinimal =
    "#{'global-ENB-ID' => #{pLMNidentity => <<16#21,16#F3,16#54>>, 'eNB-ID' => {'macroENB-ID', <<16#ABCDE:20>>}},"
    " supportedTAs => [#{tAC => <<1,2>>, broadcastPLMNs => [<<16#21,16#F3,16#54>>]}], defaultPagingDRX => v32,"
    " urgent => false}";

// Fills one E-RAB item with qCI fixed at 9. The address gets addressBits/8 octets counting up from
// 0x20, as erl_address reproduces them, and a nas of 0 leaves the NAS-PDU absent.
void erab(E_RABToBeSetupItem *e, uint8_t id, uint32_t teid, uint16_t addressBits, uint16_t nas)
{
    e->e_RAB_ID = id;
    e->qCI = 9;
    e->transportLayerAddress.bitCnt = addressBits;
    // For 32 bits this writes 0x20 to 0x23; for 160 bits, twenty octets from 0x20 to 0x33.
    for (uint16_t i = 0; i < addressBits / 8; i++) e->transportLayerAddress.item[i] = (uint8_t)(0x20 + i);
    e->gTP_TEID = teid;
    if (nas) {
        e->bitNAsPduPresent = 1;
        e->nAS_PDU.len = nas;
        memset(e->nAS_PDU.item, 0x7E, nas);
    }
}

// Decimal form of erab's address octets: erl_address(32) gives "<<32,33,34,35>>".
std::string erl_address(unsigned bits)
{
    std::string s = "<<";
    for (unsigned i = 0; i < bits / 8; i++) s += (i ? "," : "") + std::to_string(0x20 + i);
    return s + ">>";
}

}  // namespace

// Built once, on the first call, as a function-local static, and returned by reference. Each row
// gives a name, the ASN.1 type, the descriptor, a fill and the expected Erlang term. A row in the
// library's own form also gives how it differs, whether the peers still read it, and the bytes it
// pins.
const PeerSuite &s1ap_shaped_suite()
{
    static const PeerSuite suite{
        "s1ap_shaped.asn", "S1apShaped", "ber",
        {
            { "numbers_low_edges", "Numbers", DESC(NUMBERS), [](void *p) { numbers(p, 0, 127, -128, -70000, INT64_MIN); },
              erl_numbers(0, 127, -128, -70000, "-9223372036854775808") },
            { "numbers_high_edges", "Numbers", DESC(NUMBERS), [](void *p) { numbers(p, 255, 128, 127, 70000, INT64_MAX); },
              erl_numbers(255, 128, 127, 70000, "9223372036854775807") },
            { "numbers_octet_steps", "Numbers", DESC(NUMBERS), [](void *p) { numbers(p, 128, 256, -1, -129, 0); },
              erl_numbers(128, 256, -1, -129, "0") },
            { "numbers_more_steps", "Numbers", DESC(NUMBERS), [](void *p) { numbers(p, 127, 65535, 0, 128, -129); },
              erl_numbers(127, 65535, 0, 128, "-129") },
            { "bit_rates", "UEAggregateMaximumBitrate", DESC(UEAGGREGATEMAXIMUMBITRATE),
              [](void *p) {
                  auto *b = static_cast<UEAggregateMaximumBitrate *>(p);
                  // 10000000000 does not fit in 32 bits; the UL rate of 0 takes the other end.
                  b->uEaggregateMaximumBitRateDL = 10000000000ull;
                  b->uEaggregateMaximumBitRateUL = 0;
              },
              "#{uEaggregateMaximumBitRateDL => 10000000000, uEaggregateMaximumBitRateUL => 0}" },
            { "global_enb_macro", "Global-ENB-ID", DESC(GLOBAL_ENB_ID),
              [](void *p) { macro_enb(static_cast<Global_ENB_ID *>(p), 0x21F354, 0xABCDE); }, kMacroEnb },
            { "global_enb_home_leading_zero_bits", "Global-ENB-ID", DESC(GLOBAL_ENB_ID),
              [](void *p) {
                  auto *g = static_cast<Global_ENB_ID *>(p);
                  g->pLMNidentity = 0x21F354;
                  g->eNB_ID.choice = ENB_ID_HOMEENB_ID;
                  // 0x123 has only 9 significant bits of the 28, so 19 leading zero bits are at
                  // stake.
                  g->eNB_ID.u.homeENB_ID = 0x0000123;
              },
              "#{pLMNidentity => <<16#21,16#F3,16#54>>, 'eNB-ID' => {'homeENB-ID', <<16#123:28>>}}",
              "a BIT STRING kept in an integer drops its leading zero bits: 9 bits go out for SIZE (28), "
              "which both peers refuse",
              false, "300C800321F354A10581030791" "80" },
            // fixed-size OCTET STRINGs kept in integers keep their leading zero octets
            { "global_enb_plmn_leading_zero", "Global-ENB-ID", DESC(GLOBAL_ENB_ID),
              [](void *p) { macro_enb(static_cast<Global_ENB_ID *>(p), 0x00F110, 0xABCDE); },
              "#{pLMNidentity => <<0,16#F1,16#10>>, 'eNB-ID' => {'macroENB-ID', <<16#ABCDE:20>>}}" },
            { "tac_below_256", "SupportedTAs-Item", DESC(SUPPORTEDTAS_ITEM),
              [](void *p) {
                  auto *ta = static_cast<SupportedTAs_Item *>(p);
                  ta->tAC = 0x0005;
                  ta->broadcastPLMNs.cnt = 1;
                  // Both values begin with zero octets, which the expected term keeps as <<0,5>>
                  // and <<0,0,1>>.
                  ta->broadcastPLMNs.item[0] = 0x000001;
              },
              "#{tAC => <<0,5>>, broadcastPLMNs => [<<0,0,1>>]}" },
            // a permitted alphabet codes nothing in BER: "123" goes out as 16 03 31 32 33
            { "digits_of_an_alphabet", "Digits", DESC(DIGITS),
              [](void *p) {
                  auto *d = static_cast<Digits *>(p);
                  // len counts the characters; no terminator is copied.
                  d->len = 3;
                  memcpy(d->item, "123", 3);
              },
              "\"123\"" },
            { "cause_misc", "Cause", DESC(CAUSE),
              [](void *p) { static_cast<Cause *>(p)->choice = CAUSE_MISC, static_cast<Cause *>(p)->u.misc = 200; },
              "{misc, 200}" },
            { "cause_transport", "Cause", DESC(CAUSE),
              [](void *p) {
                  static_cast<Cause *>(p)->choice = CAUSE_TRANSPORT;
                  static_cast<Cause *>(p)->u.transport = CAUSE_TRANSPORT_UNSPECIFIED;
              },
              "{transport, unspecified}" },
            { "s1_setup_minimal", "S1SetupRequest", DESC(S1SETUPREQUEST), [](void *p) { setup_request(p, false); },
              kSetupMinimal },
            { "s1_setup_full", "S1SetupRequest", DESC(S1SETUPREQUEST), [](void *p) { setup_request(p, true); },
              std::string("#{'global-ENB-ID' => ") + kMacroEnb +
                  ", eNBname => \"eNB-Test 1\", supportedTAs => [#{tAC => <<1,2>>, broadcastPLMNs => "
                  "[<<16#21,16#F3,16#54>>, <<16#13,0,16#62>>]}, #{tAC => <<3,4>>, broadcastPLMNs => "
                  "[<<16#13,0,16#62>>], extra => 9}], defaultPagingDRX => v128, cause => {radioNetwork, "
                  "'redirection-towards-1xRTT'}, urgent => false, spare => 'NULL', counter => 256, offset => -1}" },
            { "s1_setup_urgent", "S1SetupRequest", DESC(S1SETUPREQUEST),
              [](void *p) {
                  setup_request(p, false);
                  // Only urgent changes from the minimal fill. The expected term is kSetupMinimal
                  // with its 15-character "urgent => false" replaced.
                  static_cast<S1SetupRequest *>(p)->urgent = 1;
              },
              std::string(kSetupMinimal).replace(std::string(kSetupMinimal).find("urgent => false"), 15,
                                                 "urgent => true"),
              "TRUE goes out as the octet 01, where X.690 encoders write FF; both peers read it as TRUE" },
            { "e_rab_list", "E-RABToBeSetupList", DESC(E_RABTOBESETUPLIST),
              [](void *p) {
                  auto *l = static_cast<E_RABToBeSetupList *>(p);
                  l->cnt = 2;
                  erab(&l->item[0], 5, 0x12345678, 32, 0);
                  // The second item's 200-octet NAS-PDU of 0x7E is matched by erl_octets(0x7E,
                  // 200) in the expected term, and its 160-bit address by erl_address(160).
                  erab(&l->item[1], 15, 0xFEDCBA98, 160, 200);
              },
              "[#{'e-RAB-ID' => 5, qCI => 9, transportLayerAddress => " + erl_address(32) +
                  ", 'gTP-TEID' => <<16#12,16#34,16#56,16#78>>}, #{'e-RAB-ID' => 15, qCI => 9, "
                  "transportLayerAddress => " + erl_address(160) +
                  ", 'gTP-TEID' => <<16#FE,16#DC,16#BA,16#98>>, 'nAS-PDU' => " + erl_octets(0x7E, 200) + "}]" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
