#pragma once
// Private attributes written in angle brackets in front of a type: the TLV
// layout of the type and the PER alignment marker.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tessar/node/node.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct TypeDef;

struct TlvTags {
    std::optional<std::uint8_t> taglen;
    std::optional<std::uint8_t> lenlen;
    std::optional<std::uint8_t> vallen;
    std::optional<std::uint8_t> vwhen;
    bool nospread = false;
    bool l4list = false;
    bool union_ = false;
    bool val_le = false;
    bool tag_le = false;
    bool auto_pad = false;

    bool operator==(const TlvTags&) const = default;
};

struct PrivateAttrs {
    std::optional<TlvTags> tlv;
    std::optional<bool> per;

    bool operator==(const PrivateAttrs&) const = default;
};

void debug_fmt(tessar_log::DebugWriter& w, const TlvTags& v);
void debug_fmt(tessar_log::DebugWriter& w, const PrivateAttrs& v);

namespace privattr {

// `token` is an EcnTag token. `type_text` names the type in the log line
// that reports a LEN number that is no byte.
PrivateAttrs parse(const Token& token, std::string_view type_text = {});
std::optional<TlvTags> parse_tlv(const Token& token, std::string_view type_text = {});
std::optional<bool> parse_per(const Token& token);

// The tag constraint that TLV attributes give a type with tag `tag`.
node::TypeNodeTagCstr tag_cstr(const TlvTags& tlv, std::optional<i128> tag);

}  // namespace privattr

// Hands a parent's attributes down to a member type.
void apply_private_tlv(TypeDef& def, const PrivateAttrs& parent);

}  // namespace tessar::syntax
