/*
 * Detects and describes the differences between two descriptors of one type name. compare_types
 * checks the ASN.1 type, then dispatches on the old descriptor's kind to rules for bounds, named
 * values, SEQUENCE OF sizes, SEQUENCE and CHOICE members, and extension counts. Each rule appends
 * findings built through make. kRules is expanded from diff_rules.def in the same order as
 * DiffKind, so rule_of looks a kind's level, payload alternative, code and texts up by the enum
 * value. detail_text fills a kind's detail template from the finding's member, value and payload.
 */
#include "xcompiler/diff_rules.h"

#include <cassert>
#include <functional>
#include <iterator>
#include <type_traits>
#include <unordered_map>

#include "tessar-log/int128.h"

namespace tessar_cli::diff {

namespace {

using tessar::meta::CodecMember;
using tessar::meta::CodecMemberAttr;
using tessar::meta::CodecTypeAttr;
using Info = tessar::meta::CodecDescInfo;

// Index of `T` among the alternatives of a variant.
template <class T, class V>
struct IndexIn;
// Computed at compile time as the first position whose alternative is exactly T; for example
// IndexIn<Bounds, DiffPayload>::value is 1.
template <class T, class... Ts>
struct IndexIn<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<T, Ts>...};
        std::size_t i = 0;
        while (!same[i]) ++i;
        return i;
    }();
};

// Each row of diff_rules.def becomes one DiffRule, in the same row order the header uses to expand
// DiffKind, so an enumerator's value is its row's index.
constexpr DiffRule kRules[] = {
#define TESSAR_DIFF_KIND(kind, level, payload, code, detail, hint) \
    {#kind, DiffLevel::level, IndexIn<payload, DiffPayload>::value, code, detail, hint},
#include "xcompiler/diff_rules.def"
#undef TESSAR_DIFF_KIND
};
// Guards the index correspondence: a row count different from the enumerator count fails the
// build.
static_assert(std::size(kRules) == kDiffKindCount);

// The assert, active only without NDEBUG, checks that the payload's alternative is the one the
// kind's row declares; the arguments are reordered into DiffFinding's field order.
DiffFinding make(DiffKind kind, DiffPayload payload = NoPayload{}, std::optional<std::string> member = std::nullopt,
                 std::optional<i128> value = std::nullopt) {
    assert(payload.index() == rule_of(kind).payload_index);
    return DiffFinding{value, kind, std::move(payload), std::move(member)};
}

// Decimal items separated by ", ", e.g. {1, -2} becomes [1, -2].
void append_list(std::string& out, const std::vector<i128>& values) {
    out.push_back('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.append(", ");
        tessar_log::append_decimal(out, values[i]);
    }
    out.push_back(']');
}

// Each name is wrapped in double quotes, e.g. {a, b} becomes ["a", "b"].
void append_list(std::string& out, const std::vector<std::string>& names) {
    out.push_back('[');
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out.append(", ");
        out.push_back('"');
        out.append(names[i]);
        out.push_back('"');
    }
    out.push_back(']');
}

// The old (`newer` clear) or new side of a payload.
void append_side(std::string& out, const DiffPayload& payload, bool newer) {
    // For two-sided payloads, `newer` selects which field is printed.
    if (auto* p = std::get_if<Bounds>(&payload)) {
        tessar_log::append_decimal(out, newer ? p->new_bound : p->old_bound);
    } else if (auto* p = std::get_if<ValueLists>(&payload)) {
        append_list(out, newer ? p->new_values : p->old_values);
    } else if (auto* p = std::get_if<NameLists>(&payload)) {
        append_list(out, newer ? p->new_names : p->old_names);
    } else if (auto* p = std::get_if<TypeNames>(&payload)) {
        out.append(newer ? p->new_type : p->old_type);
    } else if (auto* p = std::get_if<Positions>(&payload)) {
        out.append(std::to_string(newer ? p->new_position : p->old_position));
    } else {
        // NoPayload, Count and Flag land here because they have no old and new side.
        assert(!"payload without two sides");
    }
}

