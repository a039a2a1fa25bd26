// RustStyle: the naming style of `cc --extension rust`. Types become
// Pascal-case names with the short abbreviations applied, the optional
// prefix in front and a word for the C width or kind at the end
// (Cause-Radio INTEGER (0..255) gives CauseRadioUint8); members become snake
// case (protocolIEs gives protocol_i_es); named values Pascal case without
// the type's name. The names serve the C files and codec_rust.rs alike.
//
// Dropping the separators and the type's name makes names meet: two types
// (ECGIList and ECGI-List), two named values (dB-1 and dB1), the items of two
// enumerations, or the alternatives of two CHOICE types (both "Cause"). In
// C, enumerators, type names and macros share the file's one namespace (a
// macro replaces the identifier wherever it follows), so the later of two
// such names gets "_2" (or the next free number) appended. So does the later
// of two types whose upper-case macros meet, and the later of two members of
// one type. A name asked for again is the one it got first.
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
    // Names handed out in one namespace, by the key of what they name.
    struct Scope {
        std::map<std::string, std::string> given;
        std::set<std::string> taken;
    };
    // The name `key` got in `scope`, or else the first of `wanted`,
    // `wanted` + "_2", "_3", ... that `scope` has not given yet and `free`
    // accepts.
    template <class Free>
    static std::string unique(Scope& scope, const std::string& key, const std::string& wanted, Free free);
    static std::string unique(Scope& scope, const std::string& key, const std::string& wanted);

    // The type name's words before the Pascal conversion, ending with
    // `suffix`.
    std::string type_words(const tessar::meta::CodecDesc& desc, const std::vector<const char*>& suffix) const;

    // Presence flags and array limits are named as in the C style.
    CcStyle c_style_;
    camel_style::Abbreviations long_table_;
    camel_style::Abbreviations short_table_;
    std::optional<std::string> prefix_;
    // Type names, enumeration type names, named values and member macros.
    Scope file_names_;
    // The upper-case forms of the type names (the type macros).
    std::set<std::string> type_macros_;
    // Member names and presence flags, per type name.
    std::map<std::string, Scope> member_names_;
};

}  // namespace tessar_cli::cc
