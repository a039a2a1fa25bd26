// FatT tables of the `ccjaq` back end (--fat-t): runs of SEQUENCE members
// whose C layout can be copied as one block become one member of a FatT
// descriptor, whose own members list the fields inside the block that still
// need a check (BIT STRINGs, narrowed INTEGER and ENUMERATED ranges) with
// their byte offsets. The passes work on copies; the model stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tessar/meta/desc.h"

namespace tessar_cli::cc_jaq {

// The fixed parts of one descriptor: runs of member indices (first, last,
// both inclusive) and whether the whole descriptor is one fixed block.
struct Span {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    bool total = false;
    bool operator==(const Span&) const = default;
};
// Descriptor name -> span; a descriptor without entry is not fixed.
using Spans = std::map<std::string, Span>;
// Descriptor name -> the FatT items reachable from it.
using Items = std::map<std::string, std::vector<tessar::meta::CodecMember>>;

// The spans of every descriptor (member types first). A CHOICE is never
// fixed: its alternatives share a union, so no block may cross it.
Spans fixed_spans(const std::vector<tessar::meta::CodecDesc>& descs);

// Whether a value of `desc` needs a range check in a C integer of the given
// signed width code (1, 2, 4, 8; negative for signed): false without both
// bounds, for an unknown width and for the full range of the C type.
bool check_i16_bound(const tessar::meta::CodecDesc& desc, int width);

// The FatT items of every descriptor, travelling up through fixed runs.
Items fatt_items(const std::vector<tessar::meta::CodecDesc>& descs, const Spans& spans);

// A FatT descriptor: "FatT<id>", an OCTET STRING of the block's size.
tessar::meta::CodecDesc make_fatt_desc(std::uint16_t id, std::string size_hint);

// The three passes over a copy of `descs`: the copy with its runs merged and
// the FatT descriptors appended (ids = positions).
std::vector<tessar::meta::CodecDesc> fatt_descriptors(const std::vector<tessar::meta::CodecDesc>& descs);

}  // namespace tessar_cli::cc_jaq
