// CcNrStyle: the naming style of the `ccnr` back end. Every name is shrunk
// with the shrink table and then shaped: types in Pascal case with a kind
// suffix (or upper case with a width suffix), members in camel case,
// presence flags "bit...Present", macros, named values and limit macros in
// upper case, all prefixed with the export name.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tessar/meta/naming.h"
#include "xcompiler/cc_nr_shrink.h"

namespace tessar_cli::cc_nr {

// Names that must stay apart within a scope. The first owner of a name
// keeps it, a later owner gets "_2", "_3", ... appended, and an owner that
// asks again gets its name again. With `shared`, a name must be free there
// as well and is recorded there too (names of several scopes that meet in
// one C++ scope).
class UniqueNames {
public:
    std::string name(const std::string& scope, const std::string& owner, const std::string& base,
                     std::set<std::string>* shared = nullptr);

private:
    std::map<std::pair<std::string, std::string>, std::string> given_;
    std::map<std::string, std::set<std::string>> used_;
};

class CcNrStyle final : public tessar::meta::NamingStyle {
public:
    // `export_name` is the compilation's name (the input file stem); it is
    // made an identifier first, so "NGAP-IEs" gives the prefix "NgapIes".
    CcNrStyle(const std::string& export_name, Wordformat wordformat);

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

    // The prefix P: the export name in Pascal case.
    const std::string& prefix() const { return prefix_; }

    // Every limit macro handed out, with the array size it stands for when
    // the application does not define it: the largest bound of the types
    // that share the macro, kept within 1 and the C back end's cap of 255.
    const std::map<std::string, tessar::meta::i128>& limit_defaults() const { return limit_defaults_; }

private:
    std::string name_;
    std::string prefix_;
    Wordformat wordformat_;
    // The names that meet in the header's one scope, issued so far: type
    // names, named values (enumerators and named-number macros, short and
    // long forms) and CHOICE macros. `COLL_REJECT` of an item `reject` in
    // file coll and of a NULL type COLL-REJECT would otherwise be declared
    // twice; the later one gets "_2".
    std::set<std::string> file_names_;
    // Shrinking can give two types one name (ECGIList and ECGI-List), and
    // two members of a type one name (with a table that abbreviates two
    // words alike): type names and macros, member names, presence flags and
    // member macros stay apart.
    UniqueNames unique_;
    std::map<std::string, tessar::meta::i128> limit_defaults_;
};

}  // namespace tessar_cli::cc_nr
