/*
 * Renders codec descriptors and their members as debug records for log lines, through a
 * DebugWriter that each function drives with begin, field, element and end calls that must stay
 * paired. Each debug_fmt writes one record whose fields follow the struct's own field order.
 * Optional fields go through opt_field, which prints None or a one-element Some tuple. The string
 * helpers at the end only hand the value to tessar_log's generic text and pretty forms.
 */
#include "tessar/meta/dump.h"

namespace tessar::meta {
namespace {

using tessar_log::DebugWriter;

template <class T, class F>
void opt_field(DebugWriter& w, std::string_view name, const std::optional<T>& v, F each) {
    // The field name is written before the presence check, so an absent value still appears as
    // "name: None" and does not vanish from the record.
    w.field(name);
    if (!v) {
        w.raw("None");
        return;
    }
    // A present value becomes a Some tuple with one element, and `each` writes that element
    // itself, so the caller decides how the inner value looks.
    w.begin_tuple("Some");
    w.element();
    each(*v);
    w.end_tuple();
}

}  // namespace

void debug_fmt(DebugWriter& w, const CodecMember& m) {
    w.begin_record("CodecMember");
    w.field("refname", m.refname);
    w.field("name", m.name);
    w.field("display", m.display);
    w.field("macro_display", m.macro_display);
    w.field("present_display", m.present_display);
    // The object key is a three-part tuple, shown as an unnamed tuple inside Some, e.g.
    // Some(("id-x", 12, 1)).
    opt_field(w, "objkey", m.objkey, [&](const CodecObjKey& k) {
        w.begin_tuple("");
        w.element(std::get<0>(k));
        w.element(std::get<1>(k));
        w.element(std::get<2>(k));
        w.end_tuple();
    });
    w.field("attrs", m.attrs);
    w.field("operation", m.operation);
    w.field("comments", m.comments);
    // The check attribute is written raw by its flag name, so it shows unquoted.
    opt_field(w, "preprocess_type", m.preprocess_type, [&](CodecCheckAttr a) { w.raw(flag_name(a)); });
    w.field("preprocess_offset_hint", m.preprocess_offset_hint);
    w.field("memb_idx", m.memb_idx);
    w.field("group_ext_names", m.group_ext_names);
    w.field("local_tag", m.local_tag);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const CodecDesc& d) {
    w.begin_record("CodecDesc");
    w.field("id", d.id);
    w.field("asn1type");
    // asn1type is a pair written as an unnamed two-element tuple after the bare field name;
    // begin_tuple and end_tuple must stay paired or the record would be left open.
    w.begin_tuple("");
    w.element(d.asn1type.first);
    w.element(d.asn1type.second);
    w.end_tuple();
    w.field("name", d.name);
    // The transfer syntax is written raw by its name from context::transfer_syntax_name.
    opt_field(w, "stdoid", d.stdoid, [&](context::TransferSyntax t) { w.raw(context::transfer_syntax_name(t)); });
    w.field("display", d.display);
    w.field("enum_type_display", d.enum_type_display);
    w.field("macro_display", d.macro_display);
    w.field("limit_name", d.limit_name);
    w.field("attrs", d.attrs);
    w.field("extnum", d.extnum);
    w.field("info", d.info);
    w.field("def_info", d.def_info);
    w.field("members", d.members);
    w.field("def_member", d.def_member);
    w.field("named_values", d.named_values);
    w.field("fatt_member_size_hint", d.fatt_member_size_hint);
    w.field("table_constraint_values", d.table_constraint_values);
    w.field("is_key", d.is_key);
    w.field("containing", d.containing);
    w.field("lb", d.lb);
    w.field("ub", d.ub);
    w.field("lb_import", d.lb_import);
    w.field("ub_import", d.ub_import);
    w.field("lb_narrowed", d.lb_narrowed);
    w.field("ub_narrowed", d.ub_narrowed);
    w.field("as_group_ext", d.as_group_ext);
    w.field("tag", d.tag);
    w.field("local_tag", d.local_tag);
    w.field("private", d.private_);
    w.field("l4list", d.l4list);
    w.field("val_le", d.val_le);
    w.field("tag_le", d.tag_le);
    w.field("auto_pad", d.auto_pad);
    w.field("memb_vtag", d.memb_vtag);
    w.field("taglen", d.taglen);
    w.field("lenlen", d.lenlen);
    w.field("vallen", d.vallen);
    w.field("enc", d.enc);
    w.field("dec", d.dec);
    w.end_record();
}

std::string debug_text(const CodecMember& m) { return tessar_log::debug_text(m); }
std::string debug_text(const CodecDesc& d) { return tessar_log::debug_text(d); }
std::string debug_pretty(const CodecDesc& d) { return tessar_log::debug_pretty(d); }

}  // namespace tessar::meta
