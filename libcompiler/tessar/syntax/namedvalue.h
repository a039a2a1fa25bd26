#pragma once
// Named numbers, named bits and enumeration items, and their numbering.

#include <optional>
#include <string>
#include <vector>

#include "tessar/node/node.h"
#include "tessar/syntax/support.h"

namespace tessar::syntax {

struct NamedElem {
    std::optional<i128> value;
    std::string name;
    std::size_t position = 0;

    bool operator==(const NamedElem&) const = default;
};

struct NamedElemList {
    std::vector<NamedElem> root;
    std::vector<NamedElem> ext;
    bool has_ext = false;

    bool operator==(const NamedElemList&) const = default;
};

namespace namedvalue {

// `token` is a NamedElements token.
Res<NamedElemList> parse_list(const Token& token);

// Gives every enumeration item a value and sorts both lists by value. An
// extension item without a number takes the smallest value that is unused
// and above every earlier extension item.
Done number(NamedElemList& list);

// The node form of an item: its number, source position and name.
node::TypeNodeValue to_node(const NamedElem& e);

}  // namespace namedvalue

// Appends "\xNN" per byte.
void escape_bytes_hex(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& out);

}  // namespace tessar::syntax
