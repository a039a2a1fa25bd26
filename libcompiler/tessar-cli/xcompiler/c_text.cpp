/*
 * Makes names and texts fit for generated C and C++: it cleans identifiers, avoids keywords,
 * checks #include text and turns bytes into hex escapes. escape_value_texts walks a JSON template
 * context and changes it in place. It calls escape_value_node on each value's tree and
 * escape_texts on the encoded data; both rely on byte_escapes, and value nodes also on
 * fills_array.
 */
#include "xcompiler/c_text.h"

#include <charconv>

namespace tessar_cli::cc {

namespace {

bool is_ident_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The texts of `list` as byte escapes, one per octet; the number of items.
std::size_t escape_texts(tessar::json::Value* list) {
    // A null or non-array list gives 0 and is left as it is. Items that are not strings are kept
    // unchanged and counted, so ["ab", 5] becomes ["\x61", "\x62", 5] and the count is 3.
    auto* items = list ? list->if_array() : nullptr;
    if (!items) return 0;
    tessar::json::Array octets;
    octets.reserve(items->size());
    for (auto& item : *items) {
        const auto* s = item.if_string();
        if (!s) {
            octets.push_back(std::move(item));
            continue;
        }
        for (std::string& e : byte_escapes(*s)) octets.emplace_back(std::move(e));
    }
    *items = std::move(octets);
    return items->size();
}

// A value node: its own texts, then its members' nodes.
void escape_value_node(tessar::json::Value& node) {
    auto* obj = node.if_object();
    if (!obj) return;
    // "fills_array" is set only when "strdata" is an array; a missing desc or limit_name is passed
    // as "", which counts as filled.
    if (auto* strdata = obj->find("strdata"); strdata && strdata->if_array()) {
        const std::size_t octets = escape_texts(strdata);
        const auto* desc = obj->find("desc");
        const auto* limit = desc ? desc->find("limit_name") : nullptr;
        const auto* size = limit ? limit->if_string() : nullptr;
        obj->set("fills_array", fills_array(octets, size ? *size : ""));
    }
    if (auto* members = obj->find("members"); members && members->if_array()) {
        for (auto& pair : *members->if_array()) {
            // Each member must be a two-item array of name and node; only the node is visited, and
            // members of any other shape are skipped.
            if (auto* p = pair.if_array(); p && p->size() == 2) escape_value_node((*p)[1]);
        }
    }
}

}  // namespace

std::string not_a_keyword(std::string name) {
    // The generated headers are compiled as C11 and as C++20, so the words of
    // both languages count (alternative operator spellings included).
    static constexpr std::string_view kKeywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
        "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
        "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
        "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    };
    // A linear search over the list; a match gets "_" appended, so "class" becomes "class_".
    for (std::string_view k : kKeywords)
        if (name == k) return name + "_";
    return name;
}

std::string identifier_tail(std::string_view text) {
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
        // The length of the UTF-8 character comes from its lead byte. A stray continuation byte
        // (0x80–0xBF) or a byte from 0xF8 upward counts as one byte and gets its own "_".
        if (c >= 0xC0 && c < 0xE0) len = 2;
        else if (c >= 0xE0 && c < 0xF0) len = 3;
        else if (c >= 0xF0 && c < 0xF8) len = 4;
        std::size_t n = 1;
        while (n < len && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        i += n;
    }
    return out;
}

std::string c_identifier(std::string_view text) {
    std::string out = identifier_tail(text);
    // Only a leading digit or an empty result gets the "_" prefix.
    if (out.empty() || (out[0] >= '0' && out[0] <= '9')) out.insert(out.begin(), '_');
    return out;
}

std::string guard_macro(std::string_view file_name) {
    std::string out = c_identifier(file_name);
    for (char& c : out) {
        // Changes ASCII letters only, which is enough because c_identifier leaves nothing else.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool is_c_identifier(std::string_view text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text) {
        if (!is_ident_char(static_cast<unsigned char>(c))) return false;
    }
    // A name is a keyword exactly when not_a_keyword changes it.
    return not_a_keyword(std::string(text)) == text;
}

bool is_include_text(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // 0x7F is DEL; bytes from 0x80 upward are allowed, so UTF-8 names pass.
        if (c == '"' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool is_byte_escape(std::string_view piece) {
    return piece.size() == 4 && piece[0] == '\\' && piece[1] == 'x' && is_hex(piece[2]) && is_hex(piece[3]);
}

std::vector<std::string> byte_escapes(std::string_view piece) {
    // A piece that is already a single escape is kept whole, so running this on its own output
    // changes nothing. An empty piece gives an empty vector.
    if (is_byte_escape(piece)) return {std::string(piece)};
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<std::string> out;
    out.reserve(piece.size());
    for (char ch : piece) {
        const auto c = static_cast<unsigned char>(ch);
        // Writes the high nibble and then the low nibble in lowercase hex: "A\n" gives "\x41" and
        // "\x0a".
        out.push_back({'\\', 'x', kHex[c >> 4], kHex[c & 0xF]});
    }
    return out;
}

bool fills_array(std::size_t octets, std::string_view limit_name) {
    // An empty limit name means there is no bounded array to overflow, so the value counts as
    // filled.
    if (limit_name.empty()) return true;
    std::size_t size = 0;
    const char* end = limit_name.data() + limit_name.size();
    const auto [at, ec] = std::from_chars(limit_name.data(), end, size);
    // A parse error, an overflowing number or trailing characters all count as filled. With "16",
    // 16 octets fill the array and 15 do not.
    return ec != std::errc() || at != end || octets >= size;
}

void escape_value_texts(tessar::json::Value& context) {
    // Does nothing unless the context is an object with a "values" array; entries that are not
    // objects are skipped.
    auto* root = context.if_object();
    auto* list = root ? root->find("values") : nullptr;
    auto* values = list ? list->if_array() : nullptr;
    if (!values) return;
    for (auto& v : *values) {
        auto* obj = v.if_object();
        if (!obj) continue;
        if (auto* def = obj->find("valuedef")) escape_value_node(*def);
        // Only the "data" of an encoded form is escaped; unlike value nodes, it gets no
        // "fills_array".
        if (auto* enc = obj->find("encode_into"); enc && enc->if_object()) escape_texts(enc->if_object()->find("data"));
    }
}

}  // namespace tessar_cli::cc
