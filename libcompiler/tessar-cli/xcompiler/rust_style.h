// RustStyle: the naming style of `cc --extension rust`. Types become
// Pascal-case names with the short abbreviations applied, the optional
// prefix in front and a word for the C width or kind at the end
// (Cause-Radio INTEGER (0..255) gives CauseRadioUint8); members become snake
// case (protocolIEs gives protocol_i_es); named values Pascal case without
// the type's name. The names serve the C files and codec_rust.rs alike.
//
// Dropping the separators can give two types, or two named values of one
// type, the same name (ECGIList and ECGI-List; dB-1 and dB1): the later one
// gets "_2" (or the next free number) appended, so every declaration of
// codec_rust.rs stays unique.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tessar/meta/naming.h"
#include "xcompiler/camel_style.h"
#include "xcompiler/style.h"

namespace tessar_cli::cc {

// The case conversions of the Rust style: words split as Pascal case does
// but never at a change between digit and letter (E1AP stays one word).
namespace rust_case {
// Words lower-cased, joined with "_".
std::string snake(std::string_view text);
// Every word capitalised, joined without separator.
std::string pascal(std::string_view text);
}  // namespace rust_case

class RustStyle final : public tessar::meta::NamingStyle {
public:
    // The long table is kept but consulted by no name: only its load and
    // its Info line take place.
    RustStyle(LimitNames names, camel_style::Abbreviations long_table, camel_style::Abbreviations short_table,
              std::optional<std::string> prefix);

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

    const std::set<std::string>& used_macros() const { return c_style_.used_macros(); }

    // The pieces of `text` between "_" (empty ones too), each replaced by
    // its short-table entry, looked up as it is and then lower-cased.
    std::vector<std::string> abbreviate_words(std::string_view text) const;

private:
    // The type name's words before the Pascal conversion, ending with
    // `suffix`.
    std::string type_words(const tessar::meta::CodecDesc& desc, const std::vector<const char*>& suffix) const;
    // The name `key` got, or `wanted` made unique among the type names
    // handed out so far.
    std::string unique_type_name(const std::string& key, const std::string& wanted);

    // Presence flags and array limits are named as in the C style.
    CcStyle c_style_;
    camel_style::Abbreviations long_table_;
    camel_style::Abbreviations short_table_;
    std::optional<std::string> prefix_;
    std::map<std::string, std::string> type_names_;
    std::set<std::string> taken_type_names_;
};

}  // namespace tessar_cli::cc
