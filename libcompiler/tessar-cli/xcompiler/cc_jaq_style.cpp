/*
 * Turns ASN.1 descriptor names into the C names of the ccjaq back end, and keeps every name it
 * hands out unique. Free helpers do the text work: upper snake case, digit joining, Pascal-cased
 * export names and platform integer names. CcJaqStyle applies them per descriptor and records its
 * results in shared sets. c_names_ starts with both platforms' header names and grows with every
 * type display, named value, limit macro and enumerated derived name. So the order of the naming
 * calls decides which of two clashing names keeps the plain form and which takes the descriptor id
 * or a number.
 */
#include "xcompiler/cc_jaq_style.h"

#include <regex>

#include "fatal.h"
#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/meta/dump.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_jaq_platform.h"

namespace tessar_cli::cc_jaq {

using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecNamedValue;
using tessar::meta::i128;

namespace {

// Compiled once per process and shared by every compilation.
const std::regex& capital_run() {
    // Each match is one capital and the non-capitals after it: "FooBAR" gives "Foo", "B", "A",
    // "R".
    static const std::regex re("[A-Z][^A-Z]*");
    return re;
}
const std::regex& underscore_digits() {
    // Captures the digits after an underscore, so the replacement "$1" keeps them and drops only
    // the underscore.
    static const std::regex re("_([0-9]+)");
    return re;
}

// These compare ASCII ranges directly, so the C locale has no effect on them.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper(std::string text) {
    for (char& c : text) c = to_upper(c);
    return text;
}

// Turns every "-" into "_", since a C identifier cannot hold a dash.
std::string dashes_replaced(std::string text) {
    for (char& c : text) {
        if (c == '-') c = '_';
    }
    return text;
}

}  // namespace

// Takes the first platform entry of exactly that signed width. Std then spells the width itself
// (-16 gives "int16_t", 32 gives "uint32_t"), but only for widths the table lists. A width of 0
// matches nothing and gives "?".
std::string int_type_name(Style style, int bits) {
    for (const PlatformType& t : kPlatformTypes) {
        if (bits == 0 || t.bits != bits) continue;
        switch (style) {
        case Style::Tarvo: return t.tarvo;
        case Style::Kiv: return t.kiv;
        case Style::Std: break;
        }
        const int width = bits < 0 ? -bits : bits;
        return std::string(bits < 0 ? "int" : "uint") + std::to_string(width) + "_t";
    }
    return "?";
}

std::string capitalised(std::string_view text) {
    std::string out(text);
    if (!out.empty()) out[0] = to_upper(out[0]);
    return out;
}

// Example: "ABCDef" matches "A", "B", "C" and "Def". The single capitals gather into the acronym
// "ABC", which is flushed as "ABC_" before "DEF_" is added, and dropping the trailing "_" gives
// "ABC_DEF".
std::string to_upper_snake(std::string_view text) {
    const std::string c = capitalised(text);
    // Text already in snake case only has its first letter raised and its dashes replaced.
    if (c.find('_') != std::string::npos) return dashes_replaced(c);
    std::string out;
    std::string acronym;
    auto flush = [&] {
        if (acronym.empty()) return;
        out += upper(acronym);
        out += '_';
        acronym.clear();
    };
    for (auto it = std::sregex_iterator(c.begin(), c.end(), capital_run()); it != std::sregex_iterator(); ++it) {
        const std::string match = it->str();
        // A lone capital stays in the acronym until a longer word or the end flushes it.
        if (match.size() == 1) {
            acronym += match;
            continue;
        }
        flush();
        out += upper(match);
        out += '_';
    }
    flush();
    // Drops the "_" written after the last word; an empty result stays empty.
    if (!out.empty()) out.pop_back();
    // A word that ended in "-" (Choice-Extensions) joins the next one with a
    // single "_".
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // "Choice-Extensions" reaches this point as "CHOICE-_EXTENSIONS", and skipping the dash
        // leaves "CHOICE_EXTENSIONS"; any other dash becomes "_" on return.
        if (out[i] == '-' && i + 1 < out.size() && out[i + 1] == '_') continue;
        joined += out[i];
    }
    return dashes_replaced(joined);
}

