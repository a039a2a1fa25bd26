/*
 * Turns runs of fixed-layout SEQUENCE members into FatT descriptors in three passes that must run
 * in this order. SpanPass finds, member types first, which descriptors or member runs have a fixed
 * C layout. ItemPass, also member types first, collects the checks each descriptor still needs and
 * carries the items of member types up through runs with longer field paths. MergePass, working on
 * a copy, replaces each run by one member that refers to a new FatT descriptor appended to the
 * copy; its members are the run's items, with offsets taken from the block start. Each pass keeps
 * a visited set, so a descriptor is handled once however often it is reached.
 */
#include "xcompiler/cc_jaq_fatt.h"

#include <limits>
#include <set>

#include "fatal.h"
#include "tessar-log/debug.h"
#include "tessar-log/int128.h"
#include "tessar-log/log.h"

namespace tessar_cli::cc_jaq {

using tessar::meta::attrs_add;
using tessar::meta::CodecCheckAttr;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecMember;
using tessar::meta::CodecMemberAttr;
using tessar::meta::CodecTypeAttr;
using tessar::meta::i128;

namespace {

// Passed as the member index of an item that checks the descriptor's own value; lift passes the
// index of the member the item was found under instead.
constexpr std::size_t kNoMember = std::numeric_limits<std::size_t>::max();

// A type with the Ext attribute: sequence() keeps members of such a type out of runs and never
// makes an extensible SEQUENCE whole.
bool extensible(const CodecDesc& d) { return d.attrs.contains(CodecTypeAttr::Ext); }

// A model the passes cannot work on: a member type or a display missing.
[[noreturn]] void broken(const std::string& what) { unrecoverable_stop("FatT tables: " + what); }

using ByName = std::map<std::string, const CodecDesc*>;

// The map holds pointers into descs, so it is usable only while that vector is not resized; of two
// descriptors with the same name, emplace keeps the first.
ByName by_name_of(const std::vector<CodecDesc>& descs) {
    ByName out;
    for (const CodecDesc& d : descs) out.emplace(d.name, &d);
    return out;
}

// Resolves a member's refname; a name not in the model stops the process, naming parent.member.
const CodecDesc& type_of(const ByName& by_name, const CodecDesc& parent, const CodecMember& m) {
    const auto it = by_name.find(m.refname);
    if (it == by_name.end()) broken("type " + m.refname + " of " + parent.name + "." + m.name + " is unknown");
    return *it->second;
}

// Computes Spans depth first: every member type is visited before its owner, so total() already
// sees the member types' spans. A type reached again while it is still being visited (a recursive
// type) has no span yet and counts as not fixed.
class SpanPass {
public:
    SpanPass(const ByName& by_name, Spans& spans) : by_name_(by_name), spans_(spans) {}

    void visit(const CodecDesc& d) {
        if (!visited_.insert(d.name).second) return;
        for (const CodecMember& m : d.members) visit(type_of(by_name_, d, m));
        if (d.info.is<CodecDescInfo::Vpdustru>()) unrecoverable_stop("Unsupoort custom pdu stru");
        // SEQUENCEs get runs or a whole span from sequence(); every other kind is either wholly
        // fixed or gets no entry at all.
        if (d.info.is<CodecDescInfo::Vstru>()) return sequence(d);
        if (fixed_as_whole(d)) whole(d);
    }

private:
    bool total(const CodecDesc& t) const {
        const auto it = spans_.find(t.name);
        return it != spans_.end() && it->second.total;
    }

    // Wholly fixed are NULL, BOOLEAN, BIT and OCTET STRINGs with a nonzero width, private INTEGER
    // and ENUMERATED types with a nonzero vallen, and a SEQUENCE OF whose item type is total with
    // equal bounds, e.g. SIZE(4..4) of a fixed type.
    bool fixed_as_whole(const CodecDesc& d) const {
        if (const auto* b = d.info.get<CodecDescInfo::Vbitstr>()) return b->width != 0;
        if (const auto* o = d.info.get<CodecDescInfo::Voctstr>()) return o->width != 0;
        if (d.info.is<CodecDescInfo::Vnull>() || d.info.is<CodecDescInfo::Vbool>()) return true;
        if (d.info.is<CodecDescInfo::Vint>() || d.info.is<CodecDescInfo::Venum>()) return d.private_ && d.vallen != 0;
        if (d.info.is<CodecDescInfo::Vlist>()) {
            return !d.members.empty() && total(type_of(by_name_, d, d.members[0])) && d.lb && d.ub && *d.lb == *d.ub;
        }
        // A CHOICE keeps its alternatives in a union behind its selector:
        // no block is copied across it.
        return false;
    }

