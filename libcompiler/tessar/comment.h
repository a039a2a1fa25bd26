// Collection of the "--" comments of a source text, line by line.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar/error.h"

namespace tessar {

struct Comment {
    std::string text;          // after the opening "--", trimmed
    std::size_t line_start;    // byte offset of the line in the source
    std::size_t text_start;    // byte offset just after the opening "--"
    bool whole_line;           // the line begins with "--"

    bool operator==(const Comment&) const = default;
};

void debug_fmt(tessar_log::DebugWriter& w, const Comment& c);
std::ostream& operator<<(std::ostream& os, const Comment& c);

// A comment as the compile model attaches it to a member or a named value.
struct CodecComments {
    std::optional<std::size_t> position;
    std::optional<std::string> text;

    bool operator==(const CodecComments&) const = default;
};

// Debug text: CodecComments { position: Some(3), text: Some("x") }
void debug_fmt(tessar_log::DebugWriter& w, const CodecComments& c);

namespace comment {

// All comments of `source`, in source order, with offsets into `source`.
// Every line is examined, the last one also when no line feed ends it.
std::vector<Comment> collect(std::string_view source);

// The comment of one line, with `line_start` 0 and `text_start` relative to
// the line; `ParseCommentNotFound` (never logged) when the line holds none.
Result<Comment> parse_line(std::string_view line);

}  // namespace comment
}  // namespace tessar
