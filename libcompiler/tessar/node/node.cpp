/*
 * Names the built-in kinds, gives the definition branch of TypeNodeSub its deep copy and content
 * comparison, and writes the display and debug texts of node records. The record overloads open a
 * record or tuple on the DebugWriter, write their fields in a fixed order and hand nested parts to
 * their own overloads, so a whole TypeNode comes out as one nested line. Value-like parts (local
 * tags, values, ranges) are written raw as their display text instead of as records.
 */
#include "tessar/node/node.h"

#include <limits>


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
    // A value outside the listed enumerators falls through the switch and shows as "?".
    return "?";
}

// --- deep copy of a definition -------------------------------------------

TypeNodeSub::ByDef::ByDef(const ByDef& o)
    : builtin(o.builtin ? std::make_unique<TypeNodeBuiltin>(*o.builtin) : nullptr) {}

// Assignment clones the pointed-to builtin just as the copy constructor does, so two copies never
// share a TypeNodeBuiltin; the self check skips a needless clone.
TypeNodeSub::ByDef& TypeNodeSub::ByDef::operator=(const ByDef& o) {
    if (this != &o) builtin = o.builtin ? std::make_unique<TypeNodeBuiltin>(*o.builtin) : nullptr;
    return *this;
}

// Defined here rather than in the header because TypeNodeBuiltin is only forward-declared where
// ByDef is declared, and destroying a unique_ptr needs the complete type.
TypeNodeSub::ByDef::~ByDef() = default;

bool TypeNodeSub::ByDef::operator==(const ByDef& o) const {
    // Two empty definitions are equal and an empty one never equals a filled one; otherwise the
    // builtins compare by content, so a deep copy compares equal to its source.
    if (!builtin || !o.builtin) return builtin == o.builtin;
    return *builtin == *o.builtin;
}

const std::string* TypeNodeSub::ref_name() const {
    // get_if yields null when the variant holds ByDef, and that null becomes the result.
    const auto* r = std::get_if<ByRef>(&v_);
    return r ? &r->name : nullptr;
}

const TypeNodeBuiltin* TypeNodeSub::builtin() const {
    // The result is null both for a reference and for a ByDef whose pointer is empty, such as a
    // default-constructed ByDef.
    const auto* d = std::get_if<ByDef>(&v_);
    return d ? d->builtin.get() : nullptr;
}

// Mutable access to the same builtin, which lets callers edit a definition in place, as the
// deep-copy test does through a copy.
TypeNodeBuiltin* TypeNodeSub::builtin() {
    auto* d = std::get_if<ByDef>(&v_);
    return d ? d->builtin.get() : nullptr;
}

// --- display texts ---------------------------------------------------------

std::string TypeNodeValue::display() const {
    // Without a name the text is the bare number; an absent number shows as the largest i128,
    // 170141183460469231731687303715884105727. The position is never part of the text.
    if (!name) return tessar_log::to_decimal(number ? *number : std::numeric_limits<i128>::max());
    // A name with a number gives name(number), e.g. lowValue(1); a name alone is an imported
    // value, e.g. IMPORT(maxCount).
    if (number) return *name + "(" + tessar_log::to_decimal(*number) + ")";
    return "IMPORT(" + *name + ")";
}

std::string TypeNodeSubtypeCstr::display() const {
    // Suffixes follow the bounds in a fixed order: ... for extensible, (?) for additions, [IMPORT]
    // for an import, e.g. -5..IMPORT(top)...(?)[IMPORT].
    std::string s = lb.display() + ".." + ub.display();
    if (extensible) s += "...";
    if (has_additions) s += "(?)";
    if (import) s += "[IMPORT]";
    return s;
}

// --- debug texts -----------------------------------------------------------

using tessar_log::DebugWriter;

// These three are written raw, so a range appears as its display text, e.g. subtype_cstr:
// Some(0..3).
void debug_fmt(DebugWriter& w, const LocalTag& v) { w.raw(v.display()); }
void debug_fmt(DebugWriter& w, const TypeNodeValue& v) { w.raw(v.display()); }
void debug_fmt(DebugWriter& w, const TypeNodeSubtypeCstr& v) { w.raw(v.display()); }