// Recognised placeholders are member, value, old, new, count and flag:…; the asserts check, in
// debug builds, that the finding carries what the placeholder reads.
void append_placeholder(std::string& out, std::string_view name, const DiffFinding& f) {
    if (name == "member") {
        assert(f.member);
        // value_or avoids a throw when the member is absent in a build without asserts.
        out.append(f.member.value_or(""));
    } else if (name == "value") {
        assert(f.value);
        if (f.value) tessar_log::append_decimal(out, *f.value);
    } else if (name == "old" || name == "new") {
        append_side(out, f.payload, name == "new");
    } else if (name == "count") {
        assert(std::holds_alternative<Count>(f.payload));
        if (auto* p = std::get_if<Count>(&f.payload)) out.append(std::to_string(p->count));
    } else if (name.substr(0, 5) == "flag:") {
        assert(std::holds_alternative<Flag>(f.payload));
        const std::string_view words = name.substr(5);
        const auto bar = words.find('|');
        const auto* p = std::get_if<Flag>(&f.payload);
        // When the payload is not a Flag, p is null and the first word is written.
        out.append(p && p->flag ? words.substr(bar + 1) : words.substr(0, bar));
    } else {
        assert(!"unknown placeholder");
    }
}

// --- indexes ----------------------------------------------------------------

struct KeyHash {
    // std::string keys convert to string_view here, so one hasher serves both NamedIndex key
    // types.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    std::size_t operator()(i128 v) const {
        const auto u = static_cast<tessar_log::u128>(v);
        // Folds the two 64-bit halves as low ^ (high * 31) before hashing.
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(u) ^ static_cast<std::uint64_t>(u >> 64) * 31);
    }
};

// Key -> the items seen with it, in first-seen order without repeats.
template <class Key, class Item>
class NamedIndex {
public:
    // position_ maps a key to its slot in entries_, so entries keep first-seen key order whatever
    // the hash order. Repeated items are dropped by a linear search, e.g. adding (A,1), (B,2),
    // (A,1), (A,3) gives [(A,[1,3]), (B,[2])].
    void add(const Key& key, const Item& item) {
        auto [at, fresh] = position_.try_emplace(key, entries_.size());
        if (fresh) entries_.push_back({key, {}});
        auto& items = entries_[at->second].second;
        for (const Item& seen : items) {
            if (seen == item) return;
        }
        items.push_back(item);
    }
    // The result is an index into entries().
    std::optional<std::size_t> find(const Key& key) const {
        auto at = position_.find(key);
        if (at == position_.end()) return std::nullopt;
        return at->second;
    }
    const std::vector<std::pair<Key, std::vector<Item>>>& entries() const { return entries_; }

private:
    std::vector<std::pair<Key, std::vector<Item>>> entries_;
    std::unordered_map<Key, std::size_t, KeyHash> position_;
};

struct NamedValueIndexes {
    NamedIndex<std::string, i128> by_name;
    NamedIndex<i128, std::string> by_value;
};

// Builds both directions from one list: a=1 and b=1 give by_name a:[1], b:[1] and by_value 1:[a,
// b].
NamedValueIndexes index_named_values(const std::vector<CodecNamedValue>& named_values) {
    NamedValueIndexes idx;
    for (const CodecNamedValue& nv : named_values) {
        idx.by_name.add(nv.name, nv.value);
        idx.by_value.add(nv.value, nv.name);
    }
    return idx;
}

// Same length, and every new item is among the old ones.
template <class Item>
bool same_items(const std::vector<Item>& old_items, const std::vector<Item>& new_items) {
    // Order does not matter. Because NamedIndex drops repeats, equal sizes plus every new item
    // found means both lists hold the same items.
    if (old_items.size() != new_items.size()) return false;
    for (const Item& item : new_items) {
        bool found = false;
        for (const Item& o : old_items) found = found || o == item;
        if (!found) return false;
    }
    return true;
}

// --- rules ------------------------------------------------------------------

bool extensible(const CodecDesc& d) { return d.attrs.contains(CodecTypeAttr::Ext); }
bool optional(const CodecMember& m) { return m.attrs.contains(CodecMemberAttr::Optional); }

// Two absent bounds are equal. An absent bound is printed as 0, e.g. old none and new 10 gives
// Bounds{0, 10}.
void bound_rule(const std::optional<i128>& old_bound, const std::optional<i128>& new_bound, DiffKind kind,
                std::vector<DiffFinding>& out) {
    if (old_bound == new_bound) return;
    out.push_back(make(kind, Bounds{old_bound.value_or(0), new_bound.value_or(0)}));
}

void bounds_rule(const CodecDesc& o, const CodecDesc& n, DiffKind lower, DiffKind upper,
                 std::vector<DiffFinding>& out) {
    bound_rule(o.lb, n.lb, lower, out);
    bound_rule(o.ub, n.ub, upper, out);
}

