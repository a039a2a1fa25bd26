// The input cursor of the engine: a small value copied for every attempt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessar::peg {

enum class CommentSkip : std::uint8_t {
    Skipped,    // one comment was skipped
    NoComment,  // none at the position; the position did not move
    Broken,     // a "/*" without "*/"; the position did not move
};

struct ParseContext {
    std::string_view input;     // the whole text (borrowed, UTF-8)
    std::size_t position = 0;   // byte offset into `input`
    bool skip = true;           // implicit skipping of white space and comments

    // True when `pos` is the end of the text or starts a UTF-8 character.
    bool is_boundary(std::size_t pos) const {
        return pos == input.size() ||
               (pos < input.size() && (static_cast<unsigned char>(input[pos]) & 0xC0) != 0x80);
    }

    // Advances over characters with the Unicode White_Space property.
    void skip_whitespace();
    // Skips one "--" or "/*" comment at the position.
    CommentSkip skip_comment();
    // Skips white space and comments until neither is left. Returns false at an
    // unterminated "/*" comment, with the position at its start.
    bool skip_all();
    // At `quote`, moves past the next occurrence of `quote` (no escapes, line
    // breaks allowed). Returns false, position unchanged, when either is missing.
    bool scan_quoted(char quote);
};

}  // namespace tessar::peg
