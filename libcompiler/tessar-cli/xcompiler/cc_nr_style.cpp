/*
 * Turns descriptor and member names into C++ identifiers. Each name is shrunk through the
 * Wordformat, shaped to its kind, made an identifier and then made unique. UniqueNames keeps one
 * set per scope and remembers each (scope, owner) answer, so repeated calls agree. file_names_
 * collects the names that share the header's one scope across type names, member macros and named
 * values. limit_name also records, in limit_defaults_, the size each limit macro stands for.
 */
#include "xcompiler/cc_nr_style.h"

#include <algorithm>
#include <iterator>

#include "xcompiler/c_text.h"
#include "xcompiler/style.h"

namespace tessar_cli::cc_nr {

using tessar::meta::CodecDesc;
using tessar::meta::CodecNamedValue;
using tessar::meta::i128;

namespace {

// `base`, or `base` with "_2", "_3", ... appended when it is taken (in
// `taken` or in `shared`); the result is taken from then on, in both.
std::string take_free(std::set<std::string>& taken, const std::string& base,
                      std::set<std::string>* shared = nullptr) {
    std::string name = base;
    // Example: with "FOO" taken, the result is "FOO_2", then "FOO_3"; each candidate is checked
    // again, so one already taken is skipped.
    for (int n = 2; taken.count(name) || (shared && shared->count(name)); ++n) name = base + "_" + std::to_string(n);
    taken.insert(name);
    if (shared) shared->insert(name);
    return name;
}

}  // namespace

std::string UniqueNames::name(const std::string& scope, const std::string& owner, const std::string& base,
                              std::set<std::string>* shared) {
    // try_emplace marks the first request; on later ones the base passed in is ignored and the
    // owner's first name comes back.
    auto [it, fresh] = given_.try_emplace({scope, owner});
    if (!fresh) return it->second;
    return it->second = take_free(used_[scope], base, shared);
}

CcNrStyle::CcNrStyle(const std::string& export_name, Wordformat wordformat)
    : name_(cc::c_identifier(export_name)),
      prefix_(Wordformat::pascal_case(name_)),
      wordformat_(std::move(wordformat)) {}

std::string CcNrStyle::type_display(const CodecDesc& desc) {
    // A descriptor whose name already starts with the prefix gets no second prefix; the comparison
    // is case-sensitive.
    const bool named_after_prefix = desc.name.compare(0, prefix_.size(), prefix_) == 0;
    // Sharing file_names_ keeps a type name apart from named values and member macros.
    return unique_.name("type", desc.name,
                        cc::c_identifier(wordformat_.type_name(named_after_prefix ? "" : prefix_, desc)),
                        &file_names_);
}

// Value names are not made unique.
std::string CcNrStyle::value_display(const std::string& name) { return cc::c_identifier(cc::dashes_replaced(name)); }

std::string CcNrStyle::member_display(const std::string& type_display, const std::string& name, const std::string&) {
    // The scope includes the type's display name, so members of different types may share a name.
    return unique_.name(
        "member " + type_display, name,
        cc::not_a_keyword(cc::c_identifier(Wordformat::camel_case(Wordformat::pascal_case(wordformat_.shrink(name))))));
}

std::string CcNrStyle::member_present_display(const std::string& type_display, const std::string& name,
                                              const std::string&) {
    return unique_.name("present " + type_display, name,
                        cc::c_identifier("bit" + Wordformat::pascal_case(wordformat_.shrink(name)) + "Present"));
}

std::string CcNrStyle::type_macro_display(const CodecDesc& desc) {
    // Calling type_display here gives the type its name first; the macro comes from shrinking that
    // display name again. Macro names are not added to file_names_.
    return unique_.name("macro", desc.name, cc::c_identifier(upper_text(wordformat_.shrink(type_display(desc)))));
}

std::string CcNrStyle::member_macro_display(const std::string& type_display, const std::string& name,
                                            const std::string&) {
    // Every type shares one "member macro" scope, so the owner combines the type display and the
    // member name.
    return unique_.name("member macro", type_display + " " + name,
                        cc::c_identifier(upper_text(type_display) + "_" + upper_text(cc::dashes_replaced(name))),
                        &file_names_);
}

void CcNrStyle::named_value_displays(const std::string& type_display, std::vector<CodecNamedValue>& values) {
    std::string base = type_display;
    // replaced drops every occurrence of the prefix and of "Enum", not only the ends;
    // "NgapIesCauseEnum" gives "Cause".
    if (base.ends_with("Enum")) base = replaced(replaced(base, prefix_, ""), "Enum", "");
    const std::string sb = wordformat_.shrink(base);
    for (CodecNamedValue& v : values) {
        const std::string sn = wordformat_.shrink(v.name);
        // Kept in upper case, as displayed: two names that differ only in
        // case would otherwise give one identifier twice. The long form is
        // made unique as well, since the enumerators and macros share one
        // scope.
        const std::string short_form = cc::c_identifier(upper_text(prefix_ + "_" + sn));
        if (file_names_.insert(short_form).second) {
            v.set_display(short_form);
        } else {
            // Example: with prefix "Ngap", the first "reject" takes "NGAP_REJECT"; a later
            // "reject" of a type with base "Cause" gets "NGAP_REJECT_CAUSE", with "_2" appended if
            // that is taken too.
            v.set_display(take_free(file_names_, cc::c_identifier(upper_text(prefix_ + "_" + sn + "_" + sb))));
        }
    }
}

std::string CcNrStyle::enum_type_display(const CodecDesc& desc) { return type_display(desc); }

std::string CcNrStyle::limit_name(const std::string& type_name, std::optional<i128> bound) {
    // "::" becomes "-" so that shrink treats the inner type name as a separate segment.
    const std::string macro =
        cc::c_identifier(cc::upper(name_ + "_MAX_LEN_OF_" + wordformat_.shrink(replaced(type_name, "::", "-"))));
    // The macro's name does not depend on the bound; its default size does.
    const i128 size = std::clamp<i128>(bound.value_or(cc::kArrayLimitCap), 1, cc::kArrayLimitCap);
    auto [it, fresh] = limit_defaults_.emplace(macro, size);
    // Two types with bounds 8 and 16 that share one macro leave it at 16.
    if (!fresh) it->second = std::max(it->second, size);
    return macro;
}

}  // namespace tessar_cli::cc_nr
