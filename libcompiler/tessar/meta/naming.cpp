/*
 * DefaultNamingStyle keeps ASN.1 names as they are for types, values, members and enum types. It
 * builds macro names by upper-casing a type name, or by joining the type display and member name
 * with "_". The refname and type_name arguments are ignored.
 */
#include "tessar/meta/naming.h"

#include "tessar-log/int128.h"

namespace tessar::meta {

std::string DefaultNamingStyle::type_display(const CodecDesc& desc) { return desc.name; }

std::string DefaultNamingStyle::value_display(const std::string& name) { return name; }

std::string DefaultNamingStyle::member_display(const std::string&, const std::string& name, const std::string&) {
    return name;
}

std::string DefaultNamingStyle::member_present_display(const std::string&, const std::string& name,
                                                       const std::string&) {
    // No case change is made: member "len" becomes "bitlenPresent".
    return "bit" + name + "Present";
}

std::string DefaultNamingStyle::type_macro_display(const CodecDesc& desc) {
    // ASN.1 identifiers are ASCII (letters, digits, hyphens); bytes outside
    // ASCII are left as they are.
    std::string s = desc.name;
    // Only a–z change, so "my-Type2" becomes "MY-TYPE2".
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string DefaultNamingStyle::member_macro_display(const std::string& type_display, const std::string& name,
                                                     const std::string&) {
    return type_display + "_" + name;
}

void DefaultNamingStyle::named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) {
    // Type display "E" and value "a" give "E_a".
    for (auto& nv : values) nv.set_display(type_display + "_" + nv.name);
}

std::string DefaultNamingStyle::enum_type_display(const CodecDesc& desc) { return desc.name; }

std::string DefaultNamingStyle::limit_name(const std::string&, std::optional<i128> bound) {
    // A bound of 300 gives "300", and a negative bound keeps its sign. A missing bound, or one of
    // 65535 or more, gives "65535".
    if (bound && *bound < 65535) return tessar_log::to_decimal(*bound);
    return "65535";
}

}  // namespace tessar::meta