    // Marks d total; a descriptor with members gets one range over all of them, e.g. (0, 2) for
    // three members, while one without members (NULL, BOOLEAN, a fixed-width string) keeps an
    // empty range list.
    void whole(const CodecDesc& d) {
        Span s;
        s.total = true;
        if (!d.members.empty()) {
            TESSAR_LOG(Info, "Totally fixed_spans: " + tessar_log::debug_text(d.name));
            s.ranges.emplace_back(0, d.members.size() - 1);
        }
        spans_[d.name] = std::move(s);
    }

    // Scans the members once, with i == size as a sentinel that closes a run reaching the last
    // member. A member is fixed when its type is total, the member is neither Optional nor
    // Ext-marked and its type is not extensible; runs of a single member are dropped. Example:
    // flags F F N F F F give runs (0, 1) and (3, 5).
    void sequence(const CodecDesc& d) {
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::size_t start = 0;
        bool in_run = false;
        for (std::size_t i = 0; i <= d.members.size(); ++i) {
            bool fixed = false;
            if (i < d.members.size()) {
                const CodecMember& m = d.members[i];
                const CodecDesc& t = type_of(by_name_, d, m);
                fixed = total(t) && !m.attrs.contains(CodecMemberAttr::Optional) &&
                        !m.attrs.contains(CodecMemberAttr::Ext) && !extensible(t);
            }
            if (fixed && !in_run) {
                start = i;
                in_run = true;
            } else if (!fixed && in_run) {
                if (i - start >= 2) runs.emplace_back(start, i - 1);
                in_run = false;
            }
        }
        if (runs.empty()) return;
        // One run over all members of a non-extensible SEQUENCE makes it whole; runs is non-empty
        // here, so size() - 1 cannot wrap.
        if (!extensible(d) && runs.size() == 1 && runs[0].first == 0 && runs[0].second == d.members.size() - 1) {
            return whole(d);
        }
        std::string text;
        for (const auto& [first, last] : runs) {
            text += text.empty() ? "[" : ", ";
            text += "(" + std::to_string(first) + ", " + std::to_string(last) + ")";
        }
        TESSAR_LOG(Info, "Partial fixed_spans: " + tessar_log::debug_text(d.name) + ": " + text + "]");
        // A partial span: total stays false, so no owner ever puts this SEQUENCE into one of its
        // runs.
        spans_[d.name] = Span{std::move(runs), false};
    }

    const ByName& by_name_;
    Spans& spans_;
    std::set<std::string> visited_;
};

// Collects Items member types first, like SpanPass, so the items of every member type are in
// items_ before their owner looks them up. A member without a display stops the process, since
// lift builds C paths from it.
class ItemPass {
public:
    ItemPass(const ByName& by_name, const Spans& spans, Items& items)
        : by_name_(by_name), spans_(spans), items_(items) {}

