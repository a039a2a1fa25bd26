#include "tessar-log/debug.h"

namespace tessar_log {

namespace {

const char kHex[] = "0123456789abcdef";

void append_code(std::string& out, std::uint32_t code) {
    out.append("\\u{");
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kHex[code & 0xF];
        code >>= 4;
    } while (code != 0);
    while (n > 0) {
        out.push_back(buf[--n]);
    }
    out.push_back('}');
}

// Decodes one UTF-8 character at s[i]; returns its length, 0 when malformed.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& code) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2;
        code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, and the caller then shows
    // only its first byte.
    if (i + len > s.size()) {
        return 0;
    }
    // Example: C3 A9 has a two-byte lead, so code starts at 0x03 and becomes (0x03 << 6) | 0x29 =
    // 0xE9.
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (c & 0x3F);
    }
    return len;
}

// Characters without a visible form of their own.
bool printable(std::uint32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return false;  // C0 and C1 controls, DEL
    }
    if (c == 0xAD || c == 0x2028 || c == 0x2029 || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF) {
        return false;  // invisible format characters and line/paragraph separators
    }
    // Surrogates and values above 0x10FFFF can come out of decode and are shown as codes.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        return false;
    }
    return true;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t c = 0;
        std::size_t len = decode(text, i, c);
        if (len == 0) {
            // Not UTF-8: show the byte's value.
            append_code(out, static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        // Quote, backslash and these controls get their short escapes before the printable test;
        // NUL becomes \0.
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            case '\0': out.append("\\0"); break;
            default:
                if (printable(c)) {
                    // Printable characters are copied as their original bytes.
                    out.append(text.substr(i, len));
                } else {
                    append_code(out, c);
                }
        }
        i += len;
    }
}

void DebugWriter::quoted(std::string_view text) {
    out_.push_back('"');
    append_escaped(out_, text);
    out_.push_back('"');
}


// The indent is four spaces per open frame. close pops its frame before calling this, so the
// closer lands at the parent's indent.
void DebugWriter::newline() {
    out_.push_back('\n');
    out_.append(frames_.size() * 4, ' ');
}

void DebugWriter::open(Kind kind) { frames_.push_back(Frame{kind, false}); }

// Writes what stands before the next field, element or item.
void DebugWriter::next() {
    Frame& f = frames_.back();
    bool first = !f.any;
    f.any = true;
    if (first) {
        switch (f.kind) {
            // A record opens with its brace on the name's line. A list writes nothing here because
            // begin_list already wrote [.
            case Kind::Record: out_.append(pretty_ ? " {" : " { "); break;
            case Kind::Tuple: out_.push_back('('); break;
            case Kind::List: break;
        }
    } else {
        out_.append(pretty_ ? "," : ", ");
    }
    if (pretty_) {
        newline();
    }
}

// A frame with no children writes nothing, so Empty prints as its bare name. The multi-line form
// puts a comma after the last child before the closer line.
void DebugWriter::close(std::string_view one_line_end, std::string_view closer) {
    bool any = frames_.back().any;
    frames_.pop_back();
    if (!any) {
        return;
    }
    if (pretty_) {
        out_.push_back(',');
        newline();
        out_.append(closer);
    } else {
        out_.append(one_line_end);
    }
}

void DebugWriter::begin_record(std::string_view name) {
    out_.append(name);
    open(Kind::Record);
}
void DebugWriter::field(std::string_view name) {
    next();
    out_.append(name);
    out_.append(": ");
}
void DebugWriter::end_record() { close(" }", "}"); }

void DebugWriter::begin_tuple(std::string_view name) {
    out_.append(name);
    open(Kind::Tuple);
}
void DebugWriter::element() { next(); }
void DebugWriter::end_tuple() { close(")", ")"); }

void DebugWriter::begin_list() {
    out_.push_back('[');
    open(Kind::List);
}
void DebugWriter::item() { next(); }
// begin_list wrote [ up front, so an empty list needs ] here and prints [] in both forms.
void DebugWriter::end_list() {
    bool any = frames_.back().any;
    close("]", "]");
    if (!any) {
        out_.push_back(']');
    }
}

}  // namespace tessar_log