struct NamedValueKinds {
    DiffKind map_switch, name_added, value_added, name_values, value_names, name_removed, value_removed;
};
constexpr NamedValueKinds kIntegerNames{DiffKind::IntEnumSwitch,        DiffKind::IntNameAdded,
                                        DiffKind::IntValueAdded,        DiffKind::IntNameValuesChanged,
                                        DiffKind::IntValueNamesChanged, DiffKind::IntNameRemoved,
                                        DiffKind::IntValueRemoved};
constexpr NamedValueKinds kBitNames{DiffKind::BitStringMapSwitch,         DiffKind::BitStringNameAdded,
                                    DiffKind::BitStringValueAdded,        DiffKind::BitStringNameValuesChanged,
                                    DiffKind::BitStringValueNamesChanged, DiffKind::BitStringNameRemoved,
                                    DiffKind::BitStringValueRemoved};

void named_value_rule(const CodecDesc& o, const CodecDesc& n, const NamedValueKinds& k,
                      std::vector<DiffFinding>& out) {
    const bool old_named = !o.named_values.empty();
    const bool new_named = !n.named_values.empty();
    // When one side has names and the other has none, only the switch is reported, with the flag
    // telling whether the new side has names; no per-name findings follow.
    if (old_named != new_named) {
        out.push_back(make(k.map_switch, Flag{new_named}));
        return;
    }
    if (!old_named) return;

    const NamedValueIndexes old_idx = index_named_values(o.named_values);
    const NamedValueIndexes new_idx = index_named_values(n.named_values);

    // name_kept is indexed by old entry; old entries still false after the walk over the new names
    // are the removed ones.
    std::vector<bool> name_kept(old_idx.by_name.entries().size());
    for (const auto& [name, values] : new_idx.by_name.entries()) {
        const auto at = old_idx.by_name.find(name);
        if (!at) {
            out.push_back(make(k.name_added, NoPayload{}, name));
            continue;
        }
        const auto& old_values = old_idx.by_name.entries()[*at].second;
        // Example: old a=[1] and new a=[2] gives a name_values finding for a with lists [1] and
        // [2].
        if (!same_items(old_values, values)) out.push_back(make(k.name_values, ValueLists{old_values, values}, name));
        name_kept[*at] = true;
    }
    // The value side is checked independently. Renaming value 1 from a to b reports b added and a
    // removed from the name walk, and value 1's names changed from [a] to [b].
    std::vector<bool> value_kept(old_idx.by_value.entries().size());
    for (const auto& [value, names] : new_idx.by_value.entries()) {
        const auto at = old_idx.by_value.find(value);
        if (!at) {
            out.push_back(make(k.value_added, NoPayload{}, std::nullopt, value));
            continue;
        }
        const auto& old_names = old_idx.by_value.entries()[*at].second;
        if (!same_items(old_names, names)) {
            out.push_back(make(k.value_names, NameLists{old_names, names}, std::nullopt, value));
        }
        value_kept[*at] = true;
    }
    // Removals are appended after all additions and changes, in the old first-seen order.
    for (std::size_t i = 0; i < name_kept.size(); ++i) {
        if (!name_kept[i]) out.push_back(make(k.name_removed, NoPayload{}, old_idx.by_name.entries()[i].first));
    }
    for (std::size_t i = 0; i < value_kept.size(); ++i) {
        if (!value_kept[i]) {
            out.push_back(make(k.value_removed, NoPayload{}, std::nullopt, old_idx.by_value.entries()[i].first));
        }
    }
}

// The element's type name of a SEQUENCE OF; "" for a descriptor without one.
std::string_view element_type(const CodecDesc& d) {
    // The element type is taken from the first member's refname.
    return d.members.empty() ? std::string_view() : std::string_view(d.members.front().refname);
}

// A size counts as fixed only when both bounds are present and equal.
bool fixed_size(const CodecDesc& d) { return d.lb && d.ub && *d.lb == *d.ub; }

