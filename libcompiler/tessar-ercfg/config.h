// The tree of routine variant words that the run-time library supports. An
// encoding rule names a routine by a path through this tree; a path the tree
// does not hold would name a routine that does not exist, so it is refused.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tessar_log {
class DebugWriter;
}

namespace tessar::ercfg {

// One variant word with the words that may follow it. A child named
// "ROLLBACK" marks a node that also ends a path by itself.
struct ErNode {
    std::string_view name;
    std::vector<ErNode> children;

    bool operator==(const ErNode&) const = default;
};

inline constexpr std::string_view kRollback = "ROLLBACK";

// ErNode { name: "Int", children: [ErNode { name: "S8", children: [] }, ...] }
void debug_fmt(tessar_log::DebugWriter& w, const ErNode& node);

// A fresh copy of the built-in tree: the roots Per, Tlv, Eper and Ber.
std::vector<ErNode> build_tree();

// True when `path` (rule word first) ends at a leaf of `tree`, or at an inner
// node that has a "ROLLBACK" child. An inner node without one logs a Warn
// line with the node before the answer false.
bool is_configured(const std::vector<ErNode>& tree, std::span<const std::string_view> path);

}  // namespace tessar::ercfg