    void visit(const CodecDesc& d) {
        if (!visited_.insert(d.name).second) return;
        for (const CodecMember& m : d.members) visit(type_of(by_name_, d, m));
        for (const CodecMember& m : d.members) {
            if (!m.display) broken("member " + d.name + "." + m.name + " has no display");
        }

        std::vector<CodecMember> found;
        // Each BIT STRING gets an unused-bit check on its own value; the empty path hint stands
        // for the value itself.
        if (d.info.is<CodecDescInfo::Vbitstr>()) {
            found.push_back(CodecMember::create(d.name, "bitStr", CodecCheckAttr::BitStrUnusedBitClear, "", kNoMember));
        } else if (const auto* e = d.info.get<CodecDescInfo::Venum>()) {
            // Width codes of 128 or more stop the process; check_i16_bound adds the item only when
            // the declared bounds narrow the C type.
            if (e->info >= 128) broken("ENUMERATED " + d.name + " has the C width code " + std::to_string(e->info));
            if (check_i16_bound(d, e->info)) {
                found.push_back(CodecMember::create(d.name, "venum", CodecCheckAttr::UintRangeCheck, "", kNoMember));
            }
        } else if (const auto* i = d.info.get<CodecDescInfo::Vint>()) {
            if (check_i16_bound(d, i->code)) {
                // A positive width code is unsigned and gets the unsigned range check; a negative
                // code gets the signed one.
                const auto check = i->code > 0 ? CodecCheckAttr::UintRangeCheck : CodecCheckAttr::IntRangeCheck;
                found.push_back(CodecMember::create(d.name, "vint", check, "", kNoMember));
            }
        }

        const auto span = spans_.find(d.name);
        // Items of member types are lifted only for members inside a run of d, since only those
        // are copied as part of a block.
        if (span != spans_.end() && !span->second.ranges.empty() && !d.members.empty()) {
            for (std::size_t g = 0; g < d.members.size(); ++g) {
                if (!inside(span->second, g)) continue;
                const CodecMember& m = d.members[g];
                const auto below = items_.find(m.refname);
                if (below == items_.end() || below->second.empty()) continue;
                const std::vector<CodecMember> copy = below->second;
                for (const CodecMember& item : copy) lift(d, m, g, item, found);
            }
        }
        // A descriptor with no items gets no entry, which later lookups treat as an empty list.
        if (!found.empty()) items_[d.name] = std::move(found);
    }

private:
    static bool inside(const Span& s, std::size_t g) {
        for (const auto& [first, last] : s.ranges) {
            if (first <= g && g <= last) return true;
        }
        return false;
    }

    // The item one level up: its path now starts at member m of d.
    static void lift(const CodecDesc& d, const CodecMember& m, std::size_t g, const CodecMember& item,
                     std::vector<CodecMember>& found) {
        // Every item stored by this pass carries a check and a hint; an item without them stops
        // the process.
        if (!item.preprocess_type || !item.preprocess_offset_hint) {
            broken("an item below " + d.name + " has no check or no path");
        }
        const std::string& hint = *item.preprocess_offset_hint;
        // A SEQUENCE OF yields one item per possible element up to its upper bound: with ub 3 and
        // hint "venum" the paths are item[0].venum, item[1].venum and item[2].venum. Each lifted
        // item takes m's name and records m's index g, which MergePass matches against its run.
        if (d.info.is<CodecDescInfo::Vlist>()) {
            if (!d.ub) broken("SEQUENCE OF " + d.name + " has no upper bound");
            for (i128 i = 0; i < *d.ub; ++i) {
                const std::string step = "item[" + tessar_log::to_decimal(i) + "]";
                found.push_back(CodecMember::create(item.refname, m.name, item.preprocess_type,
                                                    hint.empty() ? step : step + "." + hint, g));
            }
            return;
        }
        // Otherwise the path starts at m's display: for display "a", hint "" becomes "a" and hint
        // "x.y" becomes "a.x.y".
        found.push_back(CodecMember::create(item.refname, m.name, item.preprocess_type,
                                            hint.empty() ? *m.display : *m.display + "." + hint, g));
    }

    const ByName& by_name_;
    const Spans& spans_;
    Items& items_;
    std::set<std::string> visited_;
};

// Rewrites the copy in descs_ by index, merging member types before their owner. by_index_ names
// only the descriptors present at construction, so the FatT descriptors appended by merge are
// neither found in it nor visited.
class MergePass {
public:
    MergePass(std::vector<CodecDesc>& descs, const Spans& spans, const Items& items)
        : descs_(descs), spans_(spans), items_(items) {
        for (std::size_t i = 0; i < descs_.size(); ++i) by_index_.emplace(descs_[i].name, i);
    }

