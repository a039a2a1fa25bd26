/*
 * Finds the "--" comments of a source text: `collect` cuts the text at each line feed, hands every
 * line to `parse_line`, and shifts the line-relative offsets it returns by the line's position in
 * the source. `parse_line` takes everything after the first "--" and trims blanks, tabs, CR, LF,
 * "*" and "/" from both ends. The `debug_fmt` overloads write each struct as a named record, which
 * `operator<<` reuses for streaming.
 */
#include "tessar/comment.h"

#include "tessar-log/debug.h"

namespace tessar {
namespace {

bool is_trimmed(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '*' || c == '/'; }

// Number of UTF-8 characters, stopping once `limit` is reached.
std::size_t count_chars(std::string_view s, std::size_t limit) {
    // Counts every byte that is not a UTF-8 continuation byte (top bits 10), so a multi-byte
    // character counts once.
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++n >= limit) break;
    }
    return n;
}

}  // namespace

void debug_fmt(tessar_log::DebugWriter& w, const Comment& c) {
    w.begin_record("Comment");
    w.field("text", c.text);
    w.field("line_start", c.line_start);
    w.field("text_start", c.text_start);
    w.field("whole_line", c.whole_line);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const CodecComments& c) {
    w.begin_record("CodecComments");
    w.field("position", c.position);
    w.field("text", c.text);
    w.end_record();
}

std::ostream& operator<<(std::ostream& os, const Comment& c) { return os << tessar_log::debug_text(c); }

namespace comment {

Result<Comment> parse_line(std::string_view line) {
    // Lines under three characters are rejected before any search, which turns away "--" alone,
    // while "a--" passes with empty text.
    if (count_chars(line, 3) < 3) return Err{Error::ParseCommentNotFound()};
    std::size_t start;
    bool whole = false;
    if (line.substr(0, 2) == "--") {
        start = 2;
        whole = true;
    } else {
        // The first "--" anywhere opens the comment; quotes are not special and later "--" stay in
        // the text.
        std::size_t at = line.find("--");
        if (at == std::string_view::npos) return Err{Error::ParseCommentNotFound()};
        start = at + 2;
    }
    std::string_view rest = line.substr(start);
    std::size_t b = 0, e = rest.size();
    while (b < e && is_trimmed(rest[b])) ++b;
    while (e > b && is_trimmed(rest[e - 1])) --e;
    return Comment{std::string(rest.substr(b, e - b)), 0, start, whole};
}

std::vector<Comment> collect(std::string_view source) {
    std::vector<Comment> out;
    std::size_t offset = 0;
    // The last piece is examined even without a line feed because `end` falls back to the source
    // size; `end + 1` then passes the size and stops the loop.
    while (offset < source.size()) {
        std::size_t lf = source.find('\n', offset);
        std::size_t end = lf == std::string_view::npos ? source.size() : lf;
        auto parsed = parse_line(source.substr(offset, end - offset));
        if (parsed) {
            Comment c = std::move(*parsed);
            c.line_start = offset;
            c.text_start += offset;
            out.push_back(std::move(c));
        }
        offset = end + 1;
    }
    return out;
}

}  // namespace comment
}  // namespace tessar
