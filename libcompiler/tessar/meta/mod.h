// CodecMeta: the compile model of one generation. It owns the descriptor
// table, the value descriptors, the name index, the naming style and the four
// encoding rules, and runs the passes that complete the descriptors:
//   build_types, settle_ctypes, apply_naming, apply_rules  (type passes)
//   build_values                                          (value pass)
//   dump_types, attach_comments                           (driver extras)
//   count_like_present, mark_fixed_lists, mark_scalable_lists (pre-export)
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessar/comment.h"
#include "tessar/context.h"
#include "tessar/error.h"
#include "tessar/expression.h"
#include "tessar/meta/desc.h"
#include "tessar/meta/naming.h"
#include "tessar/node/spawned.h"
#include "tessar/rules/rule.h"

namespace tessar::syntax {
struct ParsedValue;
struct SpawnedValueRecord;
}

namespace tessar::meta {

class CodecMeta {
public:
    // Empty tables, DefaultNamingStyle, the four rules of rules::make_rules.
    CodecMeta();
    static std::unique_ptr<CodecMeta> create() { return std::make_unique<CodecMeta>(); }

    CodecMeta(const CodecMeta&) = delete;
    CodecMeta& operator=(const CodecMeta&) = delete;

    // Drops the installed style and installs `style`.
    void set_style(std::unique_ptr<NamingStyle> style);
    NamingStyle& style() { return *style_; }

    // The descriptor of a type name (an alias name yields its final target
    // once the rules pass has run); null when unknown.
    const CodecDesc* find_desc(const std::string& name) const;

    // --- type passes --------------------------------------------------------
    // Builds the descriptor table; on failure the model keeps what it had.
    Result<void> build_types(const std::vector<node::SpawnedType>& types);
    void settle_ctypes();
    void apply_naming();
    // Transfer syntaxes, private checks, routine names, alias resolution.
    Result<void> apply_rules(context::EncodeMethod method);
    // The four in their order: build_types, settle_ctypes, apply_naming,
    // apply_rules(method); the first error is returned.
    Result<void> run_type_passes(const std::vector<node::SpawnedType>& types, context::EncodeMethod method);

    // --- value pass (value.cpp) ---------------------------------------------
    Result<void> build_values(const std::vector<syntax::SpawnedValueRecord>& values);
    // The value tree of `value` against the descriptor at `position`.
    Result<CodecValue> build_value(std::size_t position, const syntax::ParsedValue& value) const;

    // --- pre-export passes --------------------------------------------------
    void count_like_present();
    void mark_fixed_lists();
    void mark_scalable_lists(const std::set<std::string>& names);

    // --- driver extras ------------------------------------------------------
    void attach_comments(const std::vector<Comment>& comments);
    // Appends one line per descriptor, tag + ",\"" + name + "\"\n", to `path`.
    // A file that cannot be opened or written is reported at Warn.
    void dump_types(const std::string& tag, const std::string& path) const;

    // --- read access --------------------------------------------------------
    const std::vector<CodecDesc>& descs() const { return descs_; }
    std::vector<CodecDesc>& descs_mut() { return descs_; }
    const std::vector<CodecValueDesc>& values() const { return values_; }
    const std::unordered_map<std::string, std::size_t>& index() const { return index_; }
    // The rule that serves a transfer syntax.
    const rules::EncodingRule& rule_for(context::TransferSyntax syntax) const;

private:
    std::vector<CodecDesc> descs_;
    std::vector<CodecValueDesc> values_;
    std::unique_ptr<NamingStyle> style_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::unique_ptr<rules::EncodingRule>> rules_;
};

// The expected encoding of an OCTET STRING value written in place with
// CONTAINING ... ENCODED BY.
Result<CodecEncodedValue> encoded_value_from(const syntax::SpawnedValueRecord& value, const std::string& encoded_by);

// The transfer syntax that a command-line method gives a descriptor without one.
context::TransferSyntax default_syntax(context::EncodeMethod method);

// One expression item for the generated expression table. Names are numbered
// in order of first appearance in `variables`, which the caller keeps for one
// whole rendering.
CodecExprDesc expr_desc_from_item(const ExprItem& item, std::map<std::string, std::uint16_t>& variables);

}  // namespace tessar::meta
