#include "tessar/comment.h"

namespace tessar {
namespace {

bool is_trimmed(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '*' || c == '/'; }

// Number of UTF-8 characters, stopping once `limit` is reached.
std::size_t count_chars(std::string_view s, std::size_t limit) {
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++n >= limit) break;
    }
    return n;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Comment& c) {
    return os << "Comment { text: " << quoted(c.text) << ", line_start: " << c.line_start
              << ", text_start: " << c.text_start << ", whole_line: " << (c.whole_line ? "true" : "false")
              << " }";
}

std::ostream& operator<<(std::ostream& os, const CodecComments& c) {
    os << "CodecComments { position: ";
    if (c.position)
        os << "Some(" << *c.position << ")";
    else
        os << "None";
    os << ", text: ";
    if (c.text)
        os << "Some(" << quoted(*c.text) << ")";
    else
        os << "None";
    return os << " }";
}

namespace comment {

Result<Comment> parse_line(std::string_view line) {
    if (count_chars(line, 3) < 3) return Error::ParseCommentNotFound();
    std::size_t start;
    bool whole = false;
    if (line.substr(0, 2) == "--") {
        start = 2;
        whole = true;
    } else {
        std::size_t at = line.find("--");
        if (at == std::string_view::npos) return Error::ParseCommentNotFound();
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
