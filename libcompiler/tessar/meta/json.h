#pragma once
// JSON form of the codec model: one shape per record, used both for the
// phase1 dump texts and for the value tree that templates read.

#include <string>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/meta/desc.h"

namespace tessar::meta {

json::Value to_json(const CodecDesc& d);
json::Value to_json(const CodecMember& m);
json::Value to_json(const CodecNamedValue& v);
json::Value to_json(const CodecDescInfo& i);
json::Value to_json(const CodecAttrs<CodecTypeAttr>& a);
json::Value to_json(const CodecAttrs<CodecMemberAttr>& a);
json::Value to_json(const CodecAttrs<CodecTagAttr>& a);
json::Value to_json(const node::LocalTag& t);
json::Value to_json(const node::TypeNodeOperation& op);
json::Value to_json(const ExprItem& item);
json::Value to_json(const CodecValueDesc& v);
json::Value to_json(const CodecValue& v);
json::Value to_json(const CodecEncodedValue& v);
json::Value to_json(const CodecExprDesc& e);

// "ASN_APER", "ASN_UPER" or "ASN_BER"; null when absent.
json::Value stdoid_json(const std::optional<context::TransferSyntax>& t);

// Pretty texts of phase1.type.json and phase1.value.json.
std::string pretty_descs(const std::vector<CodecDesc>& descs);
std::string pretty_values(const std::vector<CodecValueDesc>& values);

}  // namespace tessar::meta
