// The TLV rule of the private tag-length-value encoding: refines by C width
// and the TLV settings of the type.
#pragma once

#include "tessar/rules/rule.h"

namespace tessar::rules {

class TlvRule final : public EncodingRule {
public:
    TlvRule() : tree_(ercfg::build_tree()) {}
    Result<MethodNames> method_names(const meta::CodecDesc& desc) const override;
    // The path of variant words of a descriptor, or the derivation's error.
    Result<Path> path(const meta::CodecDesc& desc) const;

private:
    std::vector<ercfg::ErNode> tree_;
};

}  // namespace tessar::rules
