// The BER rule: refines strings and integers by their C width.
#pragma once

#include "tessar/rules/rule.h"

namespace tessar::rules {

class BerRule final : public EncodingRule {
public:
    BerRule() : tree_(ercfg::build_tree()) {}
    Result<MethodNames> method_names(const meta::CodecDesc& desc) const override;
    // The path of variant words of a descriptor, or the derivation's error.
    Result<Path> path(const meta::CodecDesc& desc) const;

private:
    std::vector<ercfg::ErNode> tree_;
};

}  // namespace tessar::rules
