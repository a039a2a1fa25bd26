/*
 * Derives PER routine paths. PerRule::path first requires a transfer syntax, then branches on the
 * descriptor's kind, and the helpers below refine INTEGER, character strings, SEQUENCE and
 * SEQUENCE OF by width code, bounds, attribute flags and alignment. The resulting path goes to
 * finish_names with this file's report place. Derivation errors are raised here, while paths the
 * tree lacks are refused later in finish_names.
 */
#include "tessar/rules/per.h"

#include "tessar-log/log.h"

namespace tessar::rules {
namespace {

using meta::CodecDesc;
using meta::CodecDescInfo;
using meta::CodecTypeAttr;
using context::TransferSyntax;
using i128 = meta::i128;

constexpr RulePlace kPlace{"Per", __FILE__, 26, 27};

constexpr i128 kMax32 = 4294967295;

// Every syntax other than unaligned PER counts as aligned.
bool aligned(const CodecDesc& d) { return d.stdoid != TransferSyntax::IsoItuTAsn1PerBasicUnaligned; }

// ub - lb without overflow: bounds that far apart wrap, as two's complement does.
i128 range_of(const CodecDesc& d) {
    // Both bounds must be present; int_path only calls this after bound_class has ruled out Uc and
    // Sc. With lb 10 and ub 5 the result is -5.
    return static_cast<i128>(static_cast<unsigned __int128>(*d.ub) - static_cast<unsigned __int128>(*d.lb));
}

Result<Path> int_path(const CodecDesc& d, std::int8_t code) {
    // Width code 0 is refused before the bounds are looked at, so even an unconstrained INTEGER
    // fails.
    if (code == 0) return Err{raise_twice(Error::UnsupportByteNumForDesc(d.name), __FILE__, 102)};
    switch (bound_class(d)) {
        case BoundClass::Uc: return Path{"Int", "Uc"};
        case BoundClass::Sc: return Path{"Int", "Sc"};
        default: break;
    }
    // The 64-bit check comes before the extension flag, so a 64-bit INTEGER with an extensible
    // constraint still takes Int64.
    if (code > 7) return Path{"Int", "64"};
    if (meta::attrs_contains(d.attrs, CodecTypeAttr::ConstrExt)) return Path{"Int", "Ext"};
    // Both bounds are present here, and a negative lower bound picks Neg under either alignment.
    if (*d.lb < 0) return Path{"Int", "Neg"};
    const i128 range = range_of(d);
    if (!aligned(d)) {
        // Unaligned PER only tells apart a single value, the full 32-bit range and everything
        // else.
        if (range == 0) return Path{"Int", "Uper", "Fixed"};
        if (range == kMax32) return Path{"Int", "Uper", "Max"};
        return Path{"Int", "Uper", "Normal"};
    }
    if (range == 0) return Path{"Int", "Aper", "Fixed"};
    if (range == kMax32) return Path{"Int", "Aper", "Max"};
    // Aligned PER by range: (0..254) is Byte, (0..255) is ByteMore, (0..256) and (0..65535) are
    // Word, and (0..65536) is WordMore. A wrapped negative range also lands in Byte.
    if (range < 255) return Path{"Int", "Aper", "Byte"};
    if (range == 255) return Path{"Int", "Aper", "ByteMore"};
    if (range <= 65535) return Path{"Int", "Aper", "Word"};
    return Path{"Int", "Aper", "WordMore"};
}

Result<Path> charstr_path(const CodecDescInfo::Vcharstr& c) {
    const std::string& n = c.cstring_class.first;
    // Matching is by exact class name. These five take KnownMulti and UTF8 and General take
    // UnknownMulti; any other name is logged and raised once, not twice.
    if (n == "ASN_CSTYPE_UTCTIME" || n == "ASN_CSTYPE_IA5STRING" || n == "ASN_CSTYPE_VISIBLE_STRING" ||
        n == "ASN_CSTYPE_PRINTABLE_STRING" || n == "ASN_CSTYPE_CHARACTER_STRING") {
        return Path{"CharString", "Rest", "KnownMulti"};
    }
    if (n == "ASN_CSTYPE_UTF8STRING" || n == "ASN_CSTYPE_GENERAL_STRING") {
        return Path{"CharString", "Rest", "UnknownMulti"};
    }
    tessar_log::log(__FILE__, 81, tessar_log::Level::Error, "Unsupport UnrestrictedCharacterType: " + n);
    return Err{error::log_error_at(Error::UnsupportBuiltinType(n), __FILE__, 82)};
}

Path sequence_path(const CodecDesc& d, const CodecDescInfo::Vstru& s) {
    // A member tag wins over every flag, and the PER tree refuses the resulting path.
    if (d.memb_vtag) return {"Sequence", "TaggedWhen"};
    // With the extension flag set, any optional addition gives plain Sequence. Otherwise the
    // optional root members decide between BaldExt and NotExtYet.
    if (meta::attrs_contains(d.attrs, CodecTypeAttr::Ext)) {
        if (s.ext_optional != 0) return {"Sequence"};
        return s.root_optional == 0 ? Path{"Sequence", "BaldExt"} : Path{"Sequence", "NotExtYet"};
    }
    if (s.root_optional == 0) return d.is_key ? Path{"Sequence", "Key"} : Path{"Sequence", "Bald"};
    return {"Sequence", "NoExt"};
}

Path list_path(const CodecDesc& d) {
    // The scalable flag wins even without bounds. Otherwise ub is read only when both bounds are
    // present and distinct, and above 65535 it gives Overflow, e.g. (1..65536).
    if (meta::attrs_contains(d.attrs, CodecTypeAttr::ScalableList)) return {"List", "Scalable"};
    switch (bound_class(d)) {
        case BoundClass::Uc: return {"List", "Uc"};
        case BoundClass::Sc: return {"List", "Sc"};
        case BoundClass::Fixed: return {"List", "Fixed"};
        case BoundClass::Fc: break;
    }
    return *d.ub > 65535 ? Path{"List", "Overflow"} : Path{"List"};
}

}  // namespace

Result<Path> PerRule::path(const CodecDesc& d) const {
    using I = CodecDescInfo;
    // A missing transfer syntax fails for every kind, before any kind test.
    if (!d.stdoid) return Err{raise_twice(Error::EncodeMethodNotSet(), __FILE__, 41)};
    if (auto* p = d.info.get<I::Vbitstr>()) {
        switch (p->width) {
            // Width 0 keeps the string as an array and takes its bound class word. Sc gives
            // BitStringSc, which the tree refuses.
            case 0: return Path{"BitString", bound_word(bound_class(d))};
            case 1: return Path{"BitString", "Int8Bits"};
            case 2: return Path{"BitString", "Int16Bits"};
            case 4: return Path{"BitString", "Int"};
            default: return Err{raise_twice(Error::UnsupportByteNumForDesc(d.name), __FILE__, 51)};
        }
    }
    if (auto* p = d.info.get<I::Voctstr>()) {
        if (p->width != 0) return Path{"OctString", "Int"};
        return Path{"OctString", bound_word(bound_class(d))};
    }
    if (auto* p = d.info.get<I::Vcharstr>()) return charstr_path(*p);
    if (d.info.is<I::Vnull>()) return Path{"Null"};
    if (d.info.is<I::Vbool>()) return Path{"Bool"};
    if (d.info.is<I::Vreal>()) return Path{"Real"};
    if (d.info.is<I::Venum>()) {
        // The extension flag is tested before the bound class, so an extensible one-item
        // ENUMERATED still takes Ext.
        if (meta::attrs_contains(d.attrs, CodecTypeAttr::Ext)) return Path{"Enum", "Ext"};
        if (bound_class(d) == BoundClass::Fixed) return Path{"Enum", "Fixed"};
        return Path{"Enum", "Int", aligned(d) ? "Aper" : "Uper"};
    }
    if (auto* p = d.info.get<I::Vint>()) return int_path(d, p->code);
    if (d.info.is<I::Vchoice>()) {
        return meta::attrs_contains(d.attrs, CodecTypeAttr::Ext) ? Path{"CmChoice", "Ext"} : Path{"CmChoice"};
    }
    if (auto* p = d.info.get<I::Vstru>()) return sequence_path(d, *p);
    if (d.info.is<I::Vlist>()) return list_path(d);
    if (d.info.is<I::Vopentype>()) return Path{"OtChoice"};
    if (d.info.is<I::Vpdustru>()) return Path{"SlcStru"};
    // An alias is named after its target by the rules pass; asked alone it
    // names nothing, which the tree refuses.
    return Path{};
}

Result<MethodNames> PerRule::method_names(const CodecDesc& d) const {
    Result<Path> p = path(d);
    if (!p) return Err{std::move(p).error()};
    return finish_names(tree_, kPlace, *p);
}

}  // namespace tessar::rules