    void visit(std::size_t index) {
        if (!visited_.insert(index).second) return;
        std::vector<std::string> refnames;
        for (const CodecMember& m : descs_[index].members) {
            if (!m.display) broken("member " + descs_[index].name + "." + m.name + " has no display");
            refnames.push_back(m.refname);
        }
        // Each member's type display is gathered in member order, so type_displays[k] is the C
        // type of member k.
        if (!descs_[index].display) broken("type " + descs_[index].name + " has no display");
        std::vector<std::string> type_displays;
        for (const std::string& refname : refnames) {
            const auto it = by_index_.find(refname);
            if (it == by_index_.end()) broken("type " + refname + " is unknown");
            if (!descs_[it->second].display) broken("type " + refname + " has no display");
            type_displays.push_back(*descs_[it->second].display);
            visit(it->second);
        }
        merge(index, type_displays);
    }

private:
    void merge(std::size_t index, const std::vector<std::string>& type_displays) {
        const CodecDesc& d = descs_[index];
        const auto span = spans_.find(d.name);
        // SEQUENCE OF descriptors and descriptors without a span keep their members unchanged.
        if (d.info.is<CodecDescInfo::Vlist>() || span == spans_.end()) return;
        const std::vector<CodecMember> items = items_.count(d.name) ? items_.at(d.name) : std::vector<CodecMember>{};
        const std::string& display = *d.display;
        const std::size_t n = d.members.size();
        std::vector<CodecMember> members;
        std::vector<CodecDesc> made;
        // Builds the new member list. A member that starts a run is replaced by one head member
        // that refers to a new FatT descriptor, the later members of that run are dropped, and
        // members outside every run stay in place.
        for (std::size_t k = 0; k < n; ++k) {
            const std::pair<std::size_t, std::size_t>* run = nullptr;
            bool covered = false;
            for (const auto& r : span->second.ranges) {
                if (r.first == k) run = &r;
                if (r.first <= k && k <= r.second) covered = true;
            }
            if (run == nullptr) {
                if (!covered) members.push_back(d.members[k]);
                continue;
            }
            const std::size_t last = run->second;
            if (last >= n) broken("a run of " + d.name + " ends beyond its members");
            const std::string& first_member = *d.members[k].display;
            // The block's byte size runs from the start of the first member to the end of the
            // last: for run (1, 3) of S with displays a, b, c, d and d of type T, it is
            // offsetof(S, d) - offsetof(S, b) + sizeof(T).
            const std::string hint = "offsetof(" + display + ", " + *d.members[last].display + ") - offsetof(" +
                                     display + ", " + first_member + ") + sizeof(" + type_displays[last] + ")";
            // The id is the position the descriptor will take: descs_ already holds the FatT
            // descriptors of earlier merges and made holds those of this one, so ids stay equal to
            // positions.
            CodecDesc fatt = make_fatt_desc(static_cast<std::uint16_t>(descs_.size() + made.size()), hint);
            for (std::size_t j = k; j <= last; ++j) {
                // Takes the items lifted from members k..last in member order and turns each field
                // path into a byte offset from the start of the block, by subtracting the offset
                // of the run's first member.
                for (const CodecMember& item : items) {
                    if (item.name != d.members[j].name || !item.memb_idx || *item.memb_idx < k ||
                        *item.memb_idx > last) {
                        continue;
                    }
                    CodecMember moved = item;
                    moved.preprocess_offset_hint = "(uintptr_t)(&((" + display + "*)0)->" +
                                                   item.preprocess_offset_hint.value_or("") + ") - offsetof(" +
                                                   display + ", " + first_member + ")";
                    fatt.members.push_back(std::move(moved));
                }
            }
            // The head keeps the first member's name and display but now refers to the FatT
            // descriptor.
            CodecMember head = d.members[k];
            head.refname = fatt.name;
            members.push_back(std::move(head));
            made.push_back(std::move(fatt));
        }
        descs_[index].members = std::move(members);
        // d refers into descs_, so it is last used before these push_backs, which may reallocate
        // the vector.
        for (CodecDesc& f : made) descs_.push_back(std::move(f));
    }

