/*
 * Loads shrink tables into one map with lower-case keys and shapes names with it. shrink cuts a
 * name at hyphens or underscores, splits each segment of five or more characters at the case
 * boundaries found by match_a and match_b, and looks every piece up in the map. UTF-8 is walked
 * with ICU's U8_NEXT and U8_APPEND macros; counting and case mapping take a byte-wise path when
 * the text is ASCII, and otherwise go through ICU with the root locale. type_name, pascal_case and
 * camel_case build C++ identifiers from the shrunk text. load ends the process on a file it cannot
 * open, cannot read, or finds a non-UTF-8 line in.
 */
#include "xcompiler/cc_nr_shrink.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "charset.h"
#include "fatal.h"

namespace tessar_cli::cc_nr {

namespace {

using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::i128;

// True for empty text as well, so empty strings take the ASCII paths of char_count and
// case_mapped.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Code points of UTF-8 text; a malformed sequence reads as U+FFFD.
std::u32string code_points(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound on the result.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto n = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c = 0;
        // U8_NEXT moves i past at least one byte, so the loop always ends; it sets c negative for
        // a malformed sequence.
        U8_NEXT(s, i, n, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string utf8(std::u32string_view cps) {
    std::string out;
    // One byte per code point is only a lower bound; the string grows as needed.
    out.reserve(cps.size());
    for (const char32_t c : cps) {
        std::uint8_t buf[4];
        std::int32_t len = 0;
        UBool error = false;
        U8_APPEND(buf, len, 4, static_cast<UChar32>(c), error);
        // A code point that U8_APPEND reports as an error is left out of the result.
        if (!error) out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
    }
    return out;
}

std::size_t char_count(std::string_view text) {
    if (is_ascii(text)) return text.size();
    // Each malformed sequence counts as one character, read as U+FFFD.
    return code_points(text).size();
}

bool ascii_lower_or_digit(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }
bool ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }

// The two word-boundary patterns, matched at position p of `s`; each gives
// the end of its first capture group, or 0 when it does not match there.
//   A = (.[a-z0-9])([A-Z].)             "xY" inside a word: cut before Y
//   B = ([A-Z][A-Z]+)([A-Z][a-z].)      "ABCd": cut before the C
// "." is any character but a line feed.
std::size_t match_a(std::u32string_view s, std::size_t p) {
    // Pattern A needs four characters, at p through p+3. Example: in "connSetup" it first matches
    // at p=2 ("nnSe") and returns 4, so the cut falls before the S.
    if (p + 3 >= s.size()) return 0;
    if (s[p] == U'\n' || !ascii_lower_or_digit(s[p + 1]) || !ascii_upper(s[p + 2]) || s[p + 3] == U'\n') return 0;
    return p + 2;
}

std::size_t match_b(std::u32string_view s, std::size_t p) {
    // A backtracking engine gives the first group all capitals but the last
    // one of the run, so the run must be three capitals long at least and be
    // followed by a lower-case letter and one more character.
    std::size_t r = p;
    while (r < s.size() && ascii_upper(s[r])) ++r;
    // Example: "RRCSetup" at p=0 has a run of four capitals (r=4), then 'e' and 't', so the
    // function returns 3 and "RRC" is cut off before "Setup".
    if (r - p < 3 || r + 1 >= s.size() || !ascii_lower(s[r]) || s[r + 1] == U'\n') return 0;
    return r - 1;
}

// The end of the first group of the leftmost match at or after `from`, or
// the length of `s` when there is none.
template <class Match>
std::size_t first_cut(std::u32string_view s, std::size_t from, Match match) {
    for (std::size_t p = from; p < s.size(); ++p) {
        // Both matchers return at least p+2 on a match, so 0 can safely mean "no match".
        if (const std::size_t end = match(s, p)) return end;
    }
    return s.size();
}

// Every piece between "_", empty pieces dropped.
std::vector<std::string_view> underscore_pieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Using <= lets the last piece after the final "_" be read; start then passes the size and the
    // loop ends. "a__b" gives "a" and "b", and empty text gives no pieces.
    while (start <= text.size()) {
        std::size_t end = text.find('_', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The first character of UTF-8 text and the rest.
std::pair<std::string_view, std::string_view> first_char(std::string_view text) {
    // Empty text gives two empty views.
    if (text.empty()) return {};
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t i = 0;
    UChar32 c = 0;
    // Only the advanced index matters: it is the byte length of the first sequence, a malformed
    // one included.
    U8_NEXT(s, i, static_cast<std::int32_t>(text.size()), c);
    (void)c;
    return {text.substr(0, static_cast<std::size_t>(i)), text.substr(static_cast<std::size_t>(i))};
}

[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    unrecoverable_stop("couldn't read " + path + ": " + why);
}

}  // namespace

// Replaces left to right without overlap, so replaced("a::b::c", "::", "_") gives "a_b_c". An
// empty `from` copies the text unchanged.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (!from.empty() && text.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

namespace {

std::string case_mapped(std::string_view text, bool to_upper) {
    if (is_ascii(text)) {
        std::string out(text);
        const char from = to_upper ? 'a' : 'A';
        const char to = to_upper ? 'A' : 'a';
        for (char& c : out) {
            // Only the 26 ASCII letters change; from + 25 is 'z' or 'Z'.
            if (c >= from && c <= from + 25) c = static_cast<char>(c - from + to);
        }
        return out;
    }
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (to_upper) {
        // ICU's full case mapping can change the length of the text, for example when one
        // character upper-cases to two.
        u.toUpper(icu::Locale::getRoot());
    } else {
        u.toLower(icu::Locale::getRoot());
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::string lower_text(std::string_view text) { return case_mapped(text, false); }

std::string upper_text(std::string_view text) { return case_mapped(text, true); }

Wordformat Wordformat::load(const std::vector<std::string>& paths) {
    Wordformat f;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) unrecoverable_stop("couldn't open " + path);
        // A directory opens but cannot be read.
        std::error_code ec;
        // With an error_code, a failed status query gives false instead of throwing.
        if (std::filesystem::is_directory(path, ec)) unreadable(path, "is a directory");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) unreadable(path, "read error");
        std::size_t line_no = 1;
        // Every line is checked before add_lines runs, so a file with a bad line stops the process
        // before any of its entries are added. A final LF adds no extra line.
        for (std::size_t start = 0; start < text.size(); ++line_no) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (!charset::is_utf8(std::string_view(text).substr(start, end - start))) {
                unreadable(path, "line " + std::to_string(line_no) + " is not UTF-8");
            }
            start = end + 1;
        }
        // add_lines assigns by key, so an entry from a later path overrides the same key from an
        // earlier one.
        f.add_lines(text);
    }
    return f;
}

void Wordformat::add_lines(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Drops the CR of a CRLF line end.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;

        // Fields at runs of Unicode white space; only the first two count.
        std::vector<std::string_view> fields;
        const auto* s = reinterpret_cast<const std::uint8_t*>(line.data());
        const auto n = static_cast<std::int32_t>(line.size());
        std::int32_t field_start = -1;
        // Scanning stops once two fields are found, so any third field is ignored.
        for (std::int32_t i = 0; i < n && fields.size() < 2;) {
            const std::int32_t at = i;
            UChar32 c = 0;
            U8_NEXT(s, i, n, c);
            // A malformed byte (negative c) counts as part of a field, not as space.
            const bool space = c >= 0 && u_isUWhiteSpace(c);
            if (space && field_start >= 0) {
                fields.push_back(line.substr(static_cast<std::size_t>(field_start),
                                             static_cast<std::size_t>(at - field_start)));
                field_start = -1;
            } else if (!space && field_start < 0) {
                field_start = at;
            }
        }
        // A field that runs to the end of the line is closed here.
        if (field_start >= 0 && fields.size() < 2) fields.push_back(line.substr(static_cast<std::size_t>(field_start)));
        if (fields.size() < 2) continue;
        // Example: the line "Connection conn" sets shrink["connection"] = "conn", and a later line
        // with the same key replaces it.
        abbrs.shrink[lower_text(fields[0])] = std::string(fields[1]);
    }
}

std::string Wordformat::lookup(std::string_view text) const {
    // With an empty map, the lowering step is skipped.
    if (abbrs.shrink.empty()) return std::string(text);
    const auto it = abbrs.shrink.find(lower_text(text));
    return it == abbrs.shrink.end() ? std::string(text) : it->second;
}

std::string Wordformat::shrink(std::string_view name) const {
    // The whole name is looked up once before any cutting. Its result, not the name, is what gets
    // cut.
    std::string rest = lookup(name);
    std::string out;
    std::string_view left = rest;
    while (!left.empty()) {
        std::string_view segment;
        std::size_t cut = left.find('-');
        // Underscores are used as cut points only when no hyphen is left, so in "a_b-c" the
        // segment "a_b" keeps its underscore.
        if (cut == std::string_view::npos) cut = left.find('_');
        if (cut == std::string_view::npos) {
            segment = left;
            left = {};
        } else {
            segment = left.substr(0, cut);
            left = left.substr(cut + 1);
        }

        std::string segment_out;
        if (char_count(segment) < 5) {
            // A short segment is kept as written and is not looked up.
            segment_out = std::string(segment);
        } else {
            const std::u32string cps = code_points(segment);
            const std::size_t c = cps.size();
            for (std::size_t s = 0; s < c;) {
                // The search starts one character before the word, because pattern A's first
                // character lies before the boundary.
                const std::size_t j = s > 0 ? s - 1 : 0;
                const std::size_t a = first_cut(cps, j, match_a);
                const std::size_t b = first_cut(cps, j, match_b);
                // Both cuts lie between s+1 and c, so every word has at least one character and
                // the loop ends. Example: "RRCSetupRequest" gives the words "RRC" (from B),
                // "Setup" (from A, cut at 8) and "Request" (no match).
                const std::size_t e = std::min(a, b) < c ? std::min(a, b) : c;
                if (!segment_out.empty()) segment_out += '_';
                segment_out += lookup(utf8(std::u32string_view(cps).substr(s, e - s)));
                s = e;
            }
        }
        // An empty segment, as between two hyphens, still adds its separator, so "a--b" gives
        // "a__b".
        if (!out.empty()) out += '_';
        out += segment_out;
    }
    return out;
}

std::string Wordformat::type_name(std::string_view prefix, const CodecDesc& desc) const {
    const std::string s = shrink(replaced(desc.name, "::", "_"));
    const auto& info = desc.info;
    using I = CodecDescInfo;
    // An octet string with no upper bound is treated as a structure; a bounded one gets a width
    // name below.
    if (info.is<I::Vbitstr>() || info.is<I::Vcharstr>() || info.is<I::Vstru>() || info.is<I::Vlist>() ||
        info.is<I::Vchoice>() || (info.is<I::Voctstr>() && !desc.ub)) {
        return std::string(prefix) + pascal_case(s) + "Stru";
    }
    if (info.is<I::Venum>()) return std::string(prefix) + pascal_case(s) + "Enum";
    if (info.is<I::Voctstr>()) {
        const i128 u = *desc.ub;
        // The width comes from the octet count: ub 1 gives UINT8, 2 gives UINT16, 3 or 4 give
        // UINT32, and larger bounds give UINT64.
        const char* w = u < 2 ? "UINT8" : u == 2 ? "UINT16" : u <= 4 ? "UINT32" : "UINT64";
        return upper_text(std::string(prefix) + "_" + s + "_" + w);
    }
    if (info.is<I::Vint>()) {
        // An integer with no bound has no width word and ends in a bare "_".
        if (!desc.ub) return upper_text(std::string(prefix) + "_" + s + "_");
        const i128 u = *desc.ub;
        // The width comes from the value range: ub 255 gives UINT8 and ub 256 gives UINT16.
        const char* w = u < 256 ? "UINT8" : u < 65536 ? "UINT16" : u < (i128{1} << 32) ? "UINT32" : "UINT64";
        return upper_text(std::string(prefix) + "_" + s + "_" + w);
    }
    // NULL, BOOLEAN, REAL, open types, aliases: the ASN.1 name in upper case.
    // An inner type's "::" becomes "_" like a hyphen, so that the name stays
    // one identifier.
    return upper_text(replaced(replaced(desc.name, "::", "_"), "-", "_"));
}

std::string Wordformat::pascal_case(std::string_view text) {
    std::string out;
    for (const std::string_view piece : underscore_pieces(text)) {
        // The whole piece is lowered before its first character is raised, so "RRC" becomes "Rrc".
        const std::string low = lower_text(piece);
        const auto [first, tail] = first_char(low);
        out += upper_text(first);
        out += tail;
    }
    return out;
}

std::string Wordformat::camel_case(std::string_view text) {
    std::string out;
    for (const std::string_view piece : underscore_pieces(text)) {
        // Only the first character of each piece is lowered, and the rest is kept, so "Foo_Bar"
        // gives "fooBar" with neither piece changed beyond its first letter.
        const auto [first, tail] = first_char(piece);
        out += lower_text(first);
        out += tail;
    }
    return out;
}

void debug_fmt(tessar_log::DebugWriter& w, const Wordformat& f) {
    w.begin_record("Wordformat");
    w.field("abbrs");
    w.begin_record("WordAbbrivations");
    w.field("shrink");
    // The entries are copied and sorted because unordered_map order is unspecified; sorting gives
    // stable output.
    std::vector<std::pair<std::string, std::string>> entries(f.abbrs.shrink.begin(), f.abbrs.shrink.end());
    std::sort(entries.begin(), entries.end());
    w.raw("{");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) w.raw(", ");
        w.quoted(entries[i].first);
        w.raw(": ");
        w.quoted(entries[i].second);
    }
    w.raw("}");
    w.end_record();
    w.end_record();
}

}  // namespace tessar_cli::cc_nr
