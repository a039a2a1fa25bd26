// The PER rule (aligned and unaligned): refines by kind, C width, bounds,
// flags and, for INTEGER, by alignment and the size of the value range.
#pragma once

#include "tessar/rules/rule.h"

namespace tessar::rules {

class PerRule final : public EncodingRule {
public:
    PerRule() : tree_(ercfg::build_tree()) {}
    Result<MethodNames> method_names(const meta::CodecDesc& desc) const override;
    // The path of variant words of a descriptor, or the derivation's error.
    Result<Path> path(const meta::CodecDesc& desc) const;

private:
    std::vector<ercfg::ErNode> tree_;
};

}  // namespace tessar::rules
