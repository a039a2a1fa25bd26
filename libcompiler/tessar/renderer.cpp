/*
 * Builds a Renderer's template context from a list of codec descriptors in two passes that create
 * runs in a fixed order. Builder::order walks each descriptor's member type names depth-first, so
 * that every type comes after the types it reaches. Builder::tables then visits descriptors in
 * that order and appends each one's members to one of five member tables. It records, per
 * descriptor id, which table holds them and where they start. Member expressions are flattened
 * into the shared expres_ list along the way, the setters adjust the finished context, and to_json
 * turns all of it into one JSON object.
 */
#include "tessar/renderer.h"

#include <algorithm>
#include <unordered_map>

#include "tessar-log/log.h"
#include "tessar/meta/json.h"
#include "tessar/meta/logging.h"
#include "tessar/meta/mod.h"

namespace tessar {

using meta::CodecDesc;
using meta::CodecDescInfo;
using meta::CodecMember;
using meta::CodecMemberAttr;
using meta::Level;
using meta::log_at;
using Kind = CodecTableMembIdx::Kind;

// Eper shares the APER code; the return after the switch covers values outside the enumerators.
std::uint16_t method_code(context::EncodeMethod method) {
    switch (method) {
        case context::EncodeMethod::Aper: return kMethodAper;
        case context::EncodeMethod::Uper: return kMethodUper;
        case context::EncodeMethod::Eper: return kMethodAper;
        case context::EncodeMethod::Ber: return kMethodBer;
    }
    return kMethodAper;
}

// The return after the switch only serves a kind value outside the enumerators.
const char* CodecTableMembIdx::kind_name() const {
    switch (kind) {
        case Kind::MembIdxCm: return "MembIdxCm";
        case Kind::MembIdxOt: return "MembIdxOt";
        case Kind::MembIdxTag: return "MembIdxTag";
        case Kind::MembIdxFt: return "MembIdxFt";
        case Kind::MembIdxBer: return "MembIdxBer";
        case Kind::NoMember: return "NoMember";
    }
    return "NoMember";
}

// An absent display is written as JSON null, so every member record carries the same six keys; the
// integer fields are widened to unsigned before wrapping.
void CodecCmMemb::serialize(json::Object& out) const {
    out.set("name", json::Value(name));
    out.set("display", display ? json::Value(*display) : json::Value(nullptr));
    out.set("parentid", json::Value(static_cast<unsigned>(parentid)));
    out.set("refid", json::Value(static_cast<unsigned>(refid)));
    out.set("attrs", json::Value(static_cast<unsigned>(attrs)));
    out.set("pridx", json::Value(static_cast<unsigned>(pridx)));
}

namespace {

// Raises a missing type name from the renderer: the raise line and the bare line.
Error type_not_found(const std::string& name, std::uint32_t line) {
    return error::log_error(error::log_error_at(Error::SyntaxTypeNotFound(name), __FILE__, line));
}

// Yields the raw flag word of a member's attribute set, which becomes CodecCmMemb::attrs
// unchanged.
template <class F>
std::uint16_t attrs_word(const meta::CodecAttrs<F>& a) {
    return a.value();
}

}  // namespace

// The work of `create`, with the lookups it shares between its steps.
class Renderer::Builder {
public:
    // Maps each name to its position in the list; with duplicate names the later position wins.
    Builder(Renderer& r, const std::vector<CodecDesc>& descs) : r_(r), descs_(descs) {
        for (std::size_t i = 0; i < descs.size(); ++i) by_name_[descs[i].name] = i;
    }

    Result<void> order();
    Result<void> tables();

private:
    // A type name still to resolve, with the source location reported if it names no descriptor.
    struct Child {
        std::string name;
        std::uint32_t line;
    };
    std::vector<Child> children_of(const CodecDesc& d) const;
    Result<void> walk(std::size_t start);
    Result<void> fill(const CodecDesc& d);
    const CodecDesc* by_id(std::size_t id) const;

