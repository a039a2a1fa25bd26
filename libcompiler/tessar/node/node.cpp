#include "tessar/node/node.h"

#include <cstdio>
#include <limits>

#include "tessar/node/debug.h"
#include "tessar/node/expr_text.h"

namespace tessar::node {

const char* builtin_kind_name(BuiltinKind k) {
    switch (k) {
    case BuiltinKind::BitString: return "BitString";
    case BuiltinKind::OctetString: return "OctetString";
    case BuiltinKind::CharString: return "CharString";
    case BuiltinKind::Null: return "Null";
    case BuiltinKind::Boolean: return "Boolean";
    case BuiltinKind::Enumerated: return "Enumerated";
    case BuiltinKind::Integer: return "Integer";
    case BuiltinKind::Real: return "Real";
    case BuiltinKind::Choice: return "Choice";
    case BuiltinKind::Sequence: return "Sequence";
    case BuiltinKind::SequenceOf: return "SequenceOf";
    }
    return "?";
}

// --- deep copy of a definition -------------------------------------------

TypeNodeSub::ByDef::ByDef(const ByDef& o)
    : builtin(o.builtin ? std::make_unique<TypeNodeBuiltin>(*o.builtin) : nullptr) {}

TypeNodeSub::ByDef& TypeNodeSub::ByDef::operator=(const ByDef& o) {
    if (this != &o) builtin = o.builtin ? std::make_unique<TypeNodeBuiltin>(*o.builtin) : nullptr;
    return *this;
}

TypeNodeSub::ByDef::~ByDef() = default;

bool TypeNodeSub::ByDef::operator==(const ByDef& o) const {
    if (!builtin || !o.builtin) return builtin == o.builtin;
    return *builtin == *o.builtin;
}

const std::string* TypeNodeSub::ref_name() const {
    const auto* r = std::get_if<ByRef>(&v_);
    return r ? &r->name : nullptr;
}

const TypeNodeBuiltin* TypeNodeSub::builtin() const {
    const auto* d = std::get_if<ByDef>(&v_);
    return d ? d->builtin.get() : nullptr;
}

TypeNodeBuiltin* TypeNodeSub::builtin() {
    auto* d = std::get_if<ByDef>(&v_);
    return d ? d->builtin.get() : nullptr;
}

// --- display texts ---------------------------------------------------------

std::string TypeNodeValue::display() const {
    if (!name) return i128_text(number ? *number : std::numeric_limits<i128>::max());
    if (number) return *name + "(" + i128_text(*number) + ")";
    return "IMPORT(" + *name + ")";
}

std::string TypeNodeSubtypeCstr::display() const {
    std::string s = lb.display() + ".." + ub.display();
    if (extensible) s += "...";
    if (has_additions) s += "(?)";
    if (import) s += "[IMPORT]";
    return s;
}

// --- debug texts -----------------------------------------------------------

std::string debug_quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string debug_text(const LocalTag& v) { return v.display(); }
std::string debug_text(const TypeNodeValue& v) { return v.display(); }
std::string debug_text(const TypeNodeSubtypeCstr& v) { return v.display(); }

std::string debug_text(const TypeNodeContentCstr& v) {
    return DebugRecord("TypeNodeContentCstr")
        .field("containing", debug_opt(v.containing, debug_quote))
        .field("encoded_by", debug_opt(v.encoded_by, debug_quote))
        .str();
}

std::string debug_text(const TypeNodeObjCstr& v) {
    if (const auto* t = std::get_if<TypeNodeObjCstr::TypeCstr>(&v.kind)) {
        return "TypeCstr(" + debug_list(t->objects, [](const auto& p) {
                   return "(" + p.first.display() + ", " + debug_quote(p.second) + ")";
               }) + ")";
    }
    if (const auto* c = std::get_if<TypeNodeObjCstr::ValueCstr>(&v.kind)) {
        return "ValueCstr(" + debug_list(c->values, [](const TypeNodeValue& x) { return x.display(); }) + ", " +
               (c->is_key ? "true" : "false") + ")";
    }
    return "NotYet";
}

std::string debug_text(const TypeNodeTagCstr& v) {
    auto u8 = [](std::uint8_t b) { return std::to_string(b); };
    return DebugRecord("TypeNodeTagCstr")
        .field("memb_vtag", debug_opt(v.memb_vtag, u8))
        .field("l4list", debug_bool(v.l4list))
        .field("val_le", debug_bool(v.val_le))
        .field("tag_le", debug_bool(v.tag_le))
        .field("auto_pad", debug_bool(v.auto_pad))
        .field("lenlen", debug_opt(v.lenlen, u8))
        .field("vallen", debug_opt(v.vallen, u8))
        .field("tag_number", debug_opt(v.tag_number,
                                       [](const std::pair<std::uint8_t, i128>& p) {
                                           return "(" + std::to_string(p.first) + ", " + i128_text(p.second) + ")";
                                       }))
        .field("local_tag", v.local_tag.display())
        .str();
}

std::string debug_text(const TypeNodeConstraint& v) {
    return DebugRecord("TypeNodeConstraint")
        .field("private_tlv", debug_bool(v.private_tlv))
        .field("private_per", debug_bool(v.private_per))
        .field("tag_spread", debug_bool(v.tag_spread))
        .field("obj_cstr", debug_opt(v.obj_cstr, [](const TypeNodeObjCstr& x) { return debug_text(x); }))
        .field("tag_cstr", debug_opt(v.tag_cstr, [](const TypeNodeTagCstr& x) { return debug_text(x); }))
        .field("subtype_cstr", debug_opt(v.subtype_cstr, [](const TypeNodeSubtypeCstr& x) { return x.display(); }))
        .field("content_cstr", debug_opt(v.content_cstr, [](const TypeNodeContentCstr& x) { return debug_text(x); }))
        .str();
}

std::string debug_text(const TypeNodeOperation& v) {
    auto items = [](const std::vector<ExprItem>& l) { return debug_list(l, expr_item_text); };
    return DebugRecord("TypeNodeOperation")
        .field("export", items(v.export_))
        .field("when", items(v.when))
        .field("exec", items(v.exec))
        .str();
}

std::string debug_text(const TypeNodeSub& v) {
    if (const auto* n = v.ref_name()) return "ByRef(" + debug_quote(*n) + ")";
    const auto* b = v.builtin();
    return "ByDef(" + (b ? debug_text(*b) : std::string("None")) + ")";
}

std::string debug_text(const TypeNode& v) {
    return DebugRecord("TypeNode").field("sub", debug_text(v.sub)).field("constraint", debug_text(v.constraint)).str();
}

std::string debug_text(const TypeNodeMember& v) {
    return DebugRecord("TypeNodeMember")
        .field("proto_name", debug_quote(v.proto_name))
        .field("extended", debug_bool(v.extended))
        .field("optional", debug_bool(v.optional))
        .field("group_ext", debug_bool(v.group_ext))
        .field("refer", debug_text(v.refer))
        .field("operation", debug_text(v.operation))
        .field("position", std::to_string(v.position))
        .str();
}

std::string debug_text(const TypeNodeBuiltin& v) {
    auto value = [](const TypeNodeValue& x) { return x.display(); };
    return DebugRecord("TypeNodeBuiltin")
        .field("asn1type", builtin_kind_name(v.asn1type))
        .field("has_ext", debug_bool(v.has_ext))
        .field("as_group_ext", debug_bool(v.as_group_ext))
        .field("cstring_class",
               "(" + debug_quote(v.cstring_class.first) + ", " + std::to_string(v.cstring_class.second) + ")")
        .field("named_values_root", debug_list(v.named_values_root, value))
        .field("named_values_ext", debug_list(v.named_values_ext, value))
        .field("members", debug_list(v.members, [](const TypeNodeMember& m) { return debug_text(m); }))
        .field("constraint", debug_text(v.constraint))
        .str();
}

}  // namespace tessar::node
