#include "tessar/tessar-parser-peg/pctx.h"

#include <cstring>

namespace tessar::peg {

namespace {

// Bytes that can start white space or a comment.
struct SkipStartTable {
    bool t[256] = {};
    constexpr SkipStartTable() {
        for (int b = 0x09; b <= 0x0D; ++b) t[b] = true;
        t[0x20] = true;
        t[0xC2] = true;  // U+0085, U+00A0
        t[0xE1] = true;  // U+1680
        t[0xE2] = true;  // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        t[0xE3] = true;  // U+3000
        t[static_cast<unsigned char>('-')] = true;
        t[static_cast<unsigned char>('/')] = true;
    }
};
constexpr SkipStartTable kSkipStart;

inline unsigned char byte_at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Length of the white-space character at i, 0 if there is none.
inline std::size_t whitespace_len(std::string_view s, std::size_t i) {
    unsigned char b = byte_at(s, i);
    if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) {
        return 1;
    }
    std::size_t left = s.size() - i;
    if (b == 0xC2) {
        if (left >= 2) {
            unsigned char c = byte_at(s, i + 1);
            if (c == 0x85 || c == 0xA0) return 2;
        }
        return 0;
    }
    if (left < 3) {
        return 0;
    }
    unsigned char c = byte_at(s, i + 1);
    unsigned char d = byte_at(s, i + 2);
    switch (b) {
        case 0xE1: return (c == 0x9A && d == 0x80) ? 3 : 0;
        case 0xE2:
            if (c == 0x80 && ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF)) {
                return 3;
            }
            return (c == 0x81 && d == 0x9F) ? 3 : 0;
        case 0xE3: return (c == 0x80 && d == 0x80) ? 3 : 0;
        default: return 0;
    }
}

// First occurrence of the two bytes a b in s[from, to), or npos.
inline std::size_t find_pair(std::string_view s, std::size_t from, std::size_t to, char a, char b) {
    if (to > s.size()) to = s.size();
    while (from + 1 < to) {
        const void* hit = std::memchr(s.data() + from, a, to - 1 - from);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        if (s[q + 1] == b) {
            return q;
        }
        from = q + 1;
    }
    return std::string_view::npos;
}

}  // namespace

void ParseContext::skip_whitespace() {
    if (!is_boundary(position)) {
        return;
    }
    while (position < input.size()) {
        std::size_t len = whitespace_len(input, position);
        if (len == 0) {
            return;
        }
        position += len;
    }
}

CommentSkip ParseContext::skip_comment() {
    std::size_t p = position;
    if (p > input.size() || input.size() - p < 2) {
        return CommentSkip::NoComment;
    }
    if (input[p] == '-' && input[p + 1] == '-') {
        std::size_t len = input.size();
        const void* lf = std::memchr(input.data() + p + 2, '\n', len - (p + 2));
        std::size_t limit =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - input.data()) : len;
        std::size_t q = find_pair(input, p + 2, limit, '-', '-');
        if (q != std::string_view::npos) {
            position = q + 2;  // closed by "--": the rest of the line is text again
        } else {
            position = lf ? limit + 1 : len;  // the line break belongs to the comment
        }
        return CommentSkip::Skipped;
    }
    if (input[p] == '/' && input[p + 1] == '*') {
        std::size_t q = find_pair(input, p + 2, input.size(), '*', '/');
        if (q == std::string_view::npos) {
            return CommentSkip::Broken;
        }
        position = q + 2;
        return CommentSkip::Skipped;
    }
    return CommentSkip::NoComment;
}

bool ParseContext::skip_all() {
    for (;;) {
        if (position < input.size() && !kSkipStart.t[byte_at(input, position)]) {
            return true;
        }
        if (position >= input.size()) {
            return true;
        }
        skip_whitespace();
        switch (skip_comment()) {
            case CommentSkip::Skipped: continue;
            case CommentSkip::NoComment: return true;
            case CommentSkip::Broken: return false;
        }
    }
}

bool ParseContext::scan_quoted(char quote) {
    std::size_t p = position;
    if (!is_boundary(p) || p >= input.size() || input[p] != quote) {
        return false;
    }
    // The quote is ASCII, so no byte inside a multi-byte character equals it.
    const void* hit = std::memchr(input.data() + p + 1, quote, input.size() - (p + 1));
    if (hit == nullptr) {
        return false;
    }
    position = static_cast<std::size_t>(static_cast<const char*>(hit) - input.data()) + 1;
    return true;
}

}  // namespace tessar::peg
