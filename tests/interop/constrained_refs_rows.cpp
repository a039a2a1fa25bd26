// Values of fixtures/constrained_refs.asn. This file is built once for each
// of the tables tessar-cli generates from the module (aligned and unaligned
// PER; fixture_table.h): FIXTURE_SUITE names the suite and FIXTURE_CODEC
// Erlang's codec.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "fixture_table.h"
#include "peer_rows.h"

namespace tessar_interop {

// A constraint on a reference to a constrained type adds nothing to the PER
// form: Four keeps the length of Octets, Small the range of Base (README.md,
// "What the system does not do").
const PeerSuite &FIXTURE_SUITE()
{
    const bool aligned = std::strcmp(FIXTURE_CODEC, "per") == 0;
    static const PeerSuite suite{
        "constrained_refs.asn", "ConstrainedRefs", FIXTURE_CODEC,
        {
            { "four_with_the_length_of_octets", "Four", DESC(FOUR),
              [](void *p) {
                  Four *f = static_cast<Four *>(p);
                  f->len = 4;
                  memcpy(f->item, "\x01\x02\x03\x04", 4);
              },
              "<<1,2,3,4>>",
              "a 3-bit length of SIZE (1..8) before the octets; X.691 and Erlang write 4 octets without one",
              false, aligned ? "6001020304" : "6020406080" },
            // Erlang also codes Small in the 8 bits of Base's 0..255, where
            // X.691 takes the 3 bits of 0..7.
            { "small_in_the_range_of_base", "Small", DESC(SMALL), [](void *p) { *static_cast<Small *>(p) = 5; },
              "5" },
            { "small_above_its_own_range", "Small", DESC(SMALL), [](void *p) { *static_cast<Small *>(p) = 200; },
              "200" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
