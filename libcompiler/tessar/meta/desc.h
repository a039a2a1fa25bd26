#pragma once
// Records of the codec model: descriptors, members, named values, the kind
// payload, and the value records. Plain values; a copy is a deep copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tessar/comment.h"
#include "tessar/context.h"
#include "tessar/meta/attr.h"
#include "tessar/node/node.h"

namespace tessar::meta {

using tessar_log::i128;
using node::LocalTag;
using node::TypeNodeOperation;

// Kind of a descriptor with its payload.
struct CodecDescInfo {
    struct Vbitstr {
        std::uint8_t width = 0;  // C integer width of a small fixed-size BIT STRING, 0 = bit buffer
        std::uint8_t named = 0;  // bits the named bits span: the highest named bit + 1
        bool operator==(const Vbitstr&) const = default;
    };
    struct Voctstr {
        std::uint8_t width = 0;
        std::uint8_t info = 0;
        bool operator==(const Voctstr&) const = default;
    };
    struct Vcharstr {
        std::pair<std::string, std::uint8_t> cstring_class;
        std::uint8_t info = 0;
        bool operator==(const Vcharstr&) const = default;
    };
    struct Vnull {
        bool operator==(const Vnull&) const = default;
    };
    struct Vbool {
        bool operator==(const Vbool&) const = default;
    };
    struct Venum {
        std::uint8_t last = 0;
        std::uint8_t info = 0;
        bool operator==(const Venum&) const = default;
    };
    struct Vint {
        std::int8_t code = 0;  // 1, 2, 4, 8 unsigned; -1, -2, -4, -8 signed
        bool operator==(const Vint&) const = default;
    };
    struct Vreal {
        bool operator==(const Vreal&) const = default;
    };
    struct Vchoice {
        std::uint8_t root = 0;
        bool operator==(const Vchoice&) const = default;
    };
    struct Vstru {
        std::uint8_t root_optional = 0;
        std::uint8_t ext_optional = 0;
        bool operator==(const Vstru&) const = default;
    };
    struct Vlist {
        bool fixed = false;
        bool operator==(const Vlist&) const = default;
    };
    struct Vopentype {
        bool operator==(const Vopentype&) const = default;
    };
    struct Valias {
        std::uint16_t target = 0;
        bool operator==(const Valias&) const = default;
    };
    struct Vpdustru {
        bool operator==(const Vpdustru&) const = default;
    };

    using Kind = std::variant<Vbitstr, Voctstr, Vcharstr, Vnull, Vbool, Venum, Vint, Vreal, Vchoice, Vstru, Vlist,
                              Vopentype, Valias, Vpdustru>;
    Kind v = Vnull{};

    CodecDescInfo() = default;
    template <class K, class = std::enable_if_t<!std::is_same_v<std::decay_t<K>, CodecDescInfo>>>
    CodecDescInfo(K k) : v(std::move(k)) {}

    template <class K>
    bool is() const { return std::holds_alternative<K>(v); }
    template <class K>
    const K* get() const { return std::get_if<K>(&v); }
    template <class K>
    K* get() { return std::get_if<K>(&v); }

    // 0 (Vbitstr) .. 13 (Vpdustru)
    std::size_t index() const { return v.index(); }
    const char* kind_name() const;

    bool operator==(const CodecDescInfo&) const = default;
};

// The built-in type code of a descriptor of this kind: the macro that the C
// tables write and its number (type_codes.def).
using Asn1Type = std::pair<std::string_view, std::uint8_t>;
Asn1Type asn1type_of(const CodecDescInfo& info);

using tessar::CodecComments;

// (key name, key number, position of the object in its set)
using CodecObjKey = std::tuple<std::string, std::uint16_t, std::uint16_t>;

struct CodecMember {
    std::string refname;
    std::string name;
    std::optional<std::string> display;
    std::optional<std::string> macro_display;
    std::optional<std::string> present_display;
    std::optional<CodecObjKey> objkey;
    CodecAttrs<CodecMemberAttr> attrs;
    TypeNodeOperation operation;
    CodecComments comments;
    std::optional<CodecCheckAttr> preprocess_type;
    std::optional<std::string> preprocess_offset_hint;
    std::optional<std::size_t> memb_idx;
    std::vector<std::string> group_ext_names;
    LocalTag local_tag;

    // A member with the given values and an index; everything else empty.
    static CodecMember create(std::string refname, std::string name, std::optional<CodecCheckAttr> preprocess_type,
                              std::optional<std::string> preprocess_offset_hint, std::size_t memb_idx);
    // Member of a constructed type, referring to the descriptor named `refname`.
    static CodecMember from_node(const node::TypeNodeMember& m, const std::string& refname);
    // Member of an open type for one object of its object set.
    static CodecMember for_object(const std::string& type_name, const std::string& key_name, std::uint16_t key,
                                  std::uint16_t position);

