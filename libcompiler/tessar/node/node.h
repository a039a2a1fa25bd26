#pragma once
// Node records: the self-contained, spawned form of a type that the codec
// model reads. All records are plain values; a copy is a deep copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar/expression.h"
#include "tessar/node/tag.h"

namespace tessar::node {

enum class BuiltinKind : std::uint8_t {
    BitString = 0,
    OctetString = 1,
    CharString = 2,
    Null = 3,
    Boolean = 4,
    Enumerated = 5,
    Integer = 6,
    Real = 7,
    Choice = 8,
    Sequence = 9,
    SequenceOf = 10,
};

const char* builtin_kind_name(BuiltinKind k);

// A value with an optional name: a constraint bound, a named number or an
// object-set key.
struct TypeNodeValue {
    std::optional<i128> number;
    std::optional<std::size_t> position;
    std::optional<std::string> name;

    // "5", "lowValue(1)", "IMPORT(maxCount)"; an absent number shows as the
    // largest signed 128-bit value.
    std::string display() const;

    bool operator==(const TypeNodeValue&) const = default;
};

struct TypeNodeSubtypeCstr {
    TypeNodeValue lb;
    TypeNodeValue ub;
    std::optional<std::pair<TypeNodeValue, TypeNodeValue>> narrowed;
    bool extensible = false;
    bool has_additions = false;
    bool import = false;

    // "0..255...(?)", "1..IMPORT(maxCount)[IMPORT]"
    std::string display() const;

    bool operator==(const TypeNodeSubtypeCstr&) const = default;
};

struct TypeNodeContentCstr {
    std::optional<std::string> containing;
    std::optional<std::string> encoded_by;

    bool operator==(const TypeNodeContentCstr&) const = default;
};

// The object-set constraint of a class-field type.
struct TypeNodeObjCstr {
    // The field is an open type: pairs of (key, type name).
    struct TypeCstr {
        std::vector<std::pair<TypeNodeValue, std::string>> objects;
        bool operator==(const TypeCstr&) const = default;
    };
    // The field is a fixed-type value field.
    struct ValueCstr {
        std::vector<TypeNodeValue> values;
        bool is_key = false;
        bool operator==(const ValueCstr&) const = default;
    };
    // The named object set was not resolved.
    struct NotYet {
        bool operator==(const NotYet&) const = default;
    };

    std::variant<TypeCstr, ValueCstr, NotYet> kind;

    bool operator==(const TypeNodeObjCstr&) const = default;
};

struct TypeNodeTagCstr {
    std::optional<std::uint8_t> memb_vtag;
    bool l4list = false;
    bool val_le = false;
    bool tag_le = false;
    bool auto_pad = false;
    std::optional<std::uint8_t> lenlen;
    std::optional<std::uint8_t> vallen;
    // (tag length in bytes, tag value)
    std::optional<std::pair<std::uint8_t, i128>> tag_number;
    LocalTag local_tag;

    bool operator==(const TypeNodeTagCstr&) const = default;
};

// A permitted alphabet by which PER codes the characters of a string: FROM
// in the root of an IA5String, PrintableString or VisibleString constraint,
// without an extension marker of its own. BER and TLV code the characters as
// they are, so only the codec model, which knows each type's transfer syntax,
// can tell whether the alphabet changes the coding.
struct TypeNodeAlphabet {
    std::string type;         // the type whose constraint it is, for messages
    std::string text;         // as written: FROM ("0".."9")
    std::string string_type;  // IA5String, PrintableString or VisibleString

    bool operator==(const TypeNodeAlphabet&) const = default;
};

struct TypeNodeConstraint {
    bool private_tlv = false;
    bool private_per = false;
    bool tag_spread = true;
    std::optional<TypeNodeObjCstr> obj_cstr;
    std::optional<TypeNodeTagCstr> tag_cstr;
    std::optional<TypeNodeSubtypeCstr> subtype_cstr;
    std::optional<TypeNodeContentCstr> content_cstr;
    std::optional<TypeNodeAlphabet> alphabet;

