/*
 * Plain C naming: ASN.1 names become identifiers by replacing "-" with "_" (and "::" in type
 * names). Macros and enumerators are upper-case forms, with enumerators prefixed by their type.
 * limit_name finds an array size in the limits map or takes it from the bound. No name is made
 * unique here; used_macros_ records which limit macros were handed out.
 */
#include "xcompiler/style.h"

#include "tessar-log/int128.h"
#include "tessar-log/log.h"
#include "xcompiler/camel_style.h"
#include "xcompiler/c_text.h"

namespace tessar_cli::cc {

using tessar::meta::CodecDesc;
using tessar::meta::CodecNamedValue;
using tessar::meta::i128;

std::string dashes_replaced(std::string text) {
    for (char& c : text) {
        if (c == '-') c = '_';
    }
    return text;
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string CcStyle::type_display(const CodecDesc& desc) {
    const std::string s = dashes_replaced(desc.name);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a "::" pair becomes a single "_", and a lone ":" is kept. For example, "M::T-x"
        // gives "M_T_x".
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += '_';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string CcStyle::value_display(const std::string& name) { return dashes_replaced(name); }

std::string CcStyle::member_display(const std::string&, const std::string& name, const std::string&) {
    return not_a_keyword(dashes_replaced(name));
}

std::string CcStyle::member_present_display(const std::string&, const std::string& name, const std::string&) {
    return "bit" + camel_style::pascal_case(dashes_replaced(name)) + "Present";
}

std::string CcStyle::type_macro_display(const CodecDesc& desc) { return upper(type_display(desc)); }

std::string CcStyle::member_macro_display(const std::string& type_display, const std::string& name,
                                          const std::string&) {
    return upper(type_display) + "_" + upper(dashes_replaced(name));
}

void CcStyle::named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) {
    const std::string prefix = upper(type_display) + "_";
    // For example, type "Cause" with the value "radio-net" gives "CAUSE_RADIO_NET".
    for (CodecNamedValue& v : values) v.set_display(prefix + upper(dashes_replaced(v.name)));
}

std::string CcStyle::enum_type_display(const CodecDesc& desc) { return type_display(desc); }

std::string CcStyle::limit_name(const std::string& type_name, std::optional<i128> bound) {
    // Only the part after the last "::" is looked up, so "M::T" finds the entry for "T".
    const auto sep = type_name.rfind("::");
    const std::string last = sep == std::string::npos ? type_name : type_name.substr(sep + 2);
    if (!names_.empty()) {
        if (auto it = names_.find(last); it != names_.end()) {
            // Each macro is logged once, the first time it is handed out.
            if (used_macros_.insert(it->second).second) TESSAR_LOG(Debug, "[C-ARRAY] " + it->second);
            return it->second;
        }
    }
    // For example, bound 16 gives "16", while bound 300, bound 255 or no bound gives "255".
    if (bound && *bound < kArrayLimitCap) return tessar_log::to_decimal(*bound);
    return std::to_string(kArrayLimitCap);
}

}  // namespace tessar_cli::cc