void list_rule(const CodecDesc& o, const CodecDesc& n, std::vector<DiffFinding>& out) {
    if (element_type(o) != element_type(n)) {
        out.push_back(make(DiffKind::SequenceOfElementTypeChanged,
                           TypeNames{std::string(element_type(o)), std::string(element_type(n))}));
    }
    const bool old_fixed = fixed_size(o);
    const bool new_fixed = fixed_size(n);
    // Switching between a fixed and a ranged size reports only the kind change, with no bound
    // findings.
    if (old_fixed != new_fixed) {
        out.push_back(make(DiffKind::SequenceOfSizeKindChanged, Flag{new_fixed}));
        return;
    }
    if (old_fixed) {
        // Both sizes are fixed here, so lb alone stands for each size.
        if (*o.lb != *n.lb) out.push_back(make(DiffKind::SequenceOfFixedSizeChanged, Bounds{*o.lb, *n.lb}));
        return;
    }
    bounds_rule(o, n, DiffKind::SequenceOfLowerBound, DiffKind::SequenceOfUpperBound, out);
}

struct MemberKinds {
    DiffKind extensibility, type_changed, order_changed, added_to_closed, added_in_root, added_in_middle,
        added_at_end, removed;
};
constexpr MemberKinds kSequenceMembers{DiffKind::SequenceExtensibilityChanged, DiffKind::SequenceTypeChanged,
                                       DiffKind::SequenceOrderChanged,         DiffKind::SequenceAddedToClosed,
                                       DiffKind::SequenceAddedInRoot,          DiffKind::SequenceAddedInMiddle,
                                       DiffKind::SequenceAddedAtEnd,           DiffKind::SequenceRemoved};
constexpr MemberKinds kChoiceMembers{DiffKind::ChoiceExtensibilityChanged, DiffKind::ChoiceTypeChanged,
                                     DiffKind::ChoiceOrderChanged,         DiffKind::ChoiceAddedToClosed,
                                     DiffKind::ChoiceAddedInRoot,          DiffKind::ChoiceAddedInMiddle,
                                     DiffKind::ChoiceAddedAtEnd,           DiffKind::ChoiceRemoved};

void member_rule(const CodecDesc& o, const CodecDesc& n, const MemberKinds& k, std::vector<DiffFinding>& out) {
    const bool old_ext = extensible(o);
    // The extensibility change is reported, but the old descriptor's extensibility still decides
    // how added members are classified below.
    if (old_ext != extensible(n)) out.push_back(make(k.extensibility, Flag{extensible(n)}));

    // Old members by name; a later member of the same name replaces an
    // earlier one. `matched` takes a name out of the walk.
    struct OldMember {
        std::size_t position;
        const CodecMember* member;
        bool matched = false;
    };
    std::unordered_map<std::string_view, OldMember> old_members;
    for (std::size_t i = 0; i < o.members.size(); ++i) {
        // With two old members named m, the map keeps only the later one's position.
        old_members.insert_or_assign(o.members[i].name, OldMember{i, &o.members[i]});
    }

    // From the last new member to the first: an added extension member that
    // has an existing member behind it is inserted in the middle.
    bool existing_behind = false;
    // The walk goes from the last new member to the first; pos-- > 0 also handles an empty member
    // list.
    for (std::size_t pos = n.members.size(); pos-- > 0;) {
        const CodecMember& m = n.members[pos];
        auto at = old_members.find(m.name);
        // Once an old member is matched, a second new member of that name is treated as added.
        if (at != old_members.end() && !at->second.matched) {
            const CodecMember& before = *at->second.member;
            if (before.refname != m.refname) {
                out.push_back(make(k.type_changed, TypeNames{before.refname, m.refname}, m.name));
            }
            // Positions are 0-based and compared directly, so inserting one member at the front
            // reports an order change for every member after it.
            if (at->second.position != pos) {
                out.push_back(make(k.order_changed, Positions{at->second.position, pos}, m.name));
            }
            if (optional(before) != optional(m)) {
                out.push_back(make(DiffKind::MemberOptionalChanged, Flag{optional(m)}, m.name));
            }
            at->second.matched = true;
            existing_behind = true;
        } else if (!old_ext) {
            out.push_back(make(k.added_to_closed, NoPayload{}, m.name));
        } else if (!m.attrs.contains(CodecMemberAttr::Ext)) {
            out.push_back(make(k.added_in_root, NoPayload{}, m.name));
        } else {
            // Example: new members [x, e, y] with e a new extension member and y existing gives
            // added_in_middle for e, because y is matched first in the backward walk; with e last,
            // it is added_at_end.
            out.push_back(make(existing_behind ? k.added_in_middle : k.added_at_end, NoPayload{}, m.name));
        }
    }

    for (std::size_t i = 0; i < o.members.size(); ++i) {
        const OldMember& left = old_members.at(o.members[i].name);
        // The position check reports a repeated old name once, at its last occurrence, which is
        // the entry the map kept.
        if (left.position == i && !left.matched) out.push_back(make(k.removed, NoPayload{}, o.members[i].name));
    }
}

