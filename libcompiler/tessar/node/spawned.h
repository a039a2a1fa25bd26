#pragma once
// What spawning hands to the codec model: one record per type assignment
// and one per value assignment.

#include <cstdint>
#include <memory>
#include <string>

#include "tessar/node/node.h"

namespace tessar::node {

// Transfer syntax byte of an assignment whose module names none.
inline constexpr std::uint8_t kTransferSyntaxNotGiven = 5;

struct SpawnedType {
    TypeNode node;
    std::string name;
    std::uint8_t transfer_syntax = kTransferSyntaxNotGiven;
};

// The parsed value itself is added by the value readers of the syntax model.
struct SpawnedValue {
    std::string name;
    std::unique_ptr<TypeNode> node;
};

}  // namespace tessar::node
