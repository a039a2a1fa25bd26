/*
 * CodecMeta holds the codec descriptors built from spawned types, a name-to-position index into
 * them, a naming style and a set of encoding rules. run_type_passes fixes the order of the passes.
 * It builds the descriptors and index, settles C types, applies naming, then chooses transfer
 * syntaxes, checks constraints and fills encoder and decoder names. Aliases take the names and
 * info of their final target. Later passes adjust list flags and attributes, attach source
 * comments and append a type list to a file, while expr_desc_from_item turns expression items into
 * numbered variables, truncated numbers and escaped operators.
 */
#include "tessar/meta/mod.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tessar-log/debug.h"
#include "tessar/meta/builder.h"
#include "tessar/meta/logging.h"

namespace tessar::meta {

using context::EncodeMethod;
using context::TransferSyntax;

// Starts with the default naming style and the rule set; set_style can replace the style before
// apply_naming runs.
CodecMeta::CodecMeta() : style_(std::make_unique<DefaultNamingStyle>()), rules_(rules::make_rules()) {}

void CodecMeta::set_style(std::unique_ptr<NamingStyle> style) { style_ = std::move(style); }

const CodecDesc* CodecMeta::find_desc(const std::string& name) const {
    auto it = index_.find(name);
    // Returns null both for an unknown name and for an index past the end.
    if (it == index_.end() || it->second >= descs_.size()) return nullptr;
    return &descs_[it->second];
}

const rules::EncodingRule& CodecMeta::rule_for(TransferSyntax syntax) const {
    // Indexes rules_ from 0 to 3, so the set from make_rules needs at least four entries; both PER
    // syntaxes share entry 0, and an unlisted value also falls back to it.
    switch (syntax) {
        case TransferSyntax::IsoItuTAsn1PerBasicAligned:
        case TransferSyntax::IsoItuTAsn1PerBasicUnaligned: return *rules_[0];
        case TransferSyntax::ZentorTlv: return *rules_[1];
        case TransferSyntax::ZentorEper: return *rules_[2];
        case TransferSyntax::IsoItuTAsn1Ber: return *rules_[3];
    }
    return *rules_[0];
}

TransferSyntax default_syntax(EncodeMethod method) {
    switch (method) {
        case EncodeMethod::Aper: return TransferSyntax::IsoItuTAsn1PerBasicAligned;
        case EncodeMethod::Uper: return TransferSyntax::IsoItuTAsn1PerBasicUnaligned;
        // Eper maps to aligned PER here, the same default that apply_rules gives Eper descriptors
        // with no syntax.
        case EncodeMethod::Eper: return TransferSyntax::IsoItuTAsn1PerBasicAligned;
        case EncodeMethod::Ber: return TransferSyntax::IsoItuTAsn1Ber;
    }
    return TransferSyntax::IsoItuTAsn1PerBasicAligned;
}

namespace {

bool is_per(TransferSyntax syntax) {
    return syntax == TransferSyntax::IsoItuTAsn1PerBasicAligned ||
           syntax == TransferSyntax::IsoItuTAsn1PerBasicUnaligned;
}

// The PER routines code each character of these strings in 8 bits (aligned)
// or 7 (unaligned), where X.691 codes it by its index in the permitted
// alphabet: a peer would misread every such string. BER and TLV do not see
// the alphabet.
Error refuse_alphabet(const node::TypeNodeAlphabet& a) {
    log_at(__FILE__, __LINE__, Level::Error,
           "Type " + tessar_log::debug_text(a.type) + ": the permitted alphabet " + a.text +
               " is not supported (PER codes the characters of " + a.string_type + " by it)");
    return rules::raise_twice(Error::UnsupportConstraintElement(a.text), __FILE__, __LINE__);
}

}  // namespace

// --- type passes ------------------------------------------------------------

Result<void> CodecMeta::build_types(const std::vector<node::SpawnedType>& types) {
    Result<std::vector<CodecDesc>> built = DescBuilder::build_all(types);
    // On failure the builder's error is returned and descs_ is left unchanged.
    if (!built) return Err{std::move(built).error()};
    descs_ = std::move(*built);
    // A later descriptor with the same name overwrites the index entry of an earlier one.
    for (std::size_t i = 0; i < descs_.size(); ++i) index_[descs_[i].name] = i;
    return {};
}

void CodecMeta::settle_ctypes() {
    for (CodecDesc& d : descs_) CodecDesc::settle_ctype(d);
}

namespace {

// Upper bound in whole bytes, (ub + 7) >> 3, without overflow at the top.
i128 bytes_of_bits(i128 ub) { return (ub >> 3) + ((ub & 7) != 0 ? 1 : 0); }

}  // namespace

void CodecMeta::apply_naming() {
    NamingStyle& s = *style_;
    for (CodecDesc& d : descs_) {
        const std::string t = s.type_display(d);
        const std::string m = s.type_macro_display(d);
        // Only members of Vchoice and Vopentype descriptors get a macro display; other members
        // keep whatever macro_display they had.
        const bool alternatives = d.info.is<CodecDescInfo::Vchoice>() || d.info.is<CodecDescInfo::Vopentype>();
        for (CodecMember& mb : d.members) {
            mb.display = s.member_display(t, mb.name, mb.refname);
            if (alternatives) mb.macro_display = s.member_macro_display(t, mb.name, mb.refname);
            mb.present_display = s.member_present_display(t, mb.name, mb.refname);
        }
        // named_value_displays fills in the display of each named value in place.
        s.named_value_displays(t, d.named_values);
        if (d.info.is<CodecDescInfo::Vbitstr>()) {
            std::optional<i128> bytes;
            // Bit string limits are given in bytes from a bit upper bound, e.g. ub 9 gives 1 + 1 =
            // 2 bytes and ub 16 gives exactly 2; with no ub the style receives an empty optional.
            if (d.ub) bytes = bytes_of_bits(*d.ub);
            d.limit_name = s.limit_name(d.name, bytes);
        } else if (d.info.is<CodecDescInfo::Voctstr>() || d.info.is<CodecDescInfo::Vcharstr>() ||
                   d.info.is<CodecDescInfo::Vlist>()) {
            d.limit_name = s.limit_name(d.name, d.ub);
        } else if (d.info.is<CodecDescInfo::Venum>()) {
            d.enum_type_display = s.enum_type_display(d);
        } else {
            // Kinds not listed above get the limit name "0", while Venum descriptors keep their
            // limit_name untouched.
            d.limit_name = "0";
        }
        // The type displays are stored only after the member loop, which worked from the local
        // copy t.
        d.display = t;
        d.macro_display = m;
    }
}

namespace {

struct AliasPair {
    std::size_t alias;
    std::size_t target;
};

// Follows the chain from `target` through the alias pairs to a descriptor
// that is no alias, and stores that final target into every pair passed.
// A cycle (which the builder never makes) ends the walk where it closes.
std::size_t resolve_alias(std::vector<AliasPair>& list, const std::unordered_map<std::size_t, std::size_t>& where,
                          std::size_t target) {
    std::vector<std::size_t> passed;
    std::size_t current = target;
    // The walk is bounded at one step more than the number of pairs, so a cycle ends instead of
    // looping.
    while (passed.size() <= list.size()) {
        auto it = where.find(current);
        if (it == where.end()) break;
        passed.push_back(it->second);
        // Example: with pairs 5→7 and 7→9, where 9 is no alias, a walk from 7 passes the pair of 7
        // and stops at 9; the pair of 7 then gets target 9, and the caller stores 9 into the pair
        // of 5.
        current = list[it->second].target;
    }
    for (std::size_t p : passed) list[p].target = current;
    return current;
}

}  // namespace

Result<void> CodecMeta::apply_rules(EncodeMethod method) {
    for (CodecDesc& d : descs_) {
        // Under Eper, private integers get the Eper integer check and other private types the
        // generic private check; bit strings always get the Eper bit string check after the syntax
        // default.
        if (method == EncodeMethod::Eper) {
            if (d.private_) {
                if (d.info.is<CodecDescInfo::Vint>()) {
                    CodecDesc::check_eper_int(d);
                } else {
                    CodecDesc::check_private(d);
                }
            }
            // A descriptor without a syntax defaults to aligned PER under Eper, and to
            // default_syntax(method) otherwise, while an already set stdoid is kept; the later
            // *d.stdoid relies on this.
            if (!d.stdoid) d.stdoid = TransferSyntax::IsoItuTAsn1PerBasicAligned;
            if (d.info.is<CodecDescInfo::Vbitstr>()) CodecDesc::check_eper_bitstr(d);
        } else {
            if (d.private_) CodecDesc::check_private(d);
            if (!d.stdoid) d.stdoid = default_syntax(method);
        }
        // Stops at the first descriptor whose alphabet would be coded by PER; descriptors after it
        // are left without syntax defaults and method names.
        if (d.alphabet && is_per(*d.stdoid)) return Err{refuse_alphabet(*d.alphabet)};
        if (d.info.is<CodecDescInfo::Vchoice>()) {
            // Choice descriptors have their three length fields zeroed, whatever the builder set.
            d.taglen = 0;
            d.lenlen = 0;
            d.vallen = 0;
        }
    }

    std::vector<AliasPair> aliases;
    for (std::size_t i = 0; i < descs_.size(); ++i) {
        CodecDesc& d = descs_[i];
        // Aliases get no method names of their own here; they copy them from their final target
        // below, once every non-alias has its names.
        if (auto* a = d.info.get<CodecDescInfo::Valias>()) {
            aliases.push_back({i, a->target});
            continue;
        }
        Result<rules::MethodNames> names = rule_for(*d.stdoid).method_names(d);
        // A failing rule aborts the pass, leaving earlier descriptors filled and later ones
        // without names.
        if (!names) return Err{std::move(names).error()};
        d.enc = std::move(names->enc);
        d.dec = std::move(names->dec);
    }
    if (aliases.empty()) return {};

    std::unordered_map<std::size_t, std::size_t> where;  // alias position -> pair
    for (std::size_t k = 0; k < aliases.size(); ++k) where.emplace(aliases[k].alias, k);
    // Resolving in place also shortens later walks, since each passed pair already points at the
    // final target.
    for (AliasPair& p : aliases) p.target = resolve_alias(aliases, where, p.target);
    for (const AliasPair& p : aliases) {
        if (p.target >= descs_.size()) continue;  // the builder never makes such a target
        const CodecDesc& f = descs_[p.target];
        CodecDesc& a = descs_[p.alias];
        a.enc = f.enc;
        a.dec = f.dec;
        // def_info takes the final target's info, while the alias keeps its own Valias info.
        a.def_info = f.info;
        // Rebinds the alias name in the index to the final target, so find_desc on the alias name
        // returns the target descriptor.
        index_[a.name] = p.target;
    }
    return {};
}

Result<void> CodecMeta::run_type_passes(const std::vector<node::SpawnedType>& types, EncodeMethod method) {
    // The passes run in this order because each uses what the previous one filled, and a build
    // failure stops before the rest.
    if (auto r = build_types(types); !r) return r;
    settle_ctypes();
    apply_naming();
    return apply_rules(method);
}

// --- pre-export passes ------------------------------------------------------

void CodecMeta::count_like_present() {
    std::unordered_map<std::string, CodecDescInfo> infos;
    // Maps each descriptor name to its kind info; with duplicate names the last one wins.
    for (const CodecDesc& d : descs_) infos[d.name] = d.info;
    for (CodecDesc& d : descs_) {
        if (!d.info.is<CodecDescInfo::Vstru>()) continue;
        for (CodecMember& m : d.members) {
            auto it = infos.find(m.refname);
            if (it == infos.end()) continue;
            const auto* list = it->second.get<CodecDescInfo::Vlist>();
            // Only members of structures whose referenced type is a list that is not fixed are
            // changed; fixed is set by mark_fixed_lists, so a list counts as fixed here only if
            // that pass ran first.
            if (list == nullptr || list->fixed) continue;
            auto& flags = m.attrs.flags;
            auto bit = std::find(flags.begin(), flags.end(), CodecMemberAttr::BitOpt);
            if (bit == flags.end()) continue;
            // BitOpt is replaced by CntOpt and OmmitOpt, and members without BitOpt are left as
            // they are.
            flags.erase(bit);
            attrs_add(m.attrs, CodecMemberAttr::CntOpt);
            attrs_add(m.attrs, CodecMemberAttr::OmmitOpt);
        }
    }
}

void CodecMeta::mark_fixed_lists() {
    for (CodecDesc& d : descs_) {
        auto* list = d.info.get<CodecDescInfo::Vlist>();
        // A list is fixed only when both bounds are known and equal, e.g. lb = ub = 4.
        if (list != nullptr && d.lb && d.ub && *d.lb == *d.ub) list->fixed = true;
    }
}

void CodecMeta::mark_scalable_lists(const std::set<std::string>& names) {
    if (names.empty()) return;
    for (CodecDesc& d : descs_) {
        if (!names.count(d.name) || !d.info.is<CodecDescInfo::Vlist>()) continue;
        attrs_add(d.attrs, CodecTypeAttr::ScalableList);
        // A descriptor without a syntax keeps the flag, but its method names are not recomputed.
        if (!d.stdoid) continue;
        // Method names are recomputed after the attribute is added, so that the rule sees it.
        Result<rules::MethodNames> names_of = rule_for(*d.stdoid).method_names(d);
        if (!names_of) {
            // A rule failure is only logged; the descriptor keeps its previous enc and dec and the
            // loop goes on.
            error::log_error(std::move(names_of).error());
            continue;
        }
        d.enc = std::move(names_of->enc);
        d.dec = std::move(names_of->dec);
    }
}

// --- driver extras ----------------------------------------------------------

namespace {

// The first comment whose line holds `position` before its "--".
const Comment* comment_at(const std::vector<Comment>& comments, std::size_t position) {
    for (const Comment& c : comments) {
        // The position must lie between the start of the comment's line and the start of its text,
        // and the first match in vector order wins.
        if (c.line_start <= position && position <= c.text_start) return &c;
    }
    return nullptr;
}

void attach(CodecComments& target, const std::vector<Comment>& comments) {
    // Nothing changes when the target has no position or no comment matches, so any existing text
    // is kept.
    if (!target.position || comments.empty()) return;
    if (const Comment* c = comment_at(comments, *target.position)) target.text = c->text;
}

}  // namespace

void CodecMeta::attach_comments(const std::vector<Comment>& comments) {
    for (CodecDesc& d : descs_) {
        for (CodecMember& m : d.members) {
            attach(m.comments, comments);
            log_at(__FILE__, 127, Level::Debug,
                   d.name + " -> " + m.name + ": " + tessar_log::debug_text(m.comments));
        }
        for (CodecNamedValue& v : d.named_values) attach(v.comments, comments);
    }
}

void CodecMeta::dump_types(const std::string& tag, const std::string& path) const {
    // Each descriptor gives one line made of the tag, a comma and the quoted name, e.g. tag T and
    // name Foo give T,"Foo"; names are not escaped.
    std::string text;
    for (const CodecDesc& d : descs_) {
        text += tag;
        text += ",\"";
        text += d.name;
        text += "\"\n";
    }
    auto warn = [&](const char* what, int err) {
        log_at(__FILE__, __LINE__, Level::Warn,
               std::string("Failed to ") + what + " types dump " + tessar_log::debug_text(path) + ": " +
                   std::strerror(err));
    };
    // Opens in append mode and creates the file if it is missing, so repeated dumps add to the
    // same file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        warn("open", errno);
        return;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from done until all of the text
    // is written.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write is reported as EIO because errno is not set for it.
            warn("write", n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A close error is reported only when every byte was written, so a failed write is not warned
    // about twice.
    if (::close(fd) != 0 && done == text.size()) warn("write", errno);
}

// --- expression items -------------------------------------------------------

CodecExprDesc expr_desc_from_item(const ExprItem& item, std::map<std::string, std::uint16_t>& variables) {
    switch (item.kind) {
        case ExprItem::Kind::Number:
            // Keeps only the low 32 bits, read as signed: -3 stays -3, 0xFFFFFFFF gives -1 and
            // 2^32 + 5 gives 5.
            return CodecExprDesc{CodecExprDesc::Value{static_cast<std::int32_t>(static_cast<std::uint32_t>(
                static_cast<unsigned __int128>(item.number) & 0xffffffffu))}};
        case ExprItem::Kind::Idendifier: {
            // A new name gets the next number in first-seen order (0, 1, ...), and a repeated name
            // reuses its number; the map is shared across calls, so the numbering carries over.
            auto [it, fresh] = variables.try_emplace(item.text, static_cast<std::uint16_t>(variables.size()));
            (void)fresh;
            return CodecExprDesc{CodecExprDesc::VarId{it->second, item.text}};
        }
        case ExprItem::Kind::Operator: {
            std::string escaped;
            for (char c : item.text) {
                // Only & is escaped, as &amp;, in the second field, while the raw text is kept as
                // the first.
                if (c == '&') escaped += "&amp;";
                else escaped += c;
            }
            return CodecExprDesc{CodecExprDesc::Op{item.text, escaped}};
        }
    }
    // Reached only for a kind outside the three cases, and yields Value 0.
    return CodecExprDesc{CodecExprDesc::Value{0}};
}

}  // namespace tessar::meta
