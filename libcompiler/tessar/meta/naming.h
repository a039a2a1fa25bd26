/*
 * NamingStyle is the abstract set of naming operations. CodecMeta holds exactly one, installed
 * through set_style and reached through style(). Each operation gets either a whole CodecDesc or
 * the parts of a name: the type's display, the member's name and the referenced type's name. Each
 * returns a string, except named_value_displays, which writes into the values it is given.
 * DefaultNamingStyle is the one implementation shown here.
 */
#pragma once
// The naming style: every C-side name of the generated code is asked from
// it. The operations keep this order; back ends install their own styles.

#include <optional>
#include <string>
#include <vector>

#include "tessar/meta/desc.h"

namespace tessar::meta {

class NamingStyle {
public:
    // Virtual, because CodecMeta owns its style through a unique_ptr<NamingStyle> and destroys
    // derived styles through that base pointer.
    virtual ~NamingStyle() = default;
    virtual std::string type_display(const CodecDesc& desc) = 0;
    virtual std::string value_display(const std::string& name) = 0;
    virtual std::string member_display(const std::string& type_display, const std::string& name,
                                       const std::string& refname) = 0;
    virtual std::string member_present_display(const std::string& type_display, const std::string& name,
                                               const std::string& refname) = 0;
    virtual std::string type_macro_display(const CodecDesc& desc) = 0;
    virtual std::string member_macro_display(const std::string& type_display, const std::string& name,
                                             const std::string& refname) = 0;
    // Changes its argument instead of returning: it sets the display of every named value, using
    // the enclosing type's display.
    virtual void named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) = 0;
    virtual std::string enum_type_display(const CodecDesc& desc) = 0;
    // Returns the text written as a type's limit. The default style writes bounds below 65535 in
    // decimal and gives "65535" for anything else.
    virtual std::string limit_name(const std::string& type_name, std::optional<i128> bound) = 0;
};

// Keeps the ASN.1 names, upper-cases macros, and writes limits in decimal.
class DefaultNamingStyle final : public NamingStyle {
public:
    std::string type_display(const CodecDesc& desc) override;
    std::string value_display(const std::string& name) override;
    std::string member_display(const std::string& type_display, const std::string& name,
                               const std::string& refname) override;
    std::string member_present_display(const std::string& type_display, const std::string& name,
                                       const std::string& refname) override;
    std::string type_macro_display(const CodecDesc& desc) override;
    std::string member_macro_display(const std::string& type_display, const std::string& name,
                                     const std::string& refname) override;
    void named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) override;
    std::string enum_type_display(const CodecDesc& desc) override;
    std::string limit_name(const std::string& type_name, std::optional<i128> bound) override;
};

}  // namespace tessar::meta
