#include "xcompiler/c_text.h"

namespace tessar_cli::cc {

namespace {

bool is_ident_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void escape_texts(tessar::json::Value* list) {
    if (!list) return;
    auto* items = list->if_array();
    if (!items) return;
    for (auto& item : *items) {
        if (const auto* s = item.if_string(); s && !is_byte_escape(*s)) item = literal_piece(*s);
    }
}

// A value node: its own texts, then its members' nodes.
void escape_value_node(tessar::json::Value& node) {
    auto* obj = node.if_object();
    if (!obj) return;
    escape_texts(obj->find("strdata"));
    if (auto* members = obj->find("members"); members && members->if_array()) {
        for (auto& pair : *members->if_array()) {
            if (auto* p = pair.if_array(); p && p->size() == 2) escape_value_node((*p)[1]);
        }
    }
}

}  // namespace

std::string c_identifier(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_ident_char(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '_';
        // One "_" for a whole UTF-8 character.
        std::size_t len = 1;
        if (c >= 0xC0 && c < 0xE0) len = 2;
        else if (c >= 0xE0 && c < 0xF0) len = 3;
        else if (c >= 0xF0 && c < 0xF8) len = 4;
        std::size_t n = 1;
        while (n < len && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        i += n;
    }
    return out;
}

bool is_byte_escape(std::string_view piece) {
    return piece.size() == 4 && piece[0] == '\\' && piece[1] == 'x' && is_hex(piece[2]) && is_hex(piece[3]);
}

std::string literal_piece(std::string_view piece) {
    if (is_byte_escape(piece)) return std::string(piece);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(piece.size() * 4);
    for (char ch : piece) {
        const auto c = static_cast<unsigned char>(ch);
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

void escape_value_texts(tessar::json::Value& context) {
    auto* root = context.if_object();
    auto* list = root ? root->find("values") : nullptr;
    auto* values = list ? list->if_array() : nullptr;
    if (!values) return;
    for (auto& v : *values) {
        auto* obj = v.if_object();
        if (!obj) continue;
        if (auto* def = obj->find("valuedef")) escape_value_node(*def);
        if (auto* enc = obj->find("encode_into"); enc && enc->if_object()) escape_texts(enc->if_object()->find("data"));
    }
}

}  // namespace tessar_cli::cc
