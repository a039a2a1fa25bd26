#include "pipeline.h"

#include <algorithm>
#include <map>

#include "tessar/meta/builder.h"
#include "tessar/meta/json.h"
#include "tessar/rules/rule.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/support.h"
#include "xcompiler/style.h"

namespace pipeline {

using namespace tessar::meta;
using tessar::context::EncodeMethod;
using tessar::context::TransferSyntax;
using tessar::json::Array;
using tessar::json::Object;
using tessar::json::Value;
using D = CodecDescInfo;

void apply_naming(std::vector<CodecDesc>& descs, NamingStyle& style) {
    for (CodecDesc& d : descs) {
        const std::string display = style.type_display(d);
        d.macro_display = style.type_macro_display(d);
        for (CodecMember& m : d.members) {
            m.display = style.member_display(display, m.name, m.refname);
            if (d.info.is<D::Vchoice>() || d.info.is<D::Vopentype>())
                m.macro_display = style.member_macro_display(display, m.name, m.refname);
            m.present_display = style.member_present_display(display, m.name, m.refname);
        }
        style.named_value_displays(display, d.named_values);
        if (d.info.is<D::Vbitstr>()) {
            d.limit_name = style.limit_name(d.name, d.ub ? std::optional<i128>((*d.ub + 7) / 8) : std::nullopt);
        } else if (d.info.is<D::Voctstr>() || d.info.is<D::Vcharstr>() || d.info.is<D::Vlist>()) {
            d.limit_name = style.limit_name(d.name, d.ub);
        } else if (d.info.is<D::Venum>()) {
            d.enum_type_display = style.enum_type_display(d);
        } else {
            d.limit_name = "0";
        }
        d.display = display;
    }
}

Model build(std::string_view text, EncodeMethod method) {
    Model out;
    auto parsed = tessar::syntax::parse_one(tessar::Rule::AsnFile, text);
    if (!parsed) return {{}, "parse failed"};
    auto set = tessar::syntax::ModuleSet::from_file(*parsed);
    if (!set) return {{}, debug_text(set.error())};
    if (auto r = set->resolve(); !r) return {{}, debug_text(r.error())};
    std::vector<tessar::node::SpawnedType> types;
    if (auto r = set->spawn_types(types); !r) return {{}, debug_text(r.error())};
    auto descs = DescBuilder::build_all(types);
    if (!descs) return {{}, debug_text(descs.error())};
    out.descs = std::move(descs.value());
    for (CodecDesc& d : out.descs) CodecDesc::settle_ctype(d);
    tessar_cli::cc::CcStyle style;
    apply_naming(out.descs, style);

    const auto rules = tessar::rules::make_rules();
    std::vector<std::pair<std::size_t, std::size_t>> aliases;
    for (std::size_t i = 0; i < out.descs.size(); ++i) {
        CodecDesc& d = out.descs[i];
        if (d.private_) CodecDesc::check_private(d);
        if (!d.stdoid) {
            d.stdoid = method == EncodeMethod::Uper  ? TransferSyntax::IsoItuTAsn1PerBasicUnaligned
                       : method == EncodeMethod::Ber ? TransferSyntax::IsoItuTAsn1Ber
                                                     : TransferSyntax::IsoItuTAsn1PerBasicAligned;
        }
        if (d.info.is<D::Vchoice>()) d.taglen = d.lenlen = d.vallen = 0;
    }
    for (std::size_t i = 0; i < out.descs.size(); ++i) {
        CodecDesc& d = out.descs[i];
        if (const auto* a = d.info.get<D::Valias>()) {
            aliases.push_back({i, a->target});
            continue;
        }
        std::size_t rule = 0;
        switch (*d.stdoid) {
        case TransferSyntax::ZentorTlv: rule = 1; break;
        case TransferSyntax::ZentorEper: rule = 2; break;
        case TransferSyntax::IsoItuTAsn1Ber: rule = 3; break;
        default: break;
        }
        auto names = rules[rule]->method_names(d);
        if (!names) return {{}, debug_text(names.error())};
        d.enc = names->enc;
        d.dec = names->dec;
    }
    for (auto& [a, target] : aliases) {
        std::size_t f = target;
        for (int guard = 0; guard < 1000; ++guard) {
            auto next = std::find_if(aliases.begin(), aliases.end(), [&](const auto& p) { return p.first == f; });
            if (next == aliases.end()) break;
            f = next->second;
        }
        out.descs[a].enc = out.descs[f].enc;
        out.descs[a].dec = out.descs[f].dec;
        out.descs[a].def_info = out.descs[f].info;
    }
    return out;
}

Value render_context(const std::vector<CodecDesc>& ds, const std::vector<CodecValueDesc>& vals, int method,
                     const std::string& ns) {
    std::map<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < ds.size(); ++i) by_name[ds[i].name] = i;

