// Renderer: the template context of one rendering. Created from a finished
// compile model, it puts the descriptors into dependency order (every type
// after the types of its members) and lays the members of all constructed
// types out in five flat tables, one per kind of C member record, with an
// index per descriptor that tells which table holds its members and where
// they start.
//
// A Renderer borrows the descriptors, the value descriptors and the namespace
// text; it must not outlive the CodecMeta (or the lists) it was created from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/error.h"
#include "tessar/meta/desc.h"

namespace tessar::meta {
class CodecMeta;
}

namespace tessar {

// Method codes of the template context ("method"): every back end passes
// `method_code` of its method. The templates take BER headers and numbering
// for kMethodBer, and codec_testcases.h names the codes ASN_UPER, ASN_APER
// and ASN_BER.
inline constexpr std::uint16_t kMethodUper = 0;
inline constexpr std::uint16_t kMethodAper = 1;  // also EPER
inline constexpr std::uint16_t kMethodBer = 2;
std::uint16_t method_code(context::EncodeMethod method);

// The six fields every member record begins with.
struct CodecCmMemb {
    std::string name;
    std::optional<std::string> display;
    std::uint16_t parentid = 0;
    std::uint16_t refid = 0;
    std::uint16_t attrs = 0;
    std::uint16_t pridx = 0;

    // Writes "name", "display", "parentid", "refid", "attrs", "pridx" into `out`.
    void serialize(json::Object& out) const;
    bool operator==(const CodecCmMemb&) const = default;
};

struct CodecOtMemb {
    CodecCmMemb cm;
    std::uint16_t ieid = 0;
    std::uint8_t critic = 0;
    std::uint8_t mandatory = 0;
    std::uint32_t mand_mask = 0;
    bool operator==(const CodecOtMemb&) const = default;
};

struct CodecTagMemb {
    CodecCmMemb cm;
    std::uint16_t tag_attrs = 0;
    std::uint64_t tag = 0;
    std::uint8_t taglen = 0;
    std::uint8_t lenlen = 0;
    std::uint8_t vallen = 0;
    std::uint16_t export_num = 0;
    std::uint16_t when_num = 0;
    std::uint16_t exec_num = 0;
    std::uint16_t idx_export = 0;
    std::uint16_t idx_when = 0;
    std::uint16_t idx_exec = 0;
    bool operator==(const CodecTagMemb&) const = default;
};

struct CodecFtMemb {
    CodecCmMemb cm;
    std::uint16_t preprocess_type = 0;
    std::string offset;
    std::uint8_t bit_width = 0;
    std::string data_size;
    meta::i128 ub = 0;
    meta::i128 lb = 0;
    bool operator==(const CodecFtMemb&) const = default;
};

struct CodecBerMemb {
    CodecCmMemb cm;
    std::optional<std::string> macro_display;
    node::LocalTag local_tag;
    bool operator==(const CodecBerMemb&) const = default;
};

// Where a descriptor's members start, and in which table.
struct CodecTableMembIdx {
    enum class Kind : std::uint8_t { MembIdxCm, MembIdxOt, MembIdxTag, MembIdxFt, MembIdxBer, NoMember };
    Kind kind = Kind::NoMember;
    std::size_t position = 0;

    const char* kind_name() const;
    bool operator==(const CodecTableMembIdx&) const = default;
};

class Renderer {
public:
    // Builds the context. `descriptors` must be sorted by id (position = id).
    static Result<Renderer> create(std::uint16_t method, const std::string& ns,
                                   const std::vector<meta::CodecDesc>& descriptors,
                                   const std::vector<meta::CodecValueDesc>& values);
    static Result<Renderer> create(std::uint16_t method, const std::string& ns, const meta::CodecMeta& meta);
    // The context only borrows: temporaries would dangle.
    static Result<Renderer> create(std::uint16_t, std::string&&, const std::vector<meta::CodecDesc>&,
                                   const std::vector<meta::CodecValueDesc>&) = delete;
    static Result<Renderer> create(std::uint16_t, const std::string&, std::vector<meta::CodecDesc>&&,
                                   const std::vector<meta::CodecValueDesc>&) = delete;
    static Result<Renderer> create(std::uint16_t, const std::string&, const std::vector<meta::CodecDesc>&,
                                   std::vector<meta::CodecValueDesc>&&) = delete;
    static Result<Renderer> create(std::uint16_t, std::string&&, const meta::CodecMeta&) = delete;
    static Result<Renderer> create(std::uint16_t, const std::string&, meta::CodecMeta&&) = delete;

    void set_nsprefix(std::string text) { nsprefix_ = std::move(text); }
    // Sets root_id to the id of a known type name, with an Info line.
    void set_root(const std::string& name);
    void set_fname(std::string text) { fname_ = std::move(text); }
    void add_userdefine_str(std::string key, std::string value);
    void add_userdefine_vec(const std::string& key, std::string value);

    // The template context with the keys in declaration order.
    json::Value to_json() const;

    std::uint16_t method() const { return method_; }
    std::uint16_t root_id() const { return root_id_; }
    const std::optional<std::string>& fname() const { return fname_; }
    std::string_view ns() const { return *namespace_; }
    const std::string& nsprefix() const { return nsprefix_; }
    const std::vector<const meta::CodecDesc*>& descriptors() const { return descriptors_; }
    const std::vector<const meta::CodecValueDesc*>& values() const { return values_; }
    const std::map<std::string, std::uint16_t>& vars() const { return vars_; }
    const std::vector<meta::CodecExprDesc>& expres() const { return expres_; }
    const std::vector<const meta::CodecDesc*>& ordered_descriptors() const { return ordered_; }
    const std::map<std::string, std::size_t>& ordered_map() const { return ordered_map_; }
    const std::vector<CodecCmMemb>& cm_members() const { return cm_; }
    const std::vector<CodecOtMemb>& ot_members() const { return ot_; }
    const std::vector<CodecTagMemb>& tag_members() const { return tag_; }
    const std::vector<CodecFtMemb>& ft_members() const { return ft_; }
    const std::vector<CodecBerMemb>& ber_members() const { return ber_; }
    const std::vector<CodecTableMembIdx>& member_idx() const { return member_idx_; }
    const std::map<std::string, std::vector<std::string>>& userdefine_vec() const { return userdefine_vec_; }
    const std::vector<std::pair<std::string, std::string>>& userdefine_str() const { return userdefine_str_; }

private:
    Renderer() = default;
    class Builder;

    std::uint16_t method_ = 0;
    std::uint16_t root_id_ = 0;
    std::optional<std::string> fname_;
    const std::string* namespace_ = nullptr;
    std::string nsprefix_;
    std::vector<const meta::CodecDesc*> descriptors_;
    std::vector<const meta::CodecValueDesc*> values_;
    std::map<std::string, std::uint16_t> vars_;
    std::vector<meta::CodecExprDesc> expres_;
    std::vector<const meta::CodecDesc*> ordered_;
    std::map<std::string, std::size_t> ordered_map_;
    std::vector<CodecCmMemb> cm_;
    std::vector<CodecOtMemb> ot_;
    std::vector<CodecTagMemb> tag_;
    std::vector<CodecFtMemb> ft_;
    std::vector<CodecBerMemb> ber_;
    std::vector<CodecTableMembIdx> member_idx_;
    std::map<std::string, std::vector<std::string>> userdefine_vec_;
    std::vector<std::pair<std::string, std::string>> userdefine_str_;
};

}  // namespace tessar