    Renderer& r_;
    const std::vector<CodecDesc>& descs_;
    std::unordered_map<std::string, std::size_t> by_name_;
    // Per descriptor position: 0 until reached, then the counter at the time it was reached, then
    // the counter at which it finished; order sorts on these.
    std::vector<std::uint32_t> marks_;
    // Starts at 1 so that 0 can keep meaning unvisited.
    std::uint32_t counter_ = 1;
};

// An alias with a default member depends only on that member's type, not on the member copies it
// carries. Other descriptors depend on every member's type, and a memberless descriptor depends on
// its default member if it has one. Duplicate names are kept here and skipped later by the mark
// check.
std::vector<Renderer::Builder::Child> Renderer::Builder::children_of(const CodecDesc& d) const {
    std::vector<Child> out;
    if (!d.members.empty()) {
        if (d.info.is<CodecDescInfo::Valias>() && d.def_member) {
            out.push_back({d.def_member->refname, 639});
        } else {
            for (const CodecMember& m : d.members) out.push_back({m.refname, 653});
        }
    } else if (d.def_member) {
        out.push_back({d.def_member->refname, 623});
    }
    return out;
}

// Post-order walk with an explicit stack: a descriptor is marked in progress
// with the current counter, and finished with the counter that follows all
// descriptors it reaches. A cycle ends where it meets a marked descriptor.
Result<void> Renderer::Builder::walk(std::size_t start) {
    // Already reached from an earlier start, so it is already placed.
    if (marks_[start] != 0) return {};
    struct Frame {
        std::size_t pos;
        std::vector<Child> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    marks_[start] = counter_;
    stack.push_back({start, children_of(descs_[start])});
    while (!stack.empty()) {
        // Taken afresh on each turn because pushing a frame can move the stack's storage and leave
        // an older reference dangling.
        Frame& f = stack.back();
        if (f.next < f.children.size()) {
            const Child& c = f.children[f.next++];
            auto it = by_name_.find(c.name);
            // An unknown name aborts the whole ordering, and create passes the error on.
            if (it == by_name_.end()) return Err{type_not_found(c.name, c.line)};
            // Any nonzero mark, in progress or finished, stops the descent; this is what ends
            // cycles.
            if (marks_[it->second] != 0) continue;
            marks_[it->second] = counter_;
            stack.push_back({it->second, children_of(descs_[it->second])});
            continue;
        }
        // Finished after all its children. For example, A→B→C started at counter 1 gives C 1, B 2
        // and A 3, so sorting by mark yields C, B, A.
        marks_[f.pos] = counter_++;
        stack.pop_back();
    }
    return {};
}

Result<void> Renderer::Builder::order() {
    // Every descriptor is a start, so descriptors that nothing refers to are ordered too.
    marks_.assign(descs_.size(), 0);
    for (std::size_t i = 0; i < descs_.size(); ++i) {
        Result<void> w = walk(i);
        if (!w) return w;
    }
    std::vector<std::size_t> positions(descs_.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    // Stable so that equal marks keep their input order.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return marks_[a] < marks_[b]; });
    r_.ordered_.reserve(positions.size());
    for (std::size_t p : positions) {
        // ordered_map_ gives a name's position in ordered_, the order that tables and the
        // templates use.
        r_.ordered_map_[descs_[p].name] = r_.ordered_.size();
        r_.ordered_.push_back(&descs_[p]);
    }
    return {};
}

// Tries the position equal to the id first, which matches when the list is sorted by id, and falls
// back to a linear scan. It returns null when no descriptor has the id.
const CodecDesc* Renderer::Builder::by_id(std::size_t id) const {
    if (id < descs_.size() && descs_[id].id == id) return &descs_[id];
    for (const CodecDesc& d : descs_) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

Result<void> Renderer::Builder::tables() {
    // member_idx_ is indexed by descriptor id and starts as NoMember everywhere; memberless
    // descriptors keep that.
    r_.member_idx_.assign(descs_.size(), CodecTableMembIdx{});
    // Dependency order means an alias's target has been filled before the alias reads its entry.
    for (const CodecDesc* d : r_.ordered_) {
        if (d->members.empty()) continue;
        if (d->id >= descs_.size()) return Err{Error::CodecMetaBroken()};  // ids index member_idx
        Result<void> f = fill(*d);
        if (!f) return f;
    }
    return {};
}

namespace {

// Narrows a table size by cast to fit the 16-bit index fields of a tag record.
std::uint16_t u16(std::size_t v) { return static_cast<std::uint16_t>(v); }

// Text for a member's data size: a bit string's width, an enum's info field or an integer's code,
// and "0" for any other type. For example, Vint{-2} gives "-2".
std::string data_size_of(const CodecDesc& t) {
    if (auto* p = t.info.get<CodecDescInfo::Vbitstr>()) return std::to_string(p->width);
    if (auto* p = t.info.get<CodecDescInfo::Venum>()) return std::to_string(p->info);
    if (auto* p = t.info.get<CodecDescInfo::Vint>()) return std::to_string(int{p->code});
    return "0";
}

// Each check kind gets its own bit value; NoUsing yields none, which makes fill drop the member.
std::optional<std::uint16_t> check_code(meta::CodecCheckAttr a) {
    switch (a) {
        case meta::CodecCheckAttr::BitStrUnusedBitClear: return 1;
        case meta::CodecCheckAttr::UintRangeCheck: return 2;
        case meta::CodecCheckAttr::IntRangeCheck: return 4;
        case meta::CodecCheckAttr::NoUsing: break;
    }
    return std::nullopt;
}

}  // namespace

Result<void> Renderer::Builder::fill(const CodecDesc& d) {
    const CodecMember& first = d.members.front();
    // The table is chosen once per descriptor, in this priority: private descriptors use the tag
    // table, and a first member with a check kind the value-check table. Next the BER method picks
    // the BER table, and otherwise the open-type table is used only if the first member has an
    // object key. Later members go to the same table whatever their own fields are.
    Kind kind = Kind::MembIdxCm;
    if (d.private_) kind = Kind::MembIdxTag;
    else if (first.preprocess_type) kind = Kind::MembIdxFt;
    else if (r_.method_ == kMethodBer) kind = Kind::MembIdxBer;
    else if (!first.objkey) kind = Kind::MembIdxCm;
    else kind = Kind::MembIdxOt;

    const bool alias = d.info.is<CodecDescInfo::Valias>();
    std::size_t start = 0;
    // The start is the table's current size, so the members appended below sit at consecutive
    // positions from there.
    switch (kind) {
        case Kind::MembIdxCm: start = r_.cm_.size(); break;
        case Kind::MembIdxOt: start = r_.ot_.size(); break;
        case Kind::MembIdxTag: start = r_.tag_.size(); break;
        case Kind::MembIdxFt: start = r_.ft_.size(); break;
        case Kind::MembIdxBer: start = r_.ber_.size(); break;
        case Kind::NoMember: break;
    }
    CodecTableMembIdx idx{kind, start};
    // Only the common and BER tables let an alias reuse its target's entry; for the other kinds an
    // alias gets records of its own.
    if (alias && (kind == Kind::MembIdxBer || kind == Kind::MembIdxCm)) {
        // Share the final target's entry; the target was laid out earlier.
        std::size_t target = d.info.get<CodecDescInfo::Valias>()->target;
        const CodecDesc* t = by_id(target);
        // Follows aliases of aliases to the first non-alias, for example A2→A1→S ends at S. The
        // step bound, one more than the descriptor count, stops a cycle of aliases, which then
        // fails the check below.
        for (std::size_t steps = 0; t != nullptr && steps <= descs_.size(); ++steps) {
            const auto* next = t->info.get<CodecDescInfo::Valias>();
            if (next == nullptr) break;
            t = by_id(next->target);
        }
        if (t == nullptr || t->info.is<CodecDescInfo::Valias>()) return Err{Error::Impossible("Not find target desc")};
        // The pointer difference turns the target back into a position; since member_idx_ is
        // indexed by id, this relies on position equalling id.
        const CodecTableMembIdx& shared = r_.member_idx_[&*t - descs_.data()];
        // The target must sit in the same table; a memberless target still has NoMember and fails
        // here.
        if (shared.kind != kind) return Err{Error::Impossible("Unexpected member idx")};
        idx = shared;
    }
    r_.member_idx_[d.id] = idx;

    // Counts bit-flagged optional members so that each one gets the next presence bit number.
    std::uint16_t present = 0;
    for (const CodecMember& m : d.members) {
        CodecCmMemb cm;
        cm.name = m.name;
        cm.display = m.display;
        cm.parentid = d.id;
        // pridx is 255 for non-optional members, the running bit number for BitOpt, 254 for
        // CntOpt, and otherwise 0 with an Info line. For example, x(BitOpt), y, z(BitOpt),
        // n(CntOpt) and w(Optional) give 0, 255, 1, 254 and 0.
        if (!meta::attrs_contains(m.attrs, CodecMemberAttr::Optional)) {
            cm.pridx = 255;
        } else if (meta::attrs_contains(m.attrs, CodecMemberAttr::BitOpt)) {
            cm.pridx = present++;
        } else if (meta::attrs_contains(m.attrs, CodecMemberAttr::CntOpt)) {
            cm.pridx = 254;
        } else {
            cm.pridx = 0;
            log_at(__FILE__, 435, Level::Info, d.name + "->" + m.name + " is a NEVER GENERATED optional member.");
        }
        // A member type unknown at this point fails the whole creation.
        auto it = by_name_.find(m.refname);
        if (it == by_name_.end()) return Err{type_not_found(m.refname, 450)};
        const CodecDesc& t = descs_[it->second];
        cm.refid = t.id;
        cm.attrs = attrs_word(m.attrs);

        // Each member's export, when and exec items are appended back to back to expres_, and each
        // index marks where its run starts. For example, 3 export items and 1 when item on an
        // empty list give 0, 3 and 4. Every kind appends, but only tag records keep these indexes.
        const std::uint16_t idx_export = u16(r_.expres_.size());
        for (const ExprItem& e : m.operation.export_) r_.expres_.push_back(meta::expr_desc_from_item(e, r_.vars_));
        const std::uint16_t idx_when = u16(r_.expres_.size());
        for (const ExprItem& e : m.operation.when) r_.expres_.push_back(meta::expr_desc_from_item(e, r_.vars_));
        const std::uint16_t idx_exec = u16(r_.expres_.size());
        for (const ExprItem& e : m.operation.exec) r_.expres_.push_back(meta::expr_desc_from_item(e, r_.vars_));

        switch (kind) {
            case Kind::MembIdxCm:
                // Alias members in the common table add no records; the shared target entry covers
                // them.
                if (!alias) r_.cm_.push_back(std::move(cm));
                break;
            case Kind::MembIdxOt: {
                if (!m.objkey) {
                    return Err{error::log_error_at(Error::Impossible("ot member must have ot key"), __FILE__, 492)};
                }
                CodecOtMemb ot;
                ot.cm = std::move(cm);
                // The second field of the object key becomes the IE id.
                ot.ieid = std::get<1>(*m.objkey);
                r_.ot_.push_back(std::move(ot));
                break;
            }
            case Kind::MembIdxTag: {
                CodecTagMemb tag;
                tag.cm = std::move(cm);
                // The flag word combines the referenced type's L4-list and little-endian tag bits.
                tag.tag_attrs = static_cast<std::uint16_t>((t.l4list ? meta::c_value(meta::CodecTagAttr::UseL4List) : 0) |
                                                           (t.tag_le ? meta::c_value(meta::CodecTagAttr::TagLe) : 0));
                tag.tag = t.tag;
                // An owner-level member value tag replaces the type's tag length, except that a
                // type with tag length 0 keeps 0. For example, memb_vtag 9 with taglen 2 gives 9.
                tag.taglen = d.memb_vtag ? (t.taglen != 0 ? *d.memb_vtag : 0) : t.taglen;
                tag.lenlen = t.lenlen;
                tag.vallen = t.vallen;
                tag.export_num = u16(m.operation.export_.size());
                tag.when_num = u16(m.operation.when.size());
                tag.exec_num = u16(m.operation.exec.size());
                tag.idx_export = idx_export;
                tag.idx_when = idx_when;
                tag.idx_exec = idx_exec;
                r_.tag_.push_back(std::move(tag));
                break;
            }
            case Kind::MembIdxFt: {
                std::optional<std::uint16_t> code;
                // A member without a check kind, or with NoUsing, gets no record in any table, so
                // the positions after it shift down.
                if (m.preprocess_type) code = check_code(*m.preprocess_type);
                if (!code) break;
                CodecFtMemb ft;
                ft.cm = std::move(cm);
                ft.preprocess_type = *code;
                ft.offset = m.preprocess_offset_hint.value_or("0");
                if (t.info.is<CodecDescInfo::Vbitstr>()) {
                    // Bit strings record their named-value count, or 32 when there are 256 or
                    // more; other types keep 0.
                    ft.bit_width = t.named_values.size() < 256 ? static_cast<std::uint8_t>(t.named_values.size()) : 32;
                }
                ft.data_size = data_size_of(t);
                // An absent bound is written as 65535.
                ft.ub = t.ub.value_or(65535);
                ft.lb = t.lb.value_or(65535);
                r_.ft_.push_back(std::move(ft));
                break;
            }
            case Kind::MembIdxBer:
                if (!alias) r_.ber_.push_back(CodecBerMemb{std::move(cm), m.macro_display, m.local_tag});
                break;
            case Kind::NoMember: break;
        }
    }
    return {};
}

// The namespace, descriptors and values are borrowed by pointer, which is why the header deletes
// the overloads taking temporaries. order must run before tables, because tables iterates the
// ordered list.
Result<Renderer> Renderer::create(std::uint16_t method, const std::string& ns,
                                  const std::vector<CodecDesc>& descriptors,
                                  const std::vector<meta::CodecValueDesc>& values) {
    Renderer r;
    r.method_ = method;
    r.namespace_ = &ns;
    r.nsprefix_ = ns;
    r.descriptors_.reserve(descriptors.size());
    for (const CodecDesc& d : descriptors) r.descriptors_.push_back(&d);
    r.values_.reserve(values.size());
    for (const meta::CodecValueDesc& v : values) r.values_.push_back(&v);
    Builder b(r, descriptors);
    // An error from either pass is returned, and the partly built Renderer is discarded.
    if (Result<void> o = b.order(); !o) return Err{std::move(o).error()};
    if (Result<void> t = b.tables(); !t) return Err{std::move(t).error()};
    return r;
}

Result<Renderer> Renderer::create(std::uint16_t method, const std::string& ns, const meta::CodecMeta& meta) {
    return create(method, ns, meta.descs(), meta.values());
}

// An unknown name leaves root_id_ as it was and logs nothing.
void Renderer::set_root(const std::string& name) {
    auto it = ordered_map_.find(name);
    if (it == ordered_map_.end() || it->second >= ordered_.size()) return;
    root_id_ = ordered_[it->second]->id;
    log_at(__FILE__, 317, Level::Info, "Renderer: Set root to " + name + ", id " + std::to_string(root_id_));
}

// Pairs are kept in call order, duplicate keys included.
void Renderer::add_userdefine_str(std::string key, std::string value) {
    userdefine_str_.emplace_back(std::move(key), std::move(value));
}

// Values accumulate per key in call order.
void Renderer::add_userdefine_vec(const std::string& key, std::string value) {
    userdefine_vec_[key].push_back(std::move(value));
}

namespace {

using json::Array;
using json::Object;
using json::Value;

Value cm_json(const CodecCmMemb& cm) {
    Object o;
    cm.serialize(o);
    return o;
}

Value ot_json(const CodecOtMemb& m) {
    Object o;
    m.cm.serialize(o);
    o.set("ieid", Value(static_cast<unsigned>(m.ieid)));
    o.set("critic", Value(static_cast<unsigned>(m.critic)));
    o.set("mandatory", Value(static_cast<unsigned>(m.mandatory)));
    o.set("mand_mask", Value(static_cast<unsigned>(m.mand_mask)));
    return o;
}

Value tag_json(const CodecTagMemb& m) {
    Object o;
    m.cm.serialize(o);
    auto n = [](unsigned v) { return Value(v); };
    o.set("tag_attrs", n(m.tag_attrs));
    o.set("tag", Value(static_cast<unsigned long long>(m.tag)));
    o.set("taglen", n(m.taglen));
    o.set("lenlen", n(m.lenlen));
    o.set("vallen", n(m.vallen));
    o.set("export_num", n(m.export_num));
    o.set("when_num", n(m.when_num));
    o.set("exec_num", n(m.exec_num));
    o.set("idx_export", n(m.idx_export));
    o.set("idx_when", n(m.idx_when));
    o.set("idx_exec", n(m.idx_exec));
    return o;
}

Value ft_json(const CodecFtMemb& m) {
    Object o;
    m.cm.serialize(o);
    o.set("preprocess_type", Value(static_cast<unsigned>(m.preprocess_type)));
    o.set("offset", Value(m.offset));
    o.set("bit_width", Value(static_cast<unsigned>(m.bit_width)));
    o.set("data_size", Value(m.data_size));
    o.set("ub", Value(m.ub));
    o.set("lb", Value(m.lb));
    return o;
}

Value ber_json(const CodecBerMemb& m) {
    Object o;
    m.cm.serialize(o);
    o.set("macro_display", m.macro_display ? Value(*m.macro_display) : Value(nullptr));
    o.set("local_tag", meta::to_json(m.local_tag));
    return o;
}

// Maps each element through f into a JSON array of the same order and length.
template <class T, class F>
Value array_of(const std::vector<T>& list, F f) {
    Array a;
    a.reserve(list.size());
    for (const T& x : list) a.push_back(f(x));
    return a;
}

}  // namespace

// Keys are set in the header's field order. Descriptors appear in full twice, once in input order
// and once in dependency order.
Value Renderer::to_json() const {
    Object o;
    o.set("method", Value(static_cast<unsigned>(method_)));
    o.set("root_id", Value(static_cast<unsigned>(root_id_)));
    o.set("fname", fname_ ? Value(*fname_) : Value(nullptr));
    o.set("namespace", Value(*namespace_));
    o.set("nsprefix", Value(nsprefix_));
    o.set("descriptors", array_of(descriptors_, [](const CodecDesc* d) { return meta::to_json(*d); }));
    o.set("values", array_of(values_, [](const meta::CodecValueDesc* v) { return meta::to_json(*v); }));
    Object vars;
    for (const auto& [name, number] : vars_) vars.set(name, Value(static_cast<unsigned>(number)));
    o.set("vars", std::move(vars));
    o.set("expres", array_of(expres_, [](const meta::CodecExprDesc& e) { return meta::to_json(e); }));
    o.set("ordered_descriptors", array_of(ordered_, [](const CodecDesc* d) { return meta::to_json(*d); }));
    Object omap;
    for (const auto& [name, pos] : ordered_map_) omap.set(name, Value(static_cast<unsigned long long>(pos)));
    o.set("ordered_map", std::move(omap));
    o.set("cm_members", array_of(cm_, cm_json));
    o.set("ot_members", array_of(ot_, ot_json));
    o.set("tag_members", array_of(tag_, tag_json));
    o.set("ft_members", array_of(ft_, ft_json));
    o.set("ber_members", array_of(ber_, ber_json));
    // A descriptor without members becomes the bare string "NoMember", and any other one becomes a
    // one-key object from kind name to start position, such as {"MembIdxCm":0}.
    o.set("member_idx", array_of(member_idx_, [](const CodecTableMembIdx& i) {
              if (i.kind == Kind::NoMember) return Value("NoMember");
              Object e;
              e.set(i.kind_name(), Value(static_cast<unsigned long long>(i.position)));
              return Value(std::move(e));
          }));
    Object uvec;
    for (const auto& [key, list] : userdefine_vec_) {
        uvec.set(key, array_of(list, [](const std::string& s) { return Value(s); }));
    }
    o.set("userdefine_vec", std::move(uvec));
    // Each pair becomes a two-element array, so duplicate keys survive.
    o.set("userdefine_str", array_of(userdefine_str_, [](const std::pair<std::string, std::string>& p) {
              Array a;
              a.push_back(Value(p.first));
              a.push_back(Value(p.second));
              return Value(std::move(a));
          }));
    return o;
}

}  // namespace tessar
