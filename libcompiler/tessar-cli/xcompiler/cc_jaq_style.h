// CcJaqStyle: the naming style of the `ccjaq` back end. Type names keep the
// ASN.1 spelling (inner types take the export name in front), integer-like
// types become the platform's integer types, macros and enumerators are in
// upper snake case, presence flags read "bit" + member + "Present", and
// array sizes are the limits file's macros.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tessar/meta/naming.h"
#include "xcompiler/cc_jaq_limits.h"

namespace tessar_cli::cc_jaq {

// The C integer type of a signed bit width (negative: signed) in a style;
// "?" for a width the style has no name for.
std::string int_type_name(Style style, int bits);

// c with its first character upper-cased (ASCII).
std::string capitalised(std::string_view text);
// Upper snake case of a camel-case text: FooBar, fooBar, FooBAR -> FOO_BAR;
// ABCDef -> ABC_DEF; a text that holds "_" only has its first letter
// upper-cased; "-" becomes "_".
std::string to_upper_snake(std::string_view text);
// Every "_" directly before digits removed: X2_1AP_A -> X21AP_A.
std::string digit_join(std::string_view text);
// Words split at "_", "-", " " and case or digit changes, upper-cased and
// joined with "_": s1ap_pdu -> S_1_AP_PDU.
std::string upper_snake_words(std::string_view text);
// The export name's "_"-separated pieces, each capitalised with the rest
// lower-cased: s1ap_pdu -> S1apPdu.
std::string pascal_export_name(std::string_view export_name);

// The macro that the interface header defines after the named numbers of an
// INTEGER type displayed `display`: every "_UINT8", "_UINT16" and "_UINT32"
// replaced by "_LIMIT" (N_UINT8 gives N_LIMIT).
std::string named_number_limit(std::string display);

class CcJaqStyle final : public tessar::meta::NamingStyle {
public:
    // `export_name` must already be a C identifier.
    CcJaqStyle(std::string export_name, Style style, std::map<std::string, Limit> type2limit);

    std::string type_display(const tessar::meta::CodecDesc& desc) override;
    std::string value_display(const std::string& name) override;
    std::string member_display(const std::string& type_display, const std::string& name,
                               const std::string& refname) override;
    std::string member_present_display(const std::string& type_display, const std::string& name,
                                       const std::string& refname) override;
    std::string type_macro_display(const tessar::meta::CodecDesc& desc) override;
    std::string member_macro_display(const std::string& type_display, const std::string& name,
                                     const std::string& refname) override;
    void named_value_displays(const std::string& type_display,
                              std::vector<tessar::meta::CodecNamedValue>& values) override;
    std::string enum_type_display(const tessar::meta::CodecDesc& desc) override;
    std::string limit_name(const std::string& type_name, std::optional<tessar::meta::i128> bound) override;

private:
    // The display by the naming rules alone, and whether it names one of
    // the platform's integer types (shared by many types on purpose).
    std::string rule_display(const tessar::meta::CodecDesc& desc, bool& integer) const;
    // `name` when no earlier type or named value took it, else `name` with
    // `suffix` (and a number when that is taken too).
    std::string unique_c_name(const std::string& name, const std::string& suffix);

    std::string export_name_;
    Style style_;
    std::map<std::string, Limit> type2limit_;
    std::set<std::string> member_macros_;
    std::set<std::string> type_macros_;
    // The member macros as returned (after digit-join), and from the start
    // the names of the platforms' headers.
    std::set<std::string> returned_member_macros_;
    // The ordinary identifiers the interface header declares (type
    // displays, named values, the limit macros of INTEGER types, the
    // <macro>_UINT8 types and <macro>_EXTENSION items of ENUMERATED types),
    // and from the start the names of the platforms' headers.
    std::set<std::string> c_names_;
    // Descriptor id -> display, so that asking twice gives the same name.
    std::map<std::uint16_t, std::string> displays_;
};

}  // namespace tessar_cli::cc_jaq