std::string digit_join(std::string_view text) {
    return std::regex_replace(std::string(text), underscore_digits(), "$1");
}

// Words break from lower to upper case, from letter to digit, from digit to letter, and before the
// last capital of a run when a lower-case letter follows it. Example: "HTTPServer" splits before
// 'S' because 'e' follows it, giving HTTP_SERVER.
std::string upper_snake_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    auto end_word = [&] {
        if (!word.empty()) words.push_back(upper(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_' || c == '-' || c == ' ') {
            end_word();
            continue;
        }
        if (!word.empty()) {
            const char p = word.back();
            const bool letter_p = is_upper(p) || is_lower(p);
            const bool letter_c = is_upper(c) || is_lower(c);
            const bool next_lower = i + 1 < text.size() && is_lower(text[i + 1]);
            if ((is_lower(p) && is_upper(c)) || (letter_p && is_digit(c)) || (is_digit(p) && letter_c) ||
                (is_upper(p) && is_upper(c) && next_lower)) {
                end_word();
            }
        }
        word += c;
    }
    end_word();
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += '_';
        out += w;
    }
    return out;
}

// The loop runs once after the last "_" (start reaches the size, then size + 1), so the final
// piece is kept. Empty pieces from a doubled or trailing "_" add nothing.
std::string pascal_export_name(std::string_view export_name) {
    std::string out;
    std::size_t start = 0;
    while (start <= export_name.size()) {
        const std::size_t end = std::min(export_name.find('_', start), export_name.size());
        const std::string_view piece = export_name.substr(start, end - start);
        for (std::size_t i = 0; i < piece.size(); ++i) out += i == 0 ? to_upper(piece[i]) : to_lower(piece[i]);
        start = end + 1;
    }
    return out;
}

std::string named_number_limit(std::string display) {
    for (std::string_view width : {"_UINT8", "_UINT16", "_UINT32"}) {
        // Searching again 6 characters past the match skips exactly the "_LIMIT" just inserted.
        for (auto at = display.find(width); at != std::string::npos; at = display.find(width, at + 6)) {
            display.replace(at, width.size(), "_LIMIT");
        }
    }
    return display;
}

// Both name sets start with the platform names, so no derived identifier can collide with either
// platform's header.
CcJaqStyle::CcJaqStyle(std::string export_name, Style style, std::map<std::string, Limit> type2limit)
    : export_name_(std::move(export_name)),
      style_(style),
      type2limit_(std::move(type2limit)),
      returned_member_macros_(platform_names()),
      c_names_(platform_names()) {}

