#pragma once
// Display text and JSON kind of one expression item.

#include <string>

#include "tessar/expression.h"

namespace tessar::node {

// The number in decimal, or the item's text.
std::string expr_item_text(const ExprItem& item);

}  // namespace tessar::node
