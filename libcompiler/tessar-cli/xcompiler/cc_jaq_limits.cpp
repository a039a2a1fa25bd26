/*
 * Reads the limits JSON into a LimitsFile and checks the model's string and list descriptors
 * against it. read_limits checks the file's shape and returns a LimitsStop at the first problem.
 * Otherwise it fills in the variable prefix, the include lists, the style, the per-IE limits, the
 * values of the macros the file defines, the scalable types and the pack number. check_limits
 * takes those Specifications with the descriptors, checks their limit macros against the values
 * and each IE entry against a descriptor name through ie_name, and returns the first error. Entry
 * keys use '-' where model names use '::'.
 */
#include "xcompiler/cc_jaq_limits.h"

#include <nlohmann/json.hpp>

#include "tessar-log/debug.h"
#include "tessar-log/int128.h"
#include "tessar-log/log.h"
#include "xcompiler/c_text.h"
#include "xcompiler/cc_jaq_platform.h"

namespace tessar_cli::cc_jaq {

using nlohmann::json;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::i128;

// Std and any value other than the two named ones give "Std".
const char* style_name(Style s) {
    switch (s) {
    case Style::Tarvo: return "Tarvo";
    case Style::Kiv: return "Kiv";
    case Style::Std: break;
    }
    return "Std";
}

// Kiv packs by 4 and every other style by 1; read_limits stores the result as packnum.
std::uint8_t pack_number(Style s) { return s == Style::Kiv ? 4 : 1; }

// Only the exact lowercase names are accepted, so "Std" or "TARVO" give nullopt.
std::optional<Style> style_from_text(std::string_view text) {
    if (text == "tarvo") return Style::Tarvo;
    if (text == "kiv") return Style::Kiv;
    if (text == "std") return Style::Std;
    return std::nullopt;
}

void debug_fmt(tessar_log::DebugWriter& w, const Limit& l) {
    w.begin_record("Limit");
    w.field("macro_name", l.macro_name);
    w.field("value", l.value);
    w.field("generate", l.generate);
    w.end_record();
}

// Each "::" becomes "-" and a lone ':' is kept, so "M::T" gives "M-T" and "a:::b" gives "a-:b";
// this links a descriptor's name to the key of its entry under "names".
std::string ie_name(std::string_view type_name) {
    std::string out;
    out.reserve(type_name.size());
    for (std::size_t i = 0; i < type_name.size(); ++i) {
        if (type_name[i] == ':' && i + 1 < type_name.size() && type_name[i + 1] == ':') {
            out += '-';
            ++i;
        } else {
            out += type_name[i];
        }
    }
    return out;
}

namespace {

// Every stop about the file's content has its first field false and the "limits file: " prefix;
// only the unknown style builds a stop with true.
LimitsStop stop(std::string message) { return LimitsStop{false, "limits file: " + std::move(message)}; }

// One entry of "names": a limit, an entry error (an empty macro, logged
// where it is found), or a stop.
struct EntryRead {
    // read_entry sets exactly one of the three.
    std::optional<Limit> limit;
    std::optional<tessar::Error> error;
    std::optional<LimitsStop> stop;
};

// An unsigned decimal integer as written: a sign, a fraction or an exponent
// makes the number no integer.
std::optional<std::uint64_t> unsigned_of(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

// Checks in a fixed order and reports only the first problem: a missing or non-text macro, then a
// missing value, then a missing override, then an empty macro name (an error, not a stop, so the
// entry is only skipped), then a non-identifier and then a platform type name.
EntryRead read_entry(const std::string& ie, const json& entry) {
    EntryRead out;
    const auto macro = entry.find("macro");
    if (macro == entry.end() || !macro->is_string()) {
        out.stop = stop("\"macro\" of \"" + ie + "\" is missing or not a text");
        return out;
    }
    Limit limit;
    limit.macro_name = macro->get<std::string>();
    const auto value = unsigned_of(entry, "value");
    if (!value) {
        out.stop = stop("\"value\" of \"" + ie + "\" is missing or not an unsigned 64-bit integer");
        return out;
    }
    const auto override_mode = unsigned_of(entry, "override");
    if (!override_mode) {
        out.stop = stop("\"override\" of \"" + ie + "\" is missing or not an unsigned 64-bit integer");
        return out;
    }
    limit.value = *value;
    // Any nonzero override means the limits header defines the macro.
    limit.generate = *override_mode != 0;
    if (limit.macro_name.empty()) {
        out.error = TESSAR_RAISE(tessar::Error::InvalidLimitName(tessar_log::debug_text(limit)));
        return out;
    }
    // The macro is defined in the limits header and sizes the arrays: a
    // text that is no identifier would be pasted into the C code.
    if (!cc::is_c_identifier(limit.macro_name)) {
        out.stop = stop("\"macro\" of \"" + ie + "\" is no C identifier: " + tessar_log::debug_text(limit.macro_name));
        return out;
    }
    // Nor may it be a type of the platforms' headers, which the limits
    // header's definition would replace.
    if (platform_names().count(limit.macro_name) != 0) {
        out.stop = stop("\"macro\" of \"" + ie + "\" is a type name of the platform headers: " +
                        tessar_log::debug_text(limit.macro_name));
        return out;
    }
    out.limit = std::move(limit);
    return out;
}

// An optional array of texts in which other elements are skipped.
std::optional<std::vector<std::string>> texts_skipping_others(const json& root, const char* key) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const json& e : *it) {
        if (e.is_string()) out.push_back(e.get<std::string>());
    }
    return out;
}

// An optional array whose elements must all be texts.
std::optional<LimitsStop> strict_texts(const json& spec, const char* key, std::vector<std::string>& out) {
    const auto it = spec.find(key);
    if (it == spec.end()) return std::nullopt;
    if (!it->is_array()) return stop("\"spec\" \"" + std::string(key) + "\" is not an array");
    for (const json& e : *it) {
        if (!e.is_string()) return stop("an element of \"spec\" \"" + std::string(key) + "\" is not a text");
        out.push_back(e.get<std::string>());
    }
    return std::nullopt;
}

// The first header name of `key` that cannot stand between the quotes of an
// #include line, as a stop naming it.
std::optional<LimitsStop> bad_include(const std::optional<std::vector<std::string>>& texts, const std::string& key) {
    if (!texts) return std::nullopt;
    for (const std::string& text : *texts) {
        if (!cc::is_include_text(text)) {
            return stop("an element of " + key + " cannot stand in an #include line: " + tessar_log::debug_text(text));
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<LimitsFile, LimitsStop> read_limits(std::string_view text, const std::optional<std::string>& style) {
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return stop("the text is not valid JSON");
    if (!root.is_object()) return stop("the root is not an object");
    const auto spec = root.find("spec");
    if (spec == root.end()) return stop("\"spec\" is missing");
    if (!spec->is_object()) return stop("\"spec\" is not an object");

    LimitsFile out;
    // A prefix that is not a text is ignored rather than stopping the read.
    if (const auto p = root.find("variable_prefix"); p != root.end() && p->is_string()) {
        out.variable_prefix = p->get<std::string>();
    }
    out.codec_table_includes = texts_skipping_others(root, "codec_table_includes");
    out.interface_includes = texts_skipping_others(root, "interface_includes");
    // Bad include texts stop the read before the style is looked at.
    if (auto r = bad_include(out.codec_table_includes, "\"codec_table_includes\"")) return *r;
    if (auto r = bad_include(out.interface_includes, "\"interface_includes\"")) return *r;

    // Without a style the std style is used.
    const std::string style_text = style.value_or("std");
    const auto parsed_style = style_from_text(style_text);
    if (!parsed_style) return LimitsStop{true, "Unknown style: " + style_text};
    out.style = *parsed_style;

    Specifications& s = out.spec;
    if (const auto names = spec->find("names"); names != spec->end()) {
        if (!names->is_object()) return stop("\"spec\" \"names\" is not an object");
        // nlohmann's objects iterate their keys in ascending byte order.
        for (const auto& [ie, entry] : names->items()) {
            if (!entry.is_object()) return stop("the entry \"" + ie + "\" is not an object");
            EntryRead r = read_entry(ie, entry);
            if (r.stop) return *r.stop;
            if (r.limit) s.type2limit[ie] = *r.limit;
        }
        // Entries come in key order, and a redefinition keeps the later value: "A" with M = 4 and
        // "B" with M = 8 log the clash, set err_limit_redefined and leave M at 8. The object check
        // is not repeated, since the first pass already made it.
        for (const auto& [ie, entry] : names->items()) {
            EntryRead r = read_entry(ie, entry);
            if (r.stop) return *r.stop;
            if (r.error) {
                TESSAR_LOG(Error, debug_text(*r.error));
                continue;
            }
            const Limit& l = *r.limit;
            if (!l.generate) continue;
            const auto [it, inserted] = s.limit2value.emplace(l.macro_name, l.value);
            if (!inserted && it->second != l.value) {
                TESSAR_LOG(Error, "Limit redefined with differenct value: " + tessar_log::debug_text(l.macro_name) + ": " + std::to_string(l.value) +
                                      " <-> " + std::to_string(it->second));
                s.err_limit_redefined = true;
            }
            it->second = l.value;
        }
    }
    // Unlike the top-level lists, spec includes must all be texts and each must fit an #include
    // line.
    if (auto r = strict_texts(*spec, "includes", s.includes)) return *r;
    if (auto r = bad_include(s.includes, "\"spec\" \"includes\"")) return *r;
    std::vector<std::string> scalables;
    if (auto r = strict_texts(*spec, "scalable", scalables)) return *r;
    // Each '-' becomes "::", the reverse of ie_name: "M-T" names the model type M::T.
    for (std::string& name : scalables) {
        std::string type_name;
        for (char c : name) {
            if (c == '-') {
                type_name += "::";
            } else {
                type_name += c;
            }
        }
        s.scalables.insert(std::move(type_name));
    }
    s.packnum = pack_number(out.style);
    return out;
}

namespace {

// A string or list whose C value is an array sized by its limit (not a
// string held in an integer).
bool sized_by_limit(const CodecDesc& d) {
    if (const auto* b = d.info.get<CodecDescInfo::Vbitstr>()) return b->width == 0;
    if (const auto* o = d.info.get<CodecDescInfo::Voctstr>()) return o->width == 0;
    return d.info.is<CodecDescInfo::Vcharstr>() || d.info.is<CodecDescInfo::Vlist>();
}

std::string debug_of(const std::optional<i128>& v) { return tessar_log::debug_text(v); }

// Rounds bits up to whole octets: 8 gives 1, 9 gives 2 and 0 gives 0.
std::optional<i128> bytes_of(const std::optional<i128>& bits) {
    if (!bits) return std::nullopt;
    return (*bits + 7) / 8;
}

}  // namespace

// Only BIT, OCTET and character strings and lists that carry a limit name are checked; the first
// failure is logged and returned.
tessar::Result<void> check_limits(const std::vector<CodecDesc>& descs, const Specifications& spec) {
    std::set<std::string> used;
    for (const CodecDesc& d : descs) {
        const bool bits = d.info.is<CodecDescInfo::Vbitstr>();
        if (!bits && !d.info.is<CodecDescInfo::Voctstr>() && !d.info.is<CodecDescInfo::Vcharstr>() &&
            !d.info.is<CodecDescInfo::Vlist>()) {
            continue;
        }
        if (!d.limit_name) continue;
        // The limit of a BIT STRING counts the octets of its array, as
        // liborvane reads it; so do its bounds here.
        const std::optional<i128> lb = bits ? bytes_of(d.lb) : d.lb;
        const std::optional<i128> ub = bits ? bytes_of(d.ub) : d.ub;
        // An array of no items would drop every item the type may hold.
        const bool must_hold_items = sized_by_limit(d) && (!ub || *ub != 0);
        // A limit of "0" is unconfigured. It is allowed only for a type that needs no array items
        // and whose upper bound is absent or at most 4 (in octets for a BIT STRING). A SEQUENCE OF
        // with ub 3 still fails, since its array must hold items; a fixed-width BIT STRING with ub
        // 32 bits (4 octets) passes, and one with ub 40 (5 octets) fails.
        if (*d.limit_name == "0") {
            if ((!ub || *ub <= 4) && !must_hold_items) continue;
            TESSAR_LOG(Error, "Upper limit of the array list not configured in _tweak.json file. IeName:" + d.name +
                                  ". Spec in ASN proto file " + debug_of(ub));
            return tessar::Err{tessar::Error::UnconfiguredLimitName()};
        }
        // The IE counts as used as soon as it names a limit, even when the macro is not defined by
        // this file.
        used.insert(ie_name(d.name));
        const auto value = spec.limit2value.find(*d.limit_name);
        // A macro the file does not define (no entry, or override 0) cannot be checked here and is
        // skipped.
        if (value == spec.limit2value.end()) {
            TESSAR_LOG(Debug, "Product macro is referenced by limit definition. ie " + d.name + ", limit macro " +
                                  *d.limit_name);
            continue;
        }
        const i128 v = static_cast<i128>(value->second);
        // The value must lie within the bounds and must be nonzero for an array that has to hold
        // items. With SIZE(1..16), a value of 32 fails and 8 passes; a BIT STRING of SIZE(1..20)
        // has bounds of 1..3 octets, so 4 fails.
        if ((ub && *ub < v) || (lb && v < *lb) || (v == 0 && must_hold_items)) {
            TESSAR_LOG(Error, "Invalid limit specificion. IeName: " + d.name + ". Macro name: " + *d.limit_name +
                                  ", Macro Value : " + std::to_string(value->second) + ", lb: " + debug_of(lb) +
                                  " ub: " + debug_of(ub));
            return tessar::Err{tessar::Error::InvalidLimitName("Invalid limit")};
        }
    }

    std::map<std::string, bool> generate_of;
    // Each macro must keep one override mode across all its IE entries, and every IE entry must
    // match a descriptor counted as used above; type2limit is walked in key order, so the first
    // offending key is reported.
    for (const auto& [ie, limit] : spec.type2limit) {
        const auto [first, inserted] = generate_of.emplace(limit.macro_name, limit.generate);
        if (!inserted && first->second != limit.generate) {
            TESSAR_LOG(Error, "Limit defined with differenced override mode: " +
                                  tessar_log::debug_text(limit.macro_name) + ": " +
                                  std::to_string(limit.value));
            return tessar::Err{tessar::Error::LimitMacroWithDiffOverride()};
        }
        if (!used.count(ie)) {
            TESSAR_LOG(Error, "Unused limit specifician config " + ie + " in json file");
            return tessar::Err{tessar::Error::UnusedLimitName()};
        }
    }
    // A redefinition found by read_limits fails only here, after all other checks have passed.
    if (spec.err_limit_redefined) return tessar::Err{tessar::Error::LimitMacroRedefined()};
    return {};
}

}  // namespace tessar_cli::cc_jaq
