// Values of fixtures/presence.asn. This file is built once for each of the
// tables tessar-cli generates from the module (aligned and unaligned PER,
// BER; fixture_table.h): FIXTURE_SUITE names the suite and FIXTURE_CODEC
// Erlang's codec.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "fixture_table.h"
#include "peer_rows.h"

namespace tessar_interop {

namespace {

// The BIT STRINGs kept in integers have their first bit set, so that the BER
// rows keep every bit (leading zero bits would be dropped, which the peers
// refuse).
void sib1(SystemInformationBlockType1 *s)
{
    s->cellIdentity = 0x8234567;
    s->trackingAreaCode = 0x8102;
    s->q_RxLevMin = -64;
    s->freqBandIndicator = 7;
    s->si_WindowLength = SYSTEMINFORMATIONBLOCKTYPE1_SI_WINDOWLENGTH_MS20;
}

const std::string kSib1 = "cellIdentity => <<16#8234567:28>>, trackingAreaCode => <<16#81,2>>, 'q-RxLevMin' => -64, "
                          "freqBandIndicator => 7, 'si-WindowLength' => ms20";

}  // namespace

// A system information block with and without its extension, and the
// SEQUENCE that carries one under the constraint that its extension is
// ABSENT, next to members constrained with a presence word and a value
// constraint, a value constraint and a presence word, or both.
const PeerSuite &FIXTURE_SUITE()
{
    static const PeerSuite suite{
        "presence.asn", "PresenceShaped", FIXTURE_CODEC,
        {
            { "sib1_with_its_extension", "SystemInformationBlockType1", DESC(SYSTEMINFORMATIONBLOCKTYPE1),
              [](void *p) {
                  SystemInformationBlockType1 *s = static_cast<SystemInformationBlockType1 *>(p);
                  sib1(s);
                  s->bitNonCriticalExtensionPresent = 1;
                  s->nonCriticalExtension.bitLateNonCriticalExtensionPresent = 1;
                  s->nonCriticalExtension.lateNonCriticalExtension.len = 3;
                  memcpy(s->nonCriticalExtension.lateNonCriticalExtension.item, "\x0A\x0B\x0C", 3);
                  s->nonCriticalExtension.bitNonCriticalExtensionPresent = 1;
              },
              "#{" + kSib1 + ", nonCriticalExtension => #{lateNonCriticalExtension => <<10,11,12>>, "
                             "nonCriticalExtension => #{}}}" },
            { "as_config_sib1_extension_absent", "AS-Config", DESC(AS_CONFIG),
              [](void *p) {
                  AS_Config *a = static_cast<AS_Config *>(p);
                  a->sourceUE_Identity = 0xBEEF;
                  sib1(&a->sourceSystemInformationBlockType1);
                  a->sourceMeasGap.bitGapOffsetPresent = 1;
                  a->sourceMeasGap.gapOffset = 39;
                  a->sourceMeasGap.bitGapRepetitionPresent = 1;
                  a->sourceMeasGap.gapRepetition = 4;
                  a->bitTargetMeasGapPresent = 1;
                  a->targetMeasGap.bitGapOffsetPresent = 1;
                  a->targetMeasGap.gapOffset = 3;
              },
              "#{'sourceUE-Identity' => <<16#BEEF:16>>, sourceSystemInformationBlockType1 => #{" + kSib1 +
                  "}, sourceMeasGap => #{gapOffset => 39, gapRepetition => 4}, targetMeasGap => #{gapOffset => 3}}" },
            { "as_config_optional_members_left_out", "AS-Config", DESC(AS_CONFIG),
              [](void *p) {
                  AS_Config *a = static_cast<AS_Config *>(p);
                  a->sourceUE_Identity = 0x8001;
                  sib1(&a->sourceSystemInformationBlockType1);
                  a->sourceMeasGap.bitGapOffsetPresent = 1;
                  a->sourceMeasGap.gapOffset = 0;
              },
              "#{'sourceUE-Identity' => <<16#8001:16>>, sourceSystemInformationBlockType1 => #{" + kSib1 +
                  "}, sourceMeasGap => #{gapOffset => 0}}" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
