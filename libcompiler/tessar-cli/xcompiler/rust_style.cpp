/*
 * Builds the names of the Rust extension from ASN.1 names. In a name, "-" and "::" become "_", the
 * pieces between "_" are swapped through the short table, the optional prefix and a kind suffix
 * are added, and the result is converted to Pascal or snake case. Every name goes through unique,
 * which keys it by what it names, so asking again returns the first answer and a clash gets "_2",
 * "_3" and so on. file_names_ is the one scope shared by types, enum types, named values and
 * member macros, while member_names_ holds a scope per type. Presence flags and array limits are
 * delegated to the inner CcStyle.
 */
#include "xcompiler/rust_style.h"

#include "xcompiler/c_text.h"

namespace tessar_cli::cc {

using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecNamedValue;
using tessar::meta::i128;

namespace rust_case {

// For example, "protocolIEs" gives "protocol_i_es". Only ASCII capitals are lower-cased, and every
// other byte passes through.
std::string snake(std::string_view text) {
    std::string out;
    for (const std::string& w : camel_style::split_words(text, camel_style::DigitBoundaries::Keep)) {
        if (!out.empty()) out += '_';
        for (char c : w) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::string pascal(std::string_view text) {
    std::string out;
    for (const std::string& w : camel_style::split_words(text, camel_style::DigitBoundaries::Keep)) {
        // No separator is written, so the words run together: "Cause-Radio" split into words gives
        // "CauseRadio".
        out += camel_style::capitalised(w);
    }
    return out;
}

}  // namespace rust_case

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Every occurrence of `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // The next search starts after the inserted text (at + to.size()), so a `to` that contains
    // `from` is never matched again. For example, replaced("a-b-c", "-", "_") gives "a_b_c".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string first_upper(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += '_';
        out += words[i];
    }
    return out;
}

// A positive width is a count of unsigned bytes and a negative one a count of signed bytes; 0
// means a structure, and any other value gives "?".
const char* width_word(int width) {
    switch (width) {
    case 1: return "uint8";
    case 2: return "uint16";
    case 4: return "uint32";
    case 8: return "uint64";
    case -1: return "int8";
    case -2: return "int16";
    case -4: return "int32";
    case -8: return "int64";
    case 0: return "stru";
    default: return "?";
    }
}

// The words a type name ends with, by kind and C width.
std::vector<const char*> kind_suffix(const CodecDescInfo& info) {
    using I = CodecDescInfo;
    // Integers use their code as the width, so INTEGER (0..255) with code 1 gives {"uint8"}. An
    // enumeration gets two words ("enum", "uint8"), a real gets "int64", and every other kind gets
    // "stru".
    if (auto* i = info.get<I::Vint>()) return {width_word(i->code)};
    if (auto* b = info.get<I::Vbitstr>()) return {width_word(b->width)};
    if (auto* o = info.get<I::Voctstr>()) return {width_word(o->width)};
    if (info.is<I::Vnull>() || info.is<I::Vbool>()) return {"uint8"};
    if (info.is<I::Venum>()) return {"enum", "uint8"};
    if (info.is<I::Vreal>()) return {"int64"};
    return {"stru"};
}

}  // namespace

// The limit names go to the inner CcStyle, which answers limit_name and used_macros for this
// style.
RustStyle::RustStyle(LimitNames names, camel_style::Abbreviations long_table, camel_style::Abbreviations short_table,
                     std::optional<std::string> prefix)
    : c_style_(std::move(names)),
      long_table_(std::move(long_table)),
      short_table_(std::move(short_table)),
      prefix_(std::move(prefix)) {
    // A Rust keyword: no enumeration variant can be called so.
    file_names_.taken.insert("Self");
}

template <class Free>
std::string RustStyle::unique(Scope& scope, const std::string& key, const std::string& wanted, Free free) {
    // A key that was already named returns its first name, even when `wanted` would come out
    // different now.
    if (auto it = scope.given.find(key); it != scope.given.end()) return it->second;
    std::string name = wanted;
    // For example, if "Cause" is taken, "Cause_2" is tried next, then "Cause_3". `free` lets the
    // caller refuse a name for reasons outside the scope.
    for (int n = 2; scope.taken.count(name) || !free(name); ++n) name = wanted + "_" + std::to_string(n);
    scope.taken.insert(name);
    scope.given.emplace(key, name);
    return name;
}

// Accepts any name the scope has not taken yet.
std::string RustStyle::unique(Scope& scope, const std::string& key, const std::string& wanted) {
    return unique(scope, key, wanted, [](const std::string&) { return true; });
}

std::vector<std::string> RustStyle::abbreviate_words(std::string_view text) const {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        // Empty pieces are kept, so "a__b" gives "a", "", "b". Each piece is looked up as written
        // first and then in lower case, and a piece found in neither lookup stays as it is.
        const std::size_t end = text.find('_', start);
        std::string piece(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (auto it = short_table_.find(piece); it != short_table_.end()) {
            piece = it->second;
        } else if (auto low = short_table_.find(lower(piece)); low != short_table_.end()) {
            piece = low->second;
        }
        pieces.push_back(std::move(piece));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}

std::string RustStyle::type_words(const CodecDesc& desc, const std::vector<const char*>& suffix) const {
    // Dashes and "::" become "_" before the split, so "Cause-Radio" reaches the table as the
    // pieces "Cause" and "Radio".
    std::vector<std::string> words = abbreviate_words(replaced(replaced(desc.name, "-", "_"), "::", "_"));
    // The prefix is inserted after abbreviation, so the short table never rewrites it.
    if (prefix_) words.insert(words.begin(), *prefix_);
    for (const char* s : suffix) words.emplace_back(s);
    return joined(words);
}

// Names are keyed by what they name; ASN.1 names hold no blank.
std::string RustStyle::type_display(const CodecDesc& desc) {
    // `free` refuses a name whose upper-case form is already a type macro. Two type names that
    // differ only in case would otherwise share one macro, so the later one gets a number.
    const std::string name = unique(file_names_, "type " + desc.name,
                                    rust_case::pascal(type_words(desc, kind_suffix(desc.info))),
                                    [this](const std::string& n) { return type_macros_.count(upper(n)) == 0; });
    // The macro is recorded so later types avoid it. A repeated call inserts the same entry again,
    // which the set ignores.
    type_macros_.insert(upper(name));
    return name;
}

// Named values passed here only have their dashes replaced and are not made unique.
std::string RustStyle::value_display(const std::string& name) { return replaced(name, "-", "_"); }

// The first letter is raised before splitting so the name's first word is split like the others;
// the header's example turns protocolIEs into protocol_i_es. The scope is per type, so two types
// can have members with the same name.
std::string RustStyle::member_display(const std::string& type_display, const std::string& name,
                                      const std::string&) {
    // The C files use the name too: a C or C++ keyword gets "_" (class_);
    // codec_rust.rs writes Rust keywords as raw names itself.
    return unique(member_names_[type_display], "member " + name,
                  not_a_keyword(rust_case::snake(joined(abbreviate_words(replaced(first_upper(name), "-", "_"))))));
}

std::string RustStyle::member_present_display(const std::string& type_display, const std::string& name,
                                              const std::string& refname) {
    // Presence flags share the scope of the type's members, so a flag can never take the same name
    // as a member of that type.
    return unique(member_names_[type_display], "present " + name,
                  c_style_.member_present_display(type_display, name, refname));
}

// This goes through type_display, so it uses the cached name and the macro set stays up to date.
std::string RustStyle::type_macro_display(const CodecDesc& desc) { return upper(type_display(desc)); }

std::string RustStyle::member_macro_display(const std::string& type_display, const std::string& name,
                                           const std::string&) {
    // A name without "-" is converted to Pascal case as written. A name with "-" is joined with
    // "_" and lower-cased first, so pascal capitalises each piece only at its start.
    const std::string text = first_upper(name);
    // Lower-casing the whole text lower-cases every "_"-separated piece.
    const std::string wanted = text.find('-') == std::string::npos
                                   ? rust_case::pascal(text)
                                   : rust_case::pascal(lower(replaced(replaced(text, "-", "_"), "::", "_")));
    // The key holds the type's name, so equal member names of two types get separate entries, yet
    // their macros still compete in the file scope.
    return unique(file_names_, "macro " + type_display + " " + name, wanted);
}

void RustStyle::named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) {
    for (CodecNamedValue& v : values) {
        // The type's name is left out here, so values of different enumerations can meet, and the
        // later one gets a number.
        std::vector<std::string> words = abbreviate_words(v.name);
        if (prefix_) words.insert(words.begin(), *prefix_);
        v.set_display(unique(file_names_, "value " + type_display + " " + v.name, rust_case::pascal(joined(words))));
    }
}

std::string RustStyle::enum_type_display(const CodecDesc& desc) {
    // Only enumerations get the "enum" suffix. The key starts with "enum ", separate from "type ",
    // so both names of one ASN.1 type are handed out.
    const std::vector<const char*> suffix =
        desc.info.is<CodecDescInfo::Venum>() ? std::vector<const char*>{"enum"} : std::vector<const char*>{};
    return unique(file_names_, "enum " + desc.name, rust_case::pascal(type_words(desc, suffix)));
}

// Delegating keeps the used-macro set in the inner CcStyle, where used_macros reads it.
std::string RustStyle::limit_name(const std::string& type_name, std::optional<i128> bound) {
    return c_style_.limit_name(type_name, bound);
}

}  // namespace tessar_cli::cc