void debug_fmt(DebugWriter& w, const TypeNodeContentCstr& v) {
    // The test expects optional strings as Some("Inner") or None: containing: Some("Inner"),
    // encoded_by: None.
    w.begin_record("TypeNodeContentCstr");
    w.field("containing", v.containing);
    w.field("encoded_by", v.encoded_by);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeObjCstr& v) {
    // Each variant alternative prints as a tuple named after it; NotYet carries no data and prints
    // as the bare word.
    if (const auto* t = std::get_if<TypeNodeObjCstr::TypeCstr>(&v.kind)) {
        w.begin_tuple("TypeCstr");
        w.element();
        // The bare element() opens a slot that the list below fills by hand, and each (key, type
        // name) pair is an unnamed tuple, giving TypeCstr([(id-x(1), "Cause")]).
        w.begin_list();
        for (const auto& [key, type_name] : t->objects) {
            w.item();
            w.begin_tuple("");
            w.element(key);
            w.element(type_name);
            w.end_tuple();
        }
        w.end_list();
        w.end_tuple();
    } else if (const auto* c = std::get_if<TypeNodeObjCstr::ValueCstr>(&v.kind)) {
        w.begin_tuple("ValueCstr");
        w.element(c->values);
        w.element(c->is_key);
        w.end_tuple();
    } else {
        w.raw("NotYet");
    }
}

void debug_fmt(DebugWriter& w, const TypeNodeTagCstr& v) {
    w.begin_record("TypeNodeTagCstr");
    w.field("memb_vtag", v.memb_vtag);
    w.field("l4list", v.l4list);
    w.field("val_le", v.val_le);
    w.field("tag_le", v.tag_le);
    w.field("auto_pad", v.auto_pad);
    w.field("lenlen", v.lenlen);
    w.field("vallen", v.vallen);
    // tag_number is a pair inside an optional, so it is written by hand as a Some tuple holding an
    // unnamed pair: Some((8, 30)).
    w.field("tag_number");
    if (v.tag_number) {
        w.begin_tuple("Some");
        w.element();
        w.begin_tuple("");
        w.element(v.tag_number->first);
        w.element(v.tag_number->second);
        w.end_tuple();
        w.end_tuple();
    } else {
        w.raw("None");
    }
    w.field("local_tag", v.local_tag);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeConstraint& v) {
    w.begin_record("TypeNodeConstraint");
    w.field("private_tlv", v.private_tlv);
    w.field("private_per", v.private_per);
    w.field("tag_spread", v.tag_spread);
    w.field("obj_cstr", v.obj_cstr);
    w.field("tag_cstr", v.tag_cstr);
    w.field("subtype_cstr", v.subtype_cstr);
    w.field("content_cstr", v.content_cstr);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeOperation& v) {
    w.begin_record("TypeNodeOperation");
    w.field("export", v.export_);
    w.field("when", v.when);
    w.field("exec", v.exec);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeSub& v) {
    // A reference prints only its quoted name, e.g. ByRef("Other"); a definition prints the nested
    // builtin, or None when its pointer is empty.
    if (const auto* n = v.ref_name()) {
        w.begin_tuple("ByRef");
        w.element(*n);
        w.end_tuple();
        return;
    }
    w.begin_tuple("ByDef");
    w.element();
    if (const auto* b = v.builtin()) {
        // Recursion here, and through each member's refer node, prints a nested definition in
        // full.
        debug_fmt(w, *b);
    } else {
        w.raw("None");
    }
    w.end_tuple();
}

void debug_fmt(DebugWriter& w, const TypeNode& v) {
    w.begin_record("TypeNode");
    w.field("sub", v.sub);
    w.field("constraint", v.constraint);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeMember& v) {
    w.begin_record("TypeNodeMember");
    w.field("proto_name", v.proto_name);
    w.field("extended", v.extended);
    w.field("optional", v.optional);
    w.field("group_ext", v.group_ext);
    w.field("refer", v.refer);
    w.field("operation", v.operation);
    w.field("position", v.position);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const TypeNodeBuiltin& v) {
    w.begin_record("TypeNodeBuiltin");
    // The kind is written raw by name, so it appears unquoted, e.g. asn1type: Enumerated.
    w.field("asn1type");
    w.raw(builtin_kind_name(v.asn1type));
    w.field("has_ext", v.has_ext);
    w.field("as_group_ext", v.as_group_ext);
    w.field("cstring_class");
    w.begin_tuple("");
    w.element(v.cstring_class.first);
    w.element(v.cstring_class.second);
    w.end_tuple();
    w.field("named_values_root", v.named_values_root);
    w.field("named_values_ext", v.named_values_ext);
    w.field("members", v.members);
    w.field("constraint", v.constraint);
    w.end_record();
}

}  // namespace tessar::node
