// The control words ROOT, PERALIGN and LIMIT, read from a file's comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/int128.h"
#include "tessar/comment.h"
#include "tessar/error.h"

namespace tessar {

enum class PerAlign : std::uint8_t { Align = 0, NoAlign = 1, ExtAlign = 2 };

struct LimitControl {
    std::string type_name;
    std::string var_name;
    tessar_log::i128 value;

    bool operator==(const LimitControl&) const = default;
};

struct ControllerResult {
    std::vector<LimitControl> limits;  // in source order
    std::optional<std::string> root;
    std::optional<PerAlign> per_align;
};

void debug_fmt(tessar_log::DebugWriter& w, PerAlign a);
void debug_fmt(tessar_log::DebugWriter& w, const LimitControl& l);
void debug_fmt(tessar_log::DebugWriter& w, const ControllerResult& r);

namespace controller {

// Reads the control words from the comment texts. A comment that is no
// well-formed control word is skipped silently. A second ROOT word fails with
// `RepeatRootController`.
Result<ControllerResult> parse(const std::vector<Comment>& comments);

}  // namespace controller
}  // namespace tessar
