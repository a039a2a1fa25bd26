// Values of the fixture modules (fixtures/), filled through the C structures
// that tessar-cli generates for them at build time, with the same value in
// Erlang asn1's map form. The BER cross-checks (test_ber_peers.cpp) run them
// against Erlang's asn1 and pyasn1; the EPER rows against Erlang's aligned
// PER where the two encodings coincide.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "asn_codec_types.h"

namespace tessar_interop {

struct PeerRow {
    const char *name;
    const char *type;                   // the ASN.1 type's name
    const AsnDescriptor *desc;          // its generated descriptor
    std::function<void(void *)> fill;   // fills a zeroed C value
    std::string erl;                    // the value in Erlang asn1's map form
    const char *own = nullptr;          // nullptr: standard bytes; else how ours differ
    bool peersAccept = true;            // own form: whether the peers still read the value
    const char *hex = nullptr;          // own form the peers refuse: our octets
};

struct PeerSuite {
    const char *file;      // the fixture module, relative to fixtures/
    const char *module;    // its ASN.1 module name
    const char *codec;     // Erlang's codec: "ber", "per" or "uper" (our side unaligned)
    std::vector<PeerRow> rows;
};

const PeerSuite &s1ap_shaped_suite();
const PeerSuite &explicit_tags_suite();
const PeerSuite &eper_fields_suite();
const PeerSuite &named_bits_aper_suite();
const PeerSuite &named_bits_uper_suite();
const PeerSuite &named_bits_ber_suite();
const PeerSuite &presence_aper_suite();
const PeerSuite &presence_uper_suite();
const PeerSuite &presence_ber_suite();
const PeerSuite &constrained_refs_aper_suite();
const PeerSuite &constrained_refs_uper_suite();
const PeerSuite &named_bounds_aper_suite();
const PeerSuite &named_bounds_uper_suite();

}  // namespace tessar_interop
