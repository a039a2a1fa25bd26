// Values of fixtures/named_bits.asn. This file is built once for each of
// the tables tessar-cli generates from the module (aligned and unaligned
// PER, BER; fixture_table.h): FIXTURE_SUITE names the suite and
// FIXTURE_CODEC Erlang's codec.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "fixture_table.h"
#include "peer_rows.h"

namespace tessar_interop {

namespace {

// A bit map kept in an array with a count: the first `bits` bits of `octet`.
template <class T> void flags(void *p, uint16_t bits, uint8_t octet)
{
    T *v = static_cast<T *>(p);
    v->bitCnt = bits;
    v->item[0] = octet;
}

}  // namespace

// Named bits set, the gaps between them clear (Erlang names the bits that
// are set); bit 0 is set, the top bit of an integer, so that the BER rows
// keep every bit (leading zero bits would be dropped, which the peers
// refuse).
const PeerSuite &FIXTURE_SUITE()
{
    static const PeerSuite suite{
        "named_bits.asn", "NamedBits", FIXTURE_CODEC,
        {
            { "tau_after_a_gap", "UeFlags", DESC(UEFLAGS),
              [](void *p) { *static_cast<UeFlags *>(p) = 0xD0; }, "['ue-id', ho, tau]" },
            { "ten_bits_of_twelve", "Wide12", DESC(WIDE12),
              [](void *p) { *static_cast<Wide12 *>(p) = 0xFFC; }, "[a, b, c, d, e, f, g, h, i, j]" },
            { "last_of_32", "Sparse32", DESC(SPARSE32),
              [](void *p) { *static_cast<Sparse32 *>(p) = 0x80000001u; }, "[first, last]" },
            { "ranged_tau_after_a_gap", "RangedFlags", DESC(RANGEDFLAGS),
              [](void *p) { flags<RangedFlags>(p, 4, 0x90); }, "['ue-id', tau]" },
            { "free_tau_after_a_gap", "FreeFlags", DESC(FREEFLAGS),
              [](void *p) { flags<FreeFlags>(p, 4, 0x90); }, "['ue-id', tau]" },
            { "last_of_40", "Long40", DESC(LONG40),
              [](void *p) { memcpy(static_cast<Long40 *>(p)->item, "\x80\x00\x00\x00\x01", 5); },
              "[first, last]" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
