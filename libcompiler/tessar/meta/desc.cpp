/*
 * Derives C widths, transfer syntaxes and value bounds for codec descriptors, and writes the debug
 * texts that log lines embed. settle_ctype maps the lb/ub bounds to an integer width code or a
 * fixed-size string width. check_private forces the TLV syntax and widens or sets bounds from
 * named values and the vallen bit width. It then folds in narrowed bounds and turns bound imports
 * into attributes, calling settle_ctype once bounds come from vallen. check_eper_int and
 * check_eper_bitstr test a private INTEGER or BIT STRING against EPER, and only check_eper_int
 * changes the descriptor. Findings go to log_at rather than to a return value.
 */
#include "tessar/meta/desc.h"

#include "tessar-log/debug.h"

#include "tessar/meta/logging.h"
#include "tessar-log/debug.h"

namespace tessar::meta {

using tessar_log::DebugWriter;

namespace {

// Computed as 2^127 - 1 in unsigned 128-bit arithmetic and only then cast, since 2^127 itself has
// no signed 128-bit value.
constexpr i128 kI128Max = static_cast<i128>((static_cast<unsigned __int128>(1) << 127) - 1);

// 2^v - 1 in signed 128-bit arithmetic; 2^127 - 2 when 2^v does not fit.
i128 all_ones(unsigned v) {
    // Keeps the shift below away from the sign bit; v = 127 also lands here even though 2^127 - 1
    // would fit, and v = 200 gives 2^127 - 2.
    if (v >= 127) return kI128Max - 1;
    return (static_cast<i128>(1) << v) - 1;
}

// Width code of a C integer holding every value in lb..ub: 1, 2, 4 or 8 bytes unsigned when lb is
// non-negative, the negated byte count when signed, and -8 when either bound is missing. For
// example, -1..128 fails the int8 test on ub and gives -2.
std::int8_t int_width_code(const std::optional<i128>& lbo, const std::optional<i128>& ubo) {
    if (!lbo || !ubo) return -8;
    const i128 lb = *lbo, ub = *ubo;
    if (lb >= 0) {
        if (ub <= 255) return 1;
        if (ub <= 65535) return 2;
        if (ub <= 4294967295LL) return 4;
        // Any larger non-negative upper bound, even beyond 64 bits, still maps to 8.
        return 8;
    }
    // Signed ranges are tested from the widest down: outside int32 gives -8, outside int16 gives
    // -4, inside int8 gives -1, and whatever is left fits int16.
    if (lb < -2147483648LL || ub > 2147483647LL) return -8;
    if (lb < -32768 || ub > 32767) return -4;
    if (lb >= -128 && ub <= 127) return -1;
    return -2;
}

// Debug text of an optional bound, which the range-check log lines of check_eper_int embed.
std::string opt_i128(const std::optional<i128>& v) { return tessar_log::debug_text(v); }

}  // namespace

// Looked up by variant index, so this array must list the names in the same order as the
// alternatives of CodecDescInfo::Kind.
const char* CodecDescInfo::kind_name() const {
    static constexpr const char* kNames[] = {"Vbitstr", "Voctstr", "Vcharstr", "Vnull",     "Vbool",
                                             "Venum",   "Vint",    "Vreal",    "Vchoice",   "Vstru",
                                             "Vlist",   "Vopentype", "Valias", "Vpdustru"};
    return kNames[v.index()];
}

// Each ASN1_TYPE_CODE entry of type_codes.def expands to an is<kind>() test that returns its macro
// name and number. A kind with no entry falls through to ASN1_TYPE_NULL, 0, the same pair as
// Vnull.
Asn1Type asn1type_of(const CodecDescInfo& info) {
    using I = CodecDescInfo;
#define ASN1_TYPE_CODE(kind, macro, number) \
    if (info.is<I::kind>()) return {"ASN1_TYPE_" #macro, number};
#include "tessar/meta/type_codes.def"
#undef ASN1_TYPE_CODE
    return {"ASN1_TYPE_NULL", 0};
}

// Fields other than these five keep their defaults; memb_idx is stored as a present optional, even
// when it is 0.
CodecMember CodecMember::create(std::string refname, std::string name, std::optional<CodecCheckAttr> preprocess_type,
                                std::optional<std::string> preprocess_offset_hint, std::size_t memb_idx) {
    CodecMember m;
    m.refname = std::move(refname);
    m.name = std::move(name);
    m.preprocess_type = preprocess_type;
    m.preprocess_offset_hint = std::move(preprocess_offset_hint);
    m.memb_idx = memb_idx;
    return m;
}

std::string debug_text(const CodecComments& c) { return tessar_log::debug_text(c); }

// Record form with field names, which the error text of check_eper_bitstr embeds through
// debug_text.
void debug_fmt(DebugWriter& w, const CodecNamedValue& v) {
    w.begin_record("CodecNamedValue");
    w.field("name", v.name);
    w.field("value", v.value);
    w.field("display", v.display);
    w.field("comments", v.comments);
    w.end_record();
}

void debug_fmt(DebugWriter& w, const CodecDescInfo& i) {
    using I = CodecDescInfo;
    const char* k = i.kind_name();
    // Kinds without a payload are written as the bare kind name, with no tuple.
    if (i.is<I::Vnull>() || i.is<I::Vbool>() || i.is<I::Vreal>() || i.is<I::Vopentype>()) {
        w.raw(k);
        return;
    }
    w.begin_tuple(k);
    if (auto* p = i.get<I::Vbitstr>()) {
        w.element(p->width);
        w.element(p->named);
    } else if (auto* p = i.get<I::Voctstr>()) {
        w.element(p->width);
        w.element(p->info);
    } else if (auto* p = i.get<I::Vcharstr>()) {
        // The character-string class pair goes in as one element holding a nested unnamed tuple of
        // its two parts.
        w.element();
        w.begin_tuple("");
        w.element(p->cstring_class.first);
        w.element(p->cstring_class.second);
        w.end_tuple();
        w.element(p->info);
    } else if (auto* p = i.get<I::Venum>()) {
        w.element(p->last);
        w.element(p->info);
    } else if (auto* p = i.get<I::Vint>()) {
        w.element(p->code);
    } else if (auto* p = i.get<I::Vchoice>()) {
        w.element(p->root);
    } else if (auto* p = i.get<I::Vstru>()) {
        w.element(p->root_optional);
        w.element(p->ext_optional);
    } else if (auto* p = i.get<I::Vlist>()) {
        w.element(p->fixed);
    } else if (auto* p = i.get<I::Valias>()) {
        w.element(p->target);
    }
    w.end_tuple();
    if (i.is<I::Vpdustru>()) w.raw("()");
}

std::string debug_text(const CodecNamedValue& v) { return tessar_log::debug_text(v); }
std::string debug_text(const CodecDescInfo& i) { return tessar_log::debug_text(i); }

// --- C widths --------------------------------------------------------------

void CodecDesc::settle_ctype(CodecDesc& d) {
    // Computed for every kind but stored only into a Vint payload, which is updated even when a
    // bound is missing (code -8).
    const std::int8_t code = int_width_code(d.lb, d.ub);
    if (auto* p = d.info.get<CodecDescInfo::Vint>()) {
        p->code = code;
        return;
    }
    // Strings get a width only when their size is fixed: both bounds present, equal and
    // non-negative. A range such as 1..4 or an absent bound leaves the payload as it was.
    if (!d.lb || !d.ub || *d.lb != *d.ub || *d.lb < 0) return;
    const i128 size = *d.lb;
    if (auto* p = d.info.get<CodecDescInfo::Voctstr>()) {
        // Octet count to C width: 0 or 1 gives 1, 2 gives 2, 3 or 4 gives 4, and anything larger
        // gives 0. info is reset to 0 whenever the size is fixed.
        p->width = size <= 1 ? 1 : size == 2 ? 2 : size <= 4 ? 4 : 0;
        p->info = 0;
        return;
    }
    if (auto* p = d.info.get<CodecDescInfo::Vbitstr>()) {
        // Bit count to C width: up to 8 gives 1, up to 16 gives 2, up to 32 gives 4, beyond that
        // 0. It is stored before the span check, so it stays set even when the span is refused.
        p->width = size <= 8 ? 1 : size <= 16 ? 2 : size <= 32 ? 4 : 0;
        // The bits the named bits span, from bit 0 to the highest named one:
        // the PER integer forms clear only bits beyond them, so a named bit
        // after a gap (ue-id(0), ho(1), tau(3): 4) is written.
        i128 n = 0;
        // n starts at 0, so no named bits gives 0 and negative values never lower it. List order
        // does not matter: bits 9 and 0 give 10.
        for (const auto& nv : d.named_values) n = nv.value + 1 > n ? nv.value + 1 : n;
        if (n <= 255) {
            p->named = static_cast<std::uint8_t>(n);
        } else {
            // A span over 255 does not fit the uint8_t, so the previous named value is kept and
            // only a warning is logged.
            log_at(__FILE__, 599, Level::Warn, "valued bitmap number " + tessar_log::to_decimal(n) + " exceed 255");
        }
    }
}

// --- private checks --------------------------------------------------------

void CodecDesc::check_private(CodecDesc& d) {
    // Set unconditionally, whatever the kind or bounds.
    d.stdoid = context::TransferSyntax::ZentorTlv;

    // An ENUMERATED upper bound is raised to its largest named value but never lowered: values 0,
    // 9, 4 give ub 9. The vallen step below can still overwrite it.
    if (d.info.is<CodecDescInfo::Venum>() && !d.named_values.empty()) {
        i128 top = d.named_values.front().value;
        for (const auto& nv : d.named_values) top = nv.value > top ? nv.value : top;
        if (!d.ub || *d.ub < top) d.ub = top;
    }

    // vallen is a width in bits, and 0 means none was given.
    if (d.vallen != 0) {
        const unsigned v = d.vallen;
        if (d.info.is<CodecDescInfo::Voctstr>()) {
            d.lb = 0;
            // Bits are rounded up to whole octets: 12 gives 2 and 255 gives 32.
            d.ub = (static_cast<i128>(v) + 7) / 8;
        } else if (d.info.is<CodecDescInfo::Vbitstr>()) {
            d.lb = 0;
            d.ub = static_cast<i128>(v);
        } else if (d.info.is<CodecDescInfo::Vbool>() || d.info.is<CodecDescInfo::Venum>() ||
                   d.info.is<CodecDescInfo::Vint>()) {
            // Integer-like kinds get the full unsigned range of v bits, so 3 gives 0..7 and 64
            // gives 0..2^64 - 1. settle_ctype then recomputes a Vint width code from these bounds.
            const i128 m = all_ones(v);
            if (v <= 64) {
                d.lb = 0;
                d.ub = m;
                settle_ctype(d);
            } else {
                // Above 64 bits the bounds are left as they were, and only the would-be upper
                // bound m, capped by all_ones, is logged.
                log_at(__FILE__, 668, Level::Error, d.name + " private ub overflow " + tessar_log::to_decimal(m));
            }
        }
    }

    // Narrowed bounds apply only when both are present, and existing 0..0 bounds count as unset.
    // With both bounds set and not both zero the ranges are intersected, so 0..100 with 5..200
    // gives 5..100. Bounds of 0..0 or none take the narrowed pair, and a single bound leaves
    // everything unchanged.
    if (d.lb_narrowed && d.ub_narrowed) {
        if (d.lb && d.ub && !(*d.lb == 0 && *d.ub == 0)) {
            d.lb = *d.lb > *d.lb_narrowed ? *d.lb : *d.lb_narrowed;
            d.ub = *d.ub < *d.ub_narrowed ? *d.ub : *d.ub_narrowed;
        } else if ((d.lb && d.ub) || (!d.lb && !d.ub)) {
            d.lb = d.lb_narrowed;
            d.ub = d.ub_narrowed;
        }
    }

    if (d.ub_import) {
        // ConstrFull is added before HasImport, so attrs lists them in that order when both
        // imports are present.
        if (d.lb_import) attrs_add(d.attrs, CodecTypeAttr::ConstrFull);
        attrs_add(d.attrs, CodecTypeAttr::HasImport);
    } else if (d.lb_import) {
        // A lower import alone adds no attribute.
        log_at(__FILE__, 765, Level::Error, d.name + " has LB import only, which is denied.");
    }
}

// EPER needs the named bits to be 0, 1, 2, ... in list order. Each position whose value differs is
// logged on its own (a = 0, b = 2 reports b), and the descriptor is not changed.
void CodecDesc::check_eper_bitstr(const CodecDesc& d) {
    if (!d.info.is<CodecDescInfo::Vbitstr>()) return;
    for (std::size_t i = 0; i < d.named_values.size(); ++i) {
        const auto& nv = d.named_values[i];
        if (nv.value != static_cast<i128>(i)) {
            log_at(__FILE__, 822, Level::Error,
                   "Can not apply EPER rule to type " + d.name + ": Invalid named value: " + debug_text(nv));
        }
    }
}

void CodecDesc::check_eper_int(CodecDesc& d) {
    if (!d.info.is<CodecDescInfo::Vint>()) return;
    // Set before the bounds are checked, so it stays even after the unconstrained error.
    d.stdoid = context::TransferSyntax::ZentorEper;
    if (!d.lb || !d.ub) {
        log_at(__FILE__, 835, Level::Error, d.name + " has private tags but it is unconstrained");
        return;
    }

    const unsigned v = d.vallen;
    // A v-bit field must span exactly 2^v - 1 from lb to ub; with no vallen, only a single-value
    // range matches.
    const i128 expected = v == 0 ? 0 : all_ones(v);
    i128 span = 0;
    // A range wider than the largest i128 can never equal `expected`.
    const bool wide = __builtin_sub_overflow(*d.ub, *d.lb, &span);
    // A mismatch only warns and keeps the bounds: vallen 16 against 0..255 expects 65535 but finds
    // 255.
    if (wide || span != expected) {
        log_at(__FILE__, 852, Level::Warn,
               d.name + ": V|LEN-" + std::to_string(v) + " diverged with range(" + tessar_log::to_decimal(*d.lb) + ".." +
                   tessar_log::to_decimal(*d.ub) + ")");
    }

    // One pass finds the first named value outside lb..ub, along with the named values' own
    // minimum and maximum.
    if (!d.named_values.empty()) {
        const CodecNamedValue* outside = nullptr;
        i128 lo = d.named_values.front().value, hi = lo;
        for (const auto& nv : d.named_values) {
            if (!outside && (nv.value < *d.lb || nv.value > *d.ub)) outside = &nv;
            lo = nv.value < lo ? nv.value : lo;
            hi = nv.value > hi ? nv.value : hi;
        }
        // Only the first out-of-range value is reported, and the bounds stay. Otherwise they
        // shrink to the named values' span, so 3 and 9 inside 0..15 give 3..9, and no width code
        // is recomputed.
        if (outside) {
            log_at(__FILE__, 795, Level::Error,
                   d.name + " with named value " + outside->name + "(" + tessar_log::to_decimal(outside->value) +
                       ") is over boundary (" + tessar_log::to_decimal(*d.lb) + ", " + tessar_log::to_decimal(*d.ub) + ")");
        } else {
            d.lb = lo;
            d.ub = hi;
        }
        // Any narrowed bound next to named values is reported and is not applied.
        if (d.lb_narrowed || d.ub_narrowed) {
            log_at(__FILE__, 880, Level::Error, "Range check grammar diverged: " + d.name);
        }
        log_at(__FILE__, 883, Level::Debug,
               "Range check apply to INTEGER with named elements: " + d.name + " (" + opt_i128(d.lb) + ".." +
                   opt_i128(d.ub) + ")");
    } else if (d.lb_narrowed && d.ub_narrowed) {
        // Without named values, both narrowed bounds replace lb and ub outright, unlike
        // check_private, which intersects them.
        d.lb = d.lb_narrowed;
        d.ub = d.ub_narrowed;
        log_at(__FILE__, 894, Level::Debug,
               "Range check apply to doubled subtype constraint: " + d.name + " (" + opt_i128(d.lb) + ".." +
                   opt_i128(d.ub) + ")");
    }
}

}  // namespace tessar::meta