std::string CcJaqStyle::rule_display(const CodecDesc& d, bool& integer) const {
    integer = false;
    // A named bit map that liborvane holds in an integer: the integer of
    // that C width (an odd size such as 12 bits takes the next width).
    if (const auto* b = d.info.get<CodecDescInfo::Vbitstr>();
        b != nullptr && !d.named_values.empty() && d.lb && d.ub && *d.lb == *d.ub && *d.lb > 0 && b->width != 0) {
        integer = true;
        return int_type_name(style_, 8 * b->width);
    }
    // For inner types (a "::" in the name), integers map to the platform type of 8 * code bits,
    // and a negative code gives the signed type. Any other inner type gets the Pascal-cased export
    // name plus its capitalised last segment: export "s1ap_pdu" with "Outer::value" gives
    // "S1apPduValue" before c_identifier.
    if (const auto sep = d.name.rfind("::"); sep != std::string::npos) {
        if (const auto* i = d.info.get<CodecDescInfo::Vint>()) {
            integer = true;
            return int_type_name(style_, 8 * i->code);
        }
        return cc::c_identifier(dashes_replaced(pascal_export_name(export_name_) + capitalised(d.name.substr(sep + 2))));
    }
    if (d.info.is<CodecDescInfo::Vchoice>() || d.info.is<CodecDescInfo::Vstru>() ||
        d.info.is<CodecDescInfo::Vlist>() || d.info.is<CodecDescInfo::Vopentype>()) {
        // Constructed types keep their name, or have each dash-separated piece capitalised and
        // joined: "foo-bar" gives "FooBar".
        if (d.name.find('-') == std::string::npos) return d.name;
        std::string out;
        std::size_t start = 0;
        while (start <= d.name.size()) {
            const std::size_t end = std::min(d.name.find('-', start), d.name.size());
            out += capitalised(std::string_view(d.name).substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    if (const auto* i = d.info.get<CodecDescInfo::Vint>(); i != nullptr && !d.named_values.empty()) {
        // The suffix follows the byte size, so only codes 1, 2 and 4 are accepted; any other size
        // stops the run as fatal.
        const char* suffix = i->code == 1 ? "_UINT8" : i->code == 2 ? "_UINT16" : i->code == 4 ? "_UINT32" : nullptr;
        if (suffix == nullptr) {
            TESSAR_FATAL("Only octet aligned integer can be used as enum: " + tessar::meta::debug_pretty(d) + ".");
        }
        // Example: "CauseRadio" with code 1 gives "CAUSE_RADIO_UINT8"; digit_join then removes any
        // "_" that stands before digits in the name part.
        return digit_join(to_upper_snake(d.name) + suffix);
    }
    return dashes_replaced(d.name);
}

std::string CcJaqStyle::type_display(const CodecDesc& d) {
    // A descriptor asked for again gets its cached name and leaves c_names_ unchanged.
    if (auto it = displays_.find(d.id); it != displays_.end()) return it->second;
    bool integer = false;
    std::string display = rule_display(d, integer);
    // Types of one name would be declared twice (inner types of several
    // parents, say Outer::value); later ones take their id. An INTEGER with
    // named numbers also defines its limit macro (N_UINT8 defines N_LIMIT,
    // which a type N-LIMIT would be called too), so both names must be free.
    if (!integer) {
        const bool defines_limit = d.info.is<CodecDescInfo::Vint>() && !d.named_values.empty();
        auto taken = [&](const std::string& name) {
            return c_names_.count(name) != 0 || (defines_limit && c_names_.count(named_number_limit(name)) != 0);
        };
        // Example: a second "Foo" with id 12 becomes "Foo12", or "Foo12_2" when that is taken too.
        if (taken(display)) {
            std::string numbered = display + std::to_string(d.id);
            for (unsigned n = 2; taken(numbered); ++n) numbered = display + std::to_string(d.id) + "_" + std::to_string(n);
            display = std::move(numbered);
        }
        c_names_.insert(display);
        if (defines_limit) c_names_.insert(named_number_limit(display));
    }
    displays_.emplace(d.id, display);
    return display;
}

std::string CcJaqStyle::value_display(const std::string& name) { return name; }

std::string CcJaqStyle::member_display(const std::string&, const std::string& name, const std::string&) {
    return cc::not_a_keyword(dashes_replaced(name));
}

std::string CcJaqStyle::member_present_display(const std::string&, const std::string& name, const std::string&) {
    // Example: "ue-id" gives "bitUe_idPresent"; only the first letter is raised.
    return "bit" + dashes_replaced(capitalised(name)) + "Present";
}

std::string CcJaqStyle::type_macro_display(const CodecDesc& d) {
    const std::string display = type_display(d);
    const std::string plain = to_upper_snake(display);
    // An ENUMERATED type's header declares <macro>_UINT8 and, when it is
    // extensible, <macro>_EXTENSION; a name taken before (a platform type, a
    // type, an item) makes the macro take the id, as a macro that meets does.
    const bool enumerated = d.info.is<CodecDescInfo::Venum>();
    const bool ext = d.attrs.contains(tessar::meta::CodecTypeAttr::Ext);
    auto derived_taken = [&](const std::string& macro) {
        return enumerated && (c_names_.count(macro + "_UINT8") != 0 ||
                              (ext && c_names_.count(macro + "_EXTENSION") != 0));
    };
    std::string m = plain;
    // A macro spelled the same as an earlier type's is logged at Debug and takes the descriptor
    // id.
    if (!type_macros_.insert(m).second) {
        TESSAR_LOG(Debug, "Type " + tessar_log::debug_text(display) + "'s macro name " + tessar_log::debug_text(m) +
                              " is confilicted. This might be a interior error.");
        m = plain + std::to_string(d.id);
    } else if (derived_taken(m)) {
        m = plain + std::to_string(d.id);
    }
    // Numbers from 2 are tried until neither <macro>_UINT8 nor, for an extensible type,
    // <macro>_EXTENSION is taken; for a type that is not ENUMERATED this loop never runs.
    for (unsigned n = 2; derived_taken(m); ++n) m = plain + std::to_string(d.id) + "_" + std::to_string(n);
    // Reserving both derived names makes later types and enumerators see them as taken.
    if (enumerated) {
        c_names_.insert(m + "_UINT8");
        if (ext) c_names_.insert(m + "_EXTENSION");
    }
    return m;
}

std::string CcJaqStyle::member_macro_display(const std::string& type_display, const std::string& name,
                                             const std::string&) {
    // Example: export "s1ap" with member "ueId" gives "S1AP_UE_ID_CHOSEN". A repeated spelling
    // falls back to the form that includes the type: "S_1_AP_HANDOVER_TYPE_UE_ID_CHOSEN", which
    // digit_join turns into "S1_AP_HANDOVER_TYPE_UE_ID_CHOSEN".
    std::string m = upper(export_name_) + "_" + to_upper_snake(name) + "_CHOSEN";
    if (member_macros_.count(m)) {
        m = upper_snake_words(export_name_) + "_" + digit_join(upper_snake_words(type_display)) + "_" +
            to_upper_snake(name) + "_CHOSEN";
    }
    // The set is keyed by the spelling before digit-joining, so the fallback above is chosen by
    // the unjoined form.
    member_macros_.insert(m);
    // The export name leads: one that begins with a digit gets "_" in front.
    std::string joined = cc::c_identifier(digit_join(m));
    // Two alternatives must never share a macro: the header would define it
    // twice with different values.
    if (!returned_member_macros_.insert(joined).second) {
        std::string numbered;
        // numbered starts empty so the body runs at least once: the first try is joined + "2",
        // then "3" and so on.
        for (unsigned n = 2; numbered.empty() || !returned_member_macros_.insert(numbered).second; ++n) {
            numbered = joined + std::to_string(n);
        }
        joined = std::move(numbered);
    }
    return joined;
}

void CcJaqStyle::named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) {
    for (CodecNamedValue& v : values) {
        // Example: "ue-id" becomes "UE_ID". If that is taken, under type "Cause" it becomes
        // "CAUSE_UE_ID", and then "CAUSE_UE_ID2".
        std::string display = upper(dashes_replaced(v.name));
        // Enumerators and named numbers share one C name space: a name an
        // earlier type took gets this type's macro name in front.
        if (!c_names_.insert(display).second) {
            const std::string prefixed = to_upper_snake(type_display) + "_" + display;
            display = prefixed;
            for (unsigned n = 2; !c_names_.insert(display).second; ++n) display = prefixed + std::to_string(n);
        }
        v.set_display(display);
    }
}

std::string CcJaqStyle::enum_type_display(const CodecDesc& d) { return type_display(d); }

// Looks the type up by its IeName ("::" read as "-"). A type without an entry gets the literal
// "0", and the bound is ignored.
std::string CcJaqStyle::limit_name(const std::string& type_name, std::optional<i128>) {
    if (auto it = type2limit_.find(ie_name(type_name)); it != type2limit_.end()) return it->second.macro_name;
    return "0";
}

}  // namespace tessar_cli::cc_jaq