    std::vector<CodecDesc>& descs_;
    const Spans& spans_;
    const Items& items_;
    std::map<std::string, std::size_t> by_index_;
    std::set<std::size_t> visited_;
};

}  // namespace

// Visits every descriptor; through the shared visited set, one already reached as a member type is
// skipped.
Spans fixed_spans(const std::vector<CodecDesc>& descs) {
    Spans spans;
    const ByName by_name = by_name_of(descs);
    SpanPass pass(by_name, spans);
    for (const CodecDesc& d : descs) pass.visit(d);
    return spans;
}

// Maps the width code to its C type's range and returns true only when the bounds differ from that
// full range. Example: code 1 with bounds 0..255 gives false and 0..100 gives true. A bound
// outside the signed 64-bit range is fatal unless it is the full range of code 8, so 0..2^64-2
// under code 8 is fatal.
bool check_i16_bound(const CodecDesc& d, int width) {
    if (!d.lb || !d.ub) return false;
    const i128 lb = *d.lb;
    const i128 ub = *d.ub;
    const i128 one = 1;
    i128 low = 0;
    i128 high = 0;
    switch (width) {
    case 1: high = 255; break;
    case 2: high = 65535; break;
    case 4: high = (one << 32) - 1; break;
    case 8: high = (one << 64) - 1; break;
    case -1: low = -128, high = 127; break;
    case -2: low = -32768, high = 32767; break;
    case -4: low = -(one << 31), high = (one << 31) - 1; break;
    case -8: low = -(one << 63), high = (one << 63) - 1; break;
    default: return false;
    }
    if (lb == low && ub == high) return false;
    const i128 min64 = -(one << 63);
    const i128 max64 = (one << 63) - 1;
    if (ub > max64 || lb < min64) {
        TESSAR_LOG(Info, "codec desc " + tessar_log::debug_text(d.name));
        TESSAR_FATAL("ub(" + tessar_log::to_decimal(ub) + ") or lb(" + tessar_log::to_decimal(lb) +
                     ") out of i16 bound([" + tessar_log::to_decimal(min64) + ", " + tessar_log::to_decimal(max64) +
                     "])!");
    }
    return true;
}

// Takes the spans of the same descs; items are gathered member types first, as in fixed_spans.
Items fatt_items(const std::vector<CodecDesc>& descs, const Spans& spans) {
    Items items;
    const ByName by_name = by_name_of(descs);
    ItemPass pass(by_name, spans, items);
    for (const CodecDesc& d : descs) pass.visit(d);
    return items;
}

// Each FatT is an OCTET STRING of width 0 with the FatT attribute and the FatT encode and decode
// routines; its block size is given only by the C expression in the size hint.
CodecDesc make_fatt_desc(std::uint16_t id, std::string size_hint) {
    CodecDesc d;
    d.id = id;
    d.name = "FatT" + std::to_string(id);
    d.info = CodecDescInfo::Voctstr{0, 0};
    d.asn1type = tessar::meta::asn1type_of(d.info);
    d.def_info = CodecDescInfo::Vnull{};
    attrs_add(d.attrs, CodecTypeAttr::FatT);
    d.enc = "AsnEperEncodeFatT";
    d.dec = "AsnEperDecodeFatT";
    d.fatt_member_size_hint = std::move(size_hint);
    return d;
}

// Spans and items come from the unmodified input, and only the copy is merged; the loop bound n
// keeps the appended FatT descriptors out of the visit.
std::vector<CodecDesc> fatt_descriptors(const std::vector<CodecDesc>& descs) {
    const Spans spans = fixed_spans(descs);
    const Items items = fatt_items(descs, spans);
    std::vector<CodecDesc> out = descs;
    MergePass pass(out, spans, items);
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) pass.visit(i);
    // An alias shares its target's member table in the tables, so it must
    // count the target's members as they are now.
    for (CodecDesc& d : out) {
        const auto* alias = d.info.get<CodecDescInfo::Valias>();
        // The target is used as an index into out, matching ids = positions; self-references and
        // out-of-range targets are left alone.
        if (alias != nullptr && alias->target < out.size() && alias->target != d.id) {
            d.members = out[alias->target].members;
        }
    }
    return out;
}

}  // namespace tessar_cli::cc_jaq
