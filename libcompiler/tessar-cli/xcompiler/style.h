// CcStyle: the naming style of the `cc` back end. ASN.1 names become C
// identifiers by replacing "-" (and "::" in type names) with "_"; macros are
// the upper-case forms; array limits come from the limits file's "names" or
// are the bound itself, capped at 255.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tessar/meta/naming.h"

namespace tessar_cli::cc {

// Largest array size a limit gets from a type's bound; larger or missing
// bounds give this size.
inline constexpr int kArrayLimitCap = 255;

// Type name to the C macro that gives the size limit of its arrays.
using LimitNames = std::map<std::string, std::string>;

class CcStyle final : public tessar::meta::NamingStyle {
public:
    explicit CcStyle(LimitNames names = {}) : names_(std::move(names)) {}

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

    const std::set<std::string>& used_macros() const { return used_macros_; }

private:
    LimitNames names_;
    std::set<std::string> used_macros_;
};

// Every "-" replaced by "_".
std::string dashes_replaced(std::string text);
// ASCII letters upper-cased; other bytes kept.
std::string upper(std::string text);

}  // namespace tessar_cli::cc