    // Post-order marks: every descriptor after the types of its members.
    std::vector<std::uint32_t> mark(ds.size(), 0);
    std::uint32_t counter = 1;
    auto walk = [&](auto&& self, std::size_t i) -> void {
        if (mark[i]) return;
        mark[i] = counter;
        const CodecDesc& d = ds[i];
        auto visit = [&](const std::string& ref) {
            if (auto it = by_name.find(ref); it != by_name.end()) self(self, it->second);
        };
        if (!d.members.empty()) {
            if (d.info.is<D::Valias>() && d.def_member) {
                visit(d.def_member->refname);
            } else {
                for (const auto& m : d.members) visit(m.refname);
            }
        } else if (d.def_member) {
            visit(d.def_member->refname);
        }
        mark[i] = counter++;
    };
    for (std::size_t i = 0; i < ds.size(); ++i) walk(walk, i);
    std::vector<std::size_t> order(ds.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return mark[a] < mark[b]; });

    Object ctx;
    ctx.set("method", method);
    ctx.set("root_id", 0);
    ctx.set("fname", nullptr);
    ctx.set("namespace", ns);
    ctx.set("nsprefix", ns);
    Array descs, ordered;
    Object ordered_map;
    for (const CodecDesc& d : ds) descs.push_back(to_json(d));
    for (std::size_t p = 0; p < order.size(); ++p) {
        ordered.push_back(descs[order[p]]);
        ordered_map.set(ds[order[p]].name, static_cast<int>(p));
    }
    ctx.set("descriptors", descs);
    Array values;
    for (const auto& v : vals) values.push_back(to_json(v));
    ctx.set("values", values);
    ctx.set("vars", Object{});
    ctx.set("expres", Array{});
    ctx.set("ordered_descriptors", ordered);
    ctx.set("ordered_map", ordered_map);

    Array cm, ot, ber;
    std::vector<Value> member_idx(ds.size(), Value("NoMember"));
    for (std::size_t i : order) {
        const CodecDesc& d = ds[i];
        if (d.members.empty()) continue;
        const bool to_ot = method != 2 && d.members[0].objkey.has_value();
        Array& table = method == 2 ? ber : to_ot ? ot : cm;
        const char* key = method == 2 ? "MembIdxBer" : to_ot ? "MembIdxOt" : "MembIdxCm";
        if (const auto* a = d.info.get<D::Valias>(); a && !to_ot) {
            std::size_t t = a->target;
            while (const auto* next = ds[t].info.get<D::Valias>()) t = next->target;
            member_idx[i] = member_idx[t];
            continue;
        }
        member_idx[i] = Object{{key, static_cast<int>(table.size())}};
        int presence = 0;
        for (const CodecMember& m : d.members) {
            Object rec;
            rec.set("name", m.name);
            rec.set("display", m.display ? Value(*m.display) : Value(nullptr));
            rec.set("parentid", d.id);
            rec.set("refid", ds[by_name.at(m.refname)].id);
            rec.set("attrs", m.attrs.value());
            int pridx = 255;
            if (m.attrs.contains(CodecMemberAttr::Optional)) {
                pridx = m.attrs.contains(CodecMemberAttr::BitOpt)   ? presence++
                        : m.attrs.contains(CodecMemberAttr::CntOpt) ? 254
                                                                    : 0;
            }
            rec.set("pridx", pridx);
            if (to_ot) {
                rec.set("ieid", std::get<1>(*m.objkey));
                rec.set("critic", 0);
                rec.set("mandatory", 0);
                rec.set("mand_mask", 0);
            }
            if (method == 2) {
                rec.set("macro_display", m.macro_display ? Value(*m.macro_display) : Value(nullptr));
                rec.set("local_tag", to_json(m.local_tag));
            }
            table.push_back(rec);
        }
    }
    ctx.set("cm_members", cm);
    ctx.set("ot_members", ot);
    ctx.set("tag_members", Array{});
    ctx.set("ft_members", Array{});
    ctx.set("ber_members", ber);
    Array idx;
    for (auto& v : member_idx) idx.push_back(std::move(v));
    ctx.set("member_idx", idx);
    ctx.set("userdefine_vec", Object{});
    ctx.set("userdefine_str", Array{});
    return ctx;
}

}  // namespace pipeline
