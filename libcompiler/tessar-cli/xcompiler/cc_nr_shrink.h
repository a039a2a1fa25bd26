// The shrink table of the `ccnr` back end and the word shaping built on it.
//
// A shrink table maps lower-case keys to abbreviations. It is read from two
// text files (--single-shrink, then --multi-shrink) into one map: each line
// holds a key and its abbreviation separated by white space; lines with
// fewer than two fields are skipped, a later line wins.
//
// Shrinking cuts a name into segments at hyphens (then, after the last
// hyphen, at underscores), cuts segments of five or more characters into
// words at case boundaries, replaces every known word and joins the pieces
// with "_". A whole name that the table knows is replaced before it is cut.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar/meta/desc.h"

namespace tessar_cli::cc_nr {

struct WordAbbrivations {
    // Lower-case key to abbreviation as written in the file.
    std::unordered_map<std::string, std::string> shrink;
};

struct Wordformat {
    WordAbbrivations abbrs;

    // Reads the tables at `paths` in order into one map. A file that cannot
    // be opened stops the process with "couldn't open <path>"; one that
    // cannot be read or holds a line that is not UTF-8 stops it as well.
    static Wordformat load(const std::vector<std::string>& paths);

    // Adds the lines of one table text (UTF-8) to the map.
    void add_lines(std::string_view text);

    // The abbreviation of `text` (looked up in lower case), else `text`.
    std::string lookup(std::string_view text) const;

    std::string shrink(std::string_view name) const;

    // The C++ type name of a descriptor, by its kind: Pascal case with the
    // suffix "Stru" or "Enum", an upper-case name with a width suffix for
    // integers and bounded octet strings, or the upper-case ASN.1 name for
    // the kinds without payload.
    std::string type_name(std::string_view prefix, const tessar::meta::CodecDesc& desc) const;

    // Cut at "_", empty pieces dropped, each piece lower case with its first
    // character upper case, joined: RRC_Conn_Setup -> RrcConnSetup.
    static std::string pascal_case(std::string_view text);
    // Cut at "_", empty pieces dropped, the first character of each piece
    // lower case, joined: ProtocolIes -> protocolIes.
    static std::string camel_case(std::string_view text);
};

// `text` with every `from` replaced by `to`.
std::string replaced(std::string_view text, std::string_view from, std::string_view to);

// Full Unicode case mappings of UTF-8 text (ASCII text takes a fast path).
std::string lower_text(std::string_view text);
std::string upper_text(std::string_view text);

// Debug text: Wordformat { abbrs: WordAbbrivations { shrink: {"k": "v", ...} } },
// keys in byte order.
void debug_fmt(tessar_log::DebugWriter& w, const Wordformat& f);

}  // namespace tessar_cli::cc_nr