    // All parts absent, no private attributes, tags spread.
    static TypeNodeConstraint empty() { return {}; }

    bool operator==(const TypeNodeConstraint&) const = default;
};

// The encoding-control clauses of a component. An empty list means the
// clause was not written or did not parse.
struct TypeNodeOperation {
    std::vector<ExprItem> export_;  // EXPORT ("export" is a C++ keyword)
    std::vector<ExprItem> when;
    std::vector<ExprItem> exec;

    bool operator==(const TypeNodeOperation&) const = default;
};

struct TypeNodeBuiltin;

// The content of a node: a reference by name or a built-in definition.
class TypeNodeSub {
public:
    struct ByRef {
        std::string name;
        bool operator==(const ByRef&) const = default;
    };
    struct ByDef {
        std::unique_ptr<TypeNodeBuiltin> builtin;
        ByDef() = default;
        explicit ByDef(std::unique_ptr<TypeNodeBuiltin> b) : builtin(std::move(b)) {}
        ByDef(const ByDef& o);
        ByDef& operator=(const ByDef& o);
        ByDef(ByDef&&) noexcept = default;
        ByDef& operator=(ByDef&&) noexcept = default;
        ~ByDef();
        bool operator==(const ByDef& o) const;
    };

    TypeNodeSub() : v_(ByRef{}) {}
    TypeNodeSub(ByRef r) : v_(std::move(r)) {}
    TypeNodeSub(ByDef d) : v_(std::move(d)) {}

    static TypeNodeSub by_ref(std::string name) { return TypeNodeSub(ByRef{std::move(name)}); }
    static TypeNodeSub by_def(TypeNodeBuiltin b);

    bool is_ref() const { return std::holds_alternative<ByRef>(v_); }
    // The referenced name, or null for a definition.
    const std::string* ref_name() const;
    // The definition, or null for a reference (or an empty definition).
    const TypeNodeBuiltin* builtin() const;
    TypeNodeBuiltin* builtin();

    bool operator==(const TypeNodeSub&) const = default;

private:
    std::variant<ByRef, ByDef> v_;
};

struct TypeNode {
    TypeNodeSub sub;
    TypeNodeConstraint constraint;

    bool operator==(const TypeNode&) const = default;
};

struct TypeNodeMember {
    std::string proto_name;
    bool extended = false;
    bool optional = false;
    bool group_ext = false;
    TypeNode refer;
    TypeNodeOperation operation;
    std::size_t position = 0;

    bool operator==(const TypeNodeMember&) const = default;
};

struct TypeNodeBuiltin {
    BuiltinKind asn1type = BuiltinKind::Null;
    bool has_ext = false;
    bool as_group_ext = false;
    // C class name and code of a character string type; ("???", 255) otherwise.
    std::pair<std::string, std::uint8_t> cstring_class{"???", 255};
    std::vector<TypeNodeValue> named_values_root;
    std::vector<TypeNodeValue> named_values_ext;
    std::vector<TypeNodeMember> members;
    TypeNodeConstraint constraint;

    bool operator==(const TypeNodeBuiltin&) const = default;
};

inline TypeNodeSub TypeNodeSub::by_def(TypeNodeBuiltin b) {
    return TypeNodeSub(ByDef(std::make_unique<TypeNodeBuiltin>(std::move(b))));
}

// Debug texts in record form, as used in log lines; write them with
// tessar_log::debug_text or tessar_log::debug_pretty.
void debug_fmt(tessar_log::DebugWriter& w, const LocalTag& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeValue& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeSubtypeCstr& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeContentCstr& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeObjCstr& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeTagCstr& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeConstraint& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeOperation& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeSub& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNode& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeMember& v);
void debug_fmt(tessar_log::DebugWriter& w, const TypeNodeBuiltin& v);

}  // namespace tessar::node
