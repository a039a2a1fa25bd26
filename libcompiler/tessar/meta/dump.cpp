#include "tessar/meta/dump.h"

#include <utility>
#include <vector>

#include "tessar/node/debug.h"

namespace tessar::meta {
namespace {

using node::debug_bool;
using node::debug_list;
using node::debug_opt;
using node::debug_quote;
using node::i128_text;

std::string num(std::uint64_t v) { return std::to_string(v); }
std::string quote(const std::string& s) { return debug_quote(s); }
std::string opt_text(const std::optional<std::string>& v) { return debug_opt(v, quote); }
std::string opt_i128(const std::optional<i128>& v) { return debug_opt(v, [](i128 x) { return i128_text(x); }); }

using Fields = std::vector<std::pair<const char*, std::string>>;

Fields desc_fields(const CodecDesc& d) {
    return {
        {"id", num(d.id)},
        {"asn1type", "(" + quote(std::string(d.asn1type.first)) + ", " + num(d.asn1type.second) + ")"},
        {"name", quote(d.name)},
        {"stdoid", debug_opt(d.stdoid, [](context::TransferSyntax t) { return std::string(context::transfer_syntax_name(t)); })},
        {"display", opt_text(d.display)},
        {"enum_type_display", opt_text(d.enum_type_display)},
        {"macro_display", opt_text(d.macro_display)},
        {"limit_name", opt_text(d.limit_name)},
        {"attrs", debug_text(d.attrs)},
        {"extnum", num(d.extnum)},
        {"info", debug_text(d.info)},
        {"def_info", debug_text(d.def_info)},
        {"members", debug_list(d.members, [](const CodecMember& m) { return debug_text(m); })},
        {"def_member", debug_opt(d.def_member, [](const CodecMember& m) { return debug_text(m); })},
        {"named_values", debug_list(d.named_values, [](const CodecNamedValue& v) { return debug_text(v); })},
        {"fatt_member_size_hint", opt_text(d.fatt_member_size_hint)},
        {"table_constraint_values", debug_list(d.table_constraint_values, [](i128 x) { return i128_text(x); })},
        {"is_key", debug_bool(d.is_key)},
        {"containing", opt_text(d.containing)},
        {"lb", opt_i128(d.lb)},
        {"ub", opt_i128(d.ub)},
        {"lb_import", opt_text(d.lb_import)},
        {"ub_import", opt_text(d.ub_import)},
        {"lb_narrowed", opt_i128(d.lb_narrowed)},
        {"ub_narrowed", opt_i128(d.ub_narrowed)},
        {"as_group_ext", debug_bool(d.as_group_ext)},
        {"tag", num(d.tag)},
        {"local_tag", node::debug_text(d.local_tag)},
        {"private", debug_bool(d.private_)},
        {"l4list", debug_bool(d.l4list)},
        {"val_le", debug_bool(d.val_le)},
        {"tag_le", debug_bool(d.tag_le)},
        {"auto_pad", debug_bool(d.auto_pad)},
        {"memb_vtag", debug_opt(d.memb_vtag, [](std::uint8_t v) { return num(v); })},
        {"taglen", num(d.taglen)},
        {"lenlen", num(d.lenlen)},
        {"vallen", num(d.vallen)},
        {"enc", opt_text(d.enc)},
        {"dec", opt_text(d.dec)},
    };
}

}  // namespace

std::string debug_text(const CodecMember& m) {
    return node::DebugRecord("CodecMember")
        .field("refname", quote(m.refname))
        .field("name", quote(m.name))
        .field("display", opt_text(m.display))
        .field("macro_display", opt_text(m.macro_display))
        .field("present_display", opt_text(m.present_display))
        .field("objkey", debug_opt(m.objkey,
                                   [](const CodecObjKey& k) {
                                       return "(" + quote(std::get<0>(k)) + ", " + num(std::get<1>(k)) + ", " +
                                              num(std::get<2>(k)) + ")";
                                   }))
        .field("attrs", debug_text(m.attrs))
        .field("operation", node::debug_text(m.operation))
        .field("comments", debug_text(m.comments))
        .field("preprocess_type", debug_opt(m.preprocess_type, [](CodecCheckAttr a) { return std::string(flag_name(a)); }))
        .field("preprocess_offset_hint", opt_text(m.preprocess_offset_hint))
        .field("memb_idx", debug_opt(m.memb_idx, [](std::size_t v) { return num(v); }))
        .field("group_ext_names", debug_list(m.group_ext_names, quote))
        .field("local_tag", node::debug_text(m.local_tag))
        .str();
}

std::string debug_text(const CodecDesc& d) {
    node::DebugRecord r("CodecDesc");
    for (const auto& [name, value] : desc_fields(d)) r.field(name, value);
    return r.str();
}

std::string debug_pretty(const CodecDesc& d) {
    std::string s = "CodecDesc {\n";
    for (const auto& [name, value] : desc_fields(d)) {
        s += "    ";
        s += name;
        s += ": ";
        s += value;
        s += ",\n";
    }
    s += "}";
    return s;
}

}  // namespace tessar::meta