void extension_count_rule(const CodecDesc& n, std::size_t threshold, DiffKind warning, DiffKind limit,
                          std::vector<DiffFinding>& out) {
    // Above the threshold gives the limit finding and exactly at it the warning. With the SEQUENCE
    // threshold of 32, extnum 32 warns, 33 hits the limit and 31 gives nothing.
    if (n.extnum > threshold) {
        out.push_back(make(limit, Count{n.extnum}));
    } else if (n.extnum == threshold) {
        out.push_back(make(warning, Count{n.extnum}));
    }
}

constexpr std::size_t kSequenceExtensionThreshold = 32;
constexpr std::size_t kChoiceExtensionThreshold = 64;
constexpr std::size_t kChoiceMaxMembers = 255;

}  // namespace

std::string_view level_name(DiffLevel level) {
    switch (level) {
    case DiffLevel::Info: return "info";
    case DiffLevel::Warning: return "warning";
    case DiffLevel::Error: return "error";
    }
    // Reached only for a value outside the three enumerators.
    return "error";
}

// Indexes kRules directly by the enum value, which diff_rules.def keeps in step with the table.
const DiffRule& rule_of(DiffKind kind) { return kRules[static_cast<std::size_t>(kind)]; }

// Copies the template text verbatim and replaces each {name} through append_placeholder; for
// example the template "x {member} y" with member m gives "x m y".
std::string detail_text(const DiffFinding& finding) {
    const std::string_view text = rule_of(finding.kind).detail;
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const auto open = text.find('{', pos);
        // On the last pass open is npos, so open - pos is huge and substr clamps it to the rest of
        // the text.
        out.append(text.substr(pos, open - pos));
        if (open == std::string_view::npos) break;
        const auto close = text.find('}', open);
        append_placeholder(out, text.substr(open + 1, close - open - 1), finding);
        pos = close + 1;
    }
    return out;
}

void compare_types(const CodecDesc& o, const CodecDesc& n, std::vector<DiffFinding>& out) {
    // A change of ASN.1 type is the only finding for the pair; its member is the old type name,
    // and no kind-specific rule runs.
    if (o.asn1type.first != n.asn1type.first) {
        out.push_back(make(DiffKind::AsnTypeChanged,
                           TypeNames{std::string(o.asn1type.first), std::string(n.asn1type.first)}, o.name));
        return;
    }
    // Only the old descriptor's kind picks the rule, and a kind outside the six checked here
    // yields no findings.
    if (o.info.is<Info::Vint>()) {
        bounds_rule(o, n, DiffKind::IntLowerBound, DiffKind::IntUpperBound, out);
        named_value_rule(o, n, kIntegerNames, out);
    } else if (o.info.is<Info::Vbitstr>()) {
        bounds_rule(o, n, DiffKind::BitStringLowerBound, DiffKind::BitStringUpperBound, out);
        named_value_rule(o, n, kBitNames, out);
    } else if (o.info.is<Info::Voctstr>()) {
        bounds_rule(o, n, DiffKind::OctetStringLowerBound, DiffKind::OctetStringUpperBound, out);
    } else if (o.info.is<Info::Vlist>()) {
        list_rule(o, n, out);
    } else if (o.info.is<Info::Vstru>()) {
        member_rule(o, n, kSequenceMembers, out);
        extension_count_rule(n, kSequenceExtensionThreshold, DiffKind::SequenceExtensionsOverWarning,
                             DiffKind::SequenceExtensionsOverLimit, out);
    } else if (o.info.is<Info::Vchoice>()) {
        // For a CHOICE, the member-count and extension-count findings are detected before the
        // member findings; they carry no member, so compare_sets' sort also puts them first.
        if (n.members.size() > kChoiceMaxMembers) {
            out.push_back(make(DiffKind::ChoiceTooManyMembers, Count{n.members.size()}));
        }
        extension_count_rule(n, kChoiceExtensionThreshold, DiffKind::ChoiceExtensionsOverWarning,
                             DiffKind::ChoiceExtensionsOverLimit, out);
        member_rule(o, n, kChoiceMembers, out);
    }
}

}  // namespace tessar_cli::diff
