/*
 * Splits identifiers into words and rejoins them in Pascal case, and reads abbreviation tables
 * from "key,value" lines. pascal_case runs split_words, which asks boundary at each character
 * whether a word ends there, then passes each word through capitalised. load_abbreviations checks
 * the path, reads the file and checks its encoding before handing the text to parse_abbreviations.
 */
#include "xcompiler/camel_style.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "charset.h"
#include "tessar-log/log.h"

namespace tessar_cli::camel_style {

namespace {

// These tests cover ASCII only, so any other byte, including each byte of a UTF-8 sequence, is
// never a letter or digit here: it never ends a word and the case mappings leave it unchanged.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a word ends between text[i - 1] and text[i].
bool boundary(std::string_view t, std::size_t i, DigitBoundaries digits) {
    // split_words calls this only with i > 0, so t[i - 1] is always in range.
    const char a = t[i - 1];
    const char b = t[i];
    if (is_lower(a) && is_upper(b)) return true;
    // "ABc" splits as "A", "Bc".
    if (is_upper(a) && is_upper(b) && i + 1 < t.size() && is_lower(t[i + 1])) return true;
    // With Keep, "e1AP" stays one word; with Split it gives "e", "1", "AP", which capitalised
    // turns into "E1Ap".
    if (digits == DigitBoundaries::Keep) return false;
    if (is_upper(a) && is_digit(b)) return true;
    if (is_digit(a) && (is_upper(b) || is_lower(b))) return true;
    if (is_lower(a) && is_digit(b)) return true;
    return false;
}

}  // namespace

std::vector<std::string> split_words(std::string_view text, DigitBoundaries digits) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        // A moved-from string has an unspecified value, so it is cleared before the next word is
        // built in it.
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Each separator ends the current word and is dropped; flush skips an empty word, so
        // "a__b" gives "a", "b".
        if (c == '_' || c == '-' || c == ' ') {
            flush();
            continue;
        }
        if (i > 0 && boundary(text, i, digits)) flush();
        word += c;
    }
    flush();
    return words;
}

std::string capitalised(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    // For example, "HTTPServer" splits into "HTTP" and "Server", which become "Http" and "Server".
    for (std::size_t i = 0; i < word.size(); ++i) out += i == 0 ? to_upper(word[i]) : to_lower(word[i]);
    return out;
}

std::string pascal_case(std::string_view text) {
    std::string out;
    for (const std::string& w : split_words(text, DigitBoundaries::Split)) out += capitalised(w);
    return out;
}

Abbreviations parse_abbreviations(std::string_view text) {
    Abbreviations table;
    std::size_t start = 0;
    // The test uses <= so that the text after the last newline is read as a line, even when it is
    // empty.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const std::size_t comma = line.find(',');
        if (comma != std::string_view::npos) {
            const std::string_view rest = line.substr(comma + 1);
            // When the rest has no second comma, find returns npos and substr keeps the whole
            // rest, so "k,v" maps k to v.
            table[std::string(line.substr(0, comma))] = std::string(rest.substr(0, rest.find(',')));
        }
        // On the last line end equals text.size(), so start passes the size and the loop stops.
        start = end + 1;
    }
    return table;
}

Abbreviations load_abbreviations(const std::optional<std::string>& path) {
    if (!path) return {};
    std::error_code ec;
    // The error_code overload turns a missing path or a failed stat into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(*path, ec)) return {};
    std::ifstream in(*path, std::ios::binary);
    if (!in) return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    // Only a hard read error on the file stream discards the table.
    if (in.bad()) return {};
    const std::string text = buf.str();
    // The whole table is dropped when charset::is_utf8 rejects the text.
    if (!charset::is_utf8(text)) return {};
    Abbreviations table = parse_abbreviations(text);
    TESSAR_LOG(Info, std::to_string(table.size()) + " abbriviations loaded from " + *path);
    return table;
}

}  // namespace tessar_cli::camel_style
