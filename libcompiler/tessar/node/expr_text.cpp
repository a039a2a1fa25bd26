/*
 * Gives an expression item's display text through tessar::to_string.
 */
#include "tessar/node/expr_text.h"

namespace tessar::node {

std::string expr_item_text(const ExprItem& item) { return tessar::to_string(item); }

}  // namespace tessar::node