    bool operator==(const CodecMember&) const = default;
};

struct CodecNamedValue {
    std::string name;
    i128 value = 0;
    std::optional<std::string> display;
    CodecComments comments;

    void set_display(const std::string& text) { display = text; }

    bool operator==(const CodecNamedValue&) const = default;
};

struct CodecDesc {
    std::uint16_t id = 0;
    Asn1Type asn1type = asn1type_of(CodecDescInfo::Vnull{});
    std::string name;
    std::optional<context::TransferSyntax> stdoid;
    std::optional<std::string> display;
    std::optional<std::string> enum_type_display;
    std::optional<std::string> macro_display;
    std::optional<std::string> limit_name;
    CodecAttrs<CodecTypeAttr> attrs;
    std::uint8_t extnum = 0;
    CodecDescInfo info;
    CodecDescInfo def_info;
    std::vector<CodecMember> members;
    std::optional<CodecMember> def_member;
    std::vector<CodecNamedValue> named_values;
    std::optional<std::string> fatt_member_size_hint;
    std::vector<i128> table_constraint_values;
    bool is_key = false;
    std::optional<std::string> containing;
    std::optional<i128> lb;
    std::optional<i128> ub;
    std::optional<std::string> lb_import;
    std::optional<std::string> ub_import;
    std::optional<i128> lb_narrowed;
    std::optional<i128> ub_narrowed;
    bool as_group_ext = false;
    std::uint64_t tag = 0;
    LocalTag local_tag;
    bool private_ = false;  // "private" is a C++ keyword
    bool l4list = false;
    bool val_le = false;
    bool tag_le = false;
    bool auto_pad = false;
    std::optional<std::uint8_t> memb_vtag;
    std::uint8_t taglen = 0;
    std::uint8_t lenlen = 0;
    std::uint8_t vallen = 0;
    std::optional<std::string> enc;
    std::optional<std::string> dec;
    // A permitted alphabet by which PER would code the characters; the rules
    // pass refuses it where the transfer syntax is PER.
    std::optional<node::TypeNodeAlphabet> alphabet;

    // C width and fixed-size integer form of INTEGER, OCTET STRING and BIT STRING.
    static void settle_ctype(CodecDesc& desc);
    // TLV transfer syntax and bounds of a descriptor with private attributes.
    static void check_private(CodecDesc& desc);
    // EPER transfer syntax and bounds of a private INTEGER.
    static void check_eper_int(CodecDesc& desc);
    // Named bits that EPER cannot express.
    static void check_eper_bitstr(const CodecDesc& desc);

    bool operator==(const CodecDesc&) const = default;
};

// Debug texts used in log lines.
void debug_fmt(tessar_log::DebugWriter& w, const CodecNamedValue& v);
void debug_fmt(tessar_log::DebugWriter& w, const CodecDescInfo& i);
std::string debug_text(const CodecComments& c);
std::string debug_text(const CodecNamedValue& v);
std::string debug_text(const CodecDescInfo& i);

// --- value records ---------------------------------------------------------

struct CodecEncodedValue {
    std::string name;
    std::string encoded_by;
    std::vector<std::string> data;
    bool operator==(const CodecEncodedValue&) const = default;
};

struct CodecValueMember;

struct CodecValue {
    std::optional<std::string> refer;
    std::optional<CodecDesc> desc;
    // (position of the member in desc.members, the component value)
    std::vector<CodecValueMember> members;
    std::uint64_t bitlen = 0;
    std::optional<std::vector<std::string>> strdata;
    std::optional<i128> intdata;
    std::optional<double> f64data;
};

struct CodecValueMember {
    std::size_t index = 0;
    CodecValue value;
};

struct CodecValueDesc {
    std::string name;
    std::optional<std::string> display;
    std::optional<CodecEncodedValue> encode_into;
    CodecValue valuedef;
};

struct CodecExprDesc {
    struct VarId {
        std::uint16_t number = 0;
        std::string name;
        bool operator==(const VarId&) const = default;
    };
    struct Value {
        std::int32_t value = 0;
        bool operator==(const Value&) const = default;
    };
    struct Op {
        std::string op;
        std::string text;
        bool operator==(const Op&) const = default;
    };
    std::variant<VarId, Value, Op> v;
    bool operator==(const CodecExprDesc&) const = default;
};

}  // namespace tessar::meta
