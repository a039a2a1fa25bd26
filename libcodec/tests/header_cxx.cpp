// Every public header is valid C++ and pins the same layouts there.
#include "asn_codec_types.h"
#include "asn_per_enc.h"
#include "asn_per_dec.h"
#include "asn_tlv_enc.h"
#include "asn_tlv_dec.h"
#include "asn_ber_enc.h"
#include "asn_ber_dec.h"
#include <type_traits>
static_assert(std::is_standard_layout_v<AsnDescriptor>);
static_assert(std::is_standard_layout_v<AsnCtx>);
