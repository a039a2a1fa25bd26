/*
 * Builds a fixed compile model for back-end tests: one codec descriptor per kind, stored so that
 * each sits at the index of its Id. It then names the descriptors with a C or Rust naming style
 * and adds value descriptors that point into that list. Callers get the descriptors from
 * descriptors or rust_descriptors first. They then pass them to values, which looks them up by Id,
 * and finally to context. The order in which unnamed adds descriptors must therefore match the Id
 * enum.
 */
#include "fixture.h"

#include "pipeline.h"
#include "tessar/meta/json.h"
#include "xcompiler/rust_style.h"
#include "xcompiler/style.h"

namespace fixture {

namespace {

using D = CodecDescInfo;

// Each attribute is added one at a time through attrs_add.
CodecMember member(const std::string& name, const std::string& refname,
                   std::initializer_list<CodecMemberAttr> attrs = {}) {
    CodecMember m;
    m.name = name;
    m.refname = refname;
    for (auto a : attrs) attrs_add(m.attrs, a);
    return m;
}

// The descriptor's own info and its defining info start out equal. Both routine names share one
// suffix: "IntAperByte" gives AsnPerEncodeIntAperByte and AsnPerDecodeIntAperByte.
CodecDesc desc(Id id, const std::string& name, CodecDescInfo info, const char* routine) {
    CodecDesc d;
    d.id = id;
    d.name = name;
    d.asn1type = tessar::meta::asn1type_of(info);
    d.info = info;
    d.def_info = info;
    d.stdoid = tessar::context::TransferSyntax::IsoItuTAsn1PerBasicAligned;
    d.enc = std::string("AsnPerEncode") + routine;
    d.dec = std::string("AsnPerDecode") + routine;
    return d;
}

// Setting both bounds also marks the type fully constrained.
void bounds(CodecDesc& d, i128 lb, i128 ub) {
    d.lb = lb;
    d.ub = ub;
    attrs_add(d.attrs, CodecTypeAttr::ConstrFull);
}

CodecNamedValue nv(const std::string& name, i128 value) {
    CodecNamedValue v;
    v.name = name;
    v.value = value;
    return v;
}

// What the naming pass does with `style`; the type named INTEGER gets
// `standard_int` as its display.
void name_all(std::vector<CodecDesc>& descs, NamingStyle& style, const std::string& standard_int) {
    // The type's display is worked out first, because every member, presence and named-value
    // display is derived from it. `d.display` itself is assigned only after all style calls for
    // the descriptor.
    for (CodecDesc& d : descs) {
        const std::string display = d.name == "INTEGER" ? standard_int : style.type_display(d);
        d.macro_display = style.type_macro_display(d);
        for (CodecMember& m : d.members) {
            m.display = style.member_display(display, m.name, m.refname);
            // Member macro displays are made only for CHOICE and open-type members.
            if (d.info.is<D::Vchoice>() || d.info.is<D::Vopentype>())
                m.macro_display = style.member_macro_display(display, m.name, m.refname);
            m.present_display = style.member_present_display(display, m.name, m.refname);
        }
        style.named_value_displays(display, d.named_values);
        if (auto* b = d.info.get<D::Vbitstr>()) {
            // A bit string's limit counts bytes, rounded up: Bits (ub 160) gives 20, Flags (ub 12)
            // gives 2, Fixed-Bits (ub 64) gives 8. With no upper bound the limit is passed as
            // nullopt.
            d.limit_name = style.limit_name(d.name, d.ub ? std::optional<i128>((*d.ub + 7) / 8) : std::nullopt);
            (void)b;
        } else if (d.info.is<D::Voctstr>() || d.info.is<D::Vcharstr>() || d.info.is<D::Vlist>()) {
            // Octet strings, character strings and lists pass their upper bound as it is, e.g.
            // Name gives 10. Many has no bounds and passes none.
            d.limit_name = style.limit_name(d.name, d.ub);
        } else if (d.info.is<D::Venum>()) {
            // Enumerations get an enum type display and no limit name.
            d.enum_type_display = style.enum_type_display(d);
        } else {
            d.limit_name = "0";
        }
        d.display = display;
    }
}

std::vector<CodecDesc> unnamed(bool ber) {
    std::vector<CodecDesc> ds;
    ds.reserve(kCount);  // the references `add` hands out stay valid
    auto add = [&](CodecDesc d) -> CodecDesc& { return ds.emplace_back(std::move(d)); };

    // The order of these add calls fixes each descriptor's position. It follows the Id enum, so
    // ds[kX] and the `id` field agree.
    bounds(add(desc(kSmall, "Small", D::Vint{1}, "IntAperByte")), 0, 255);
    auto& i16 = add(desc(kInt16, "Int16", D::Vint{-2}, "IntAperWordMore"));
    bounds(i16, -100, 30000);
    i16.named_values = {nv("low", -100), nv("high-end", 30000)};
    i16.is_key = true;
    // Big's range 0..2^64-1 and Neg's range -2^63..0 do not fit in a signed 64-bit value, which is
    // why i128 is used.
    bounds(add(desc(kBig, "Big", D::Vint{8}, "IntAperMax")), 0,
           (i128(1) << 64) - 1);
    bounds(add(desc(kNeg, "Neg", D::Vint{-8}, "Int64")), -(i128(1) << 63), 0);
    bounds(add(desc(kPlainInt, "INTEGER", D::Vint{1}, "IntAperByte")), 0, 255);
    add(desc(kRatio, "Ratio", D::Vreal{}, "Real"));
    auto& colour = add(desc(kColour, "Colour", D::Venum{2, 4}, "EnumExt"));
    // The named values are not contiguous (0, 5, 9). The bounds 0..2 are set directly, without the
    // full-constraint attribute that bounds() would add.
    colour.named_values = {nv("red", 0), nv("green", 5), nv("light-blue", 9)};
    attrs_add(colour.attrs, CodecTypeAttr::Ext);
    colour.lb = 0;
    colour.ub = 2;
    bounds(add(desc(kFlags, "Flags", D::Vbitstr{2, 0}, "BitStringInt16Bits")), 12, 12);
    bounds(add(desc(kBits, "Bits", D::Vbitstr{0, 2}, "BitStringFc")), 1, 160);
    bounds(add(desc(kFixedBits, "Fixed-Bits", D::Vbitstr{0, 3}, "BitStringFixed")), 64,
           64);
    bounds(add(desc(kOctets, "Octets", D::Voctstr{0, 2}, "OctStringFc")), 1, 8);
    bounds(add(desc(kWord, "Word", D::Voctstr{2, 0}, "OctStringInt")), 2, 2);
    bounds(add(desc(kName, "Name", D::Vcharstr{{"ASN_CSTYPE_IA5STRING", 5}, 0},
                    "CharStringRestKnownMulti")),
           1, 10);
    // The BOOLEAN and NULL types carry the qualified names that Record's members `a` and `nothing`
    // refer to.
    add(desc(kBool, "Record::a", D::Vbool{}, "Bool"));
    add(desc(kNull, "Record::nothing", D::Vnull{}, "Null"));
    auto& items = add(desc(kItems, "Items", D::Vlist{false}, "List"));
    bounds(items, 1, 4);
    items.members = {member("item", "Small")};
    auto& many = add(desc(kMany, "Many", D::Vlist{false}, "ListUc"));
    many.members = {member("item", "Name")};
    auto& pick = add(desc(kPick, "Pick", D::Vchoice{2}, "CmChoiceExt"));
    pick.members = {member("small", "Small"), member("name", "Name"),
                    member("flag", "Record::a", {CodecMemberAttr::Ext})};
    pick.extnum = 1;
    auto& rec = add(desc(kRecord, "Record", D::Vstru{2, 0}, "Sequence"));
    using MA = CodecMemberAttr;
    // Of Record's twelve members, `b-part`, `d` and `e` are optional with a presence bit, and `e`
    // also lies in the extension. The member positions here are the indices that values() uses.
    rec.members = {member("a", "Record::a"),
                   member("b-part", "Octets", {MA::BitOpt, MA::Optional}),
                   member("c", "Pick"),
                   member("d", "Int16", {MA::BitOpt, MA::Optional}),
                   member("bits", "Bits"),
                   member("fixed", "Fixed-Bits"),
                   member("flags", "Flags"),
                   member("word", "Word"),
                   member("items", "Items"),
                   member("ratio", "Ratio"),
                   member("nothing", "Record::nothing"),
                   member("e", "Colour", {MA::BitOpt, MA::Optional, MA::Ext})};
    rec.extnum = 1;
    attrs_add(rec.attrs, CodecTypeAttr::Ext);
    // The alias copies Record's members, extension count and attributes. Its defining info and
    // member describe Record, while its own info points at kRecord.
    auto& alias = add(desc(kAlias, "Alias", D::Valias{kRecord}, "Sequence"));
    alias.asn1type = rec.asn1type;  // an alias keeps its target's type code
    alias.def_info = D::Vstru{2, 0};
    alias.def_member = member("", "Record");
    alias.members = rec.members;
    alias.extnum = rec.extnum;
    alias.attrs = rec.attrs;
    add(desc(kEmpty, "Empty", D::Vstru{0, 0}, "Sequence"));

    if (ber) {
        // In BER mode every descriptor keeps its shape but gets BER syntax and null routines.
        for (CodecDesc& d : ds) {
            d.stdoid = tessar::context::TransferSyntax::IsoItuTAsn1Ber;
            d.enc = "AsnBerEncodeNull";
            d.dec = "AsnBerDecodeNull";
        }
    }
    return ds;
}

}  // namespace

// C naming, with the type named INTEGER shown as uint8_t.
std::vector<CodecDesc> descriptors(bool ber) {
    std::vector<CodecDesc> ds = unnamed(ber);
    tessar_cli::cc::CcStyle style;
    name_all(ds, style, "uint8_t");
    return ds;
}

// Rust naming, with no options given, and INTEGER shown as u8.
std::vector<CodecDesc> rust_descriptors() {
    std::vector<CodecDesc> ds = unnamed(false);
    tessar_cli::cc::RustStyle style({}, {}, {}, std::nullopt);
    name_all(ds, style, "u8");
    return ds;
}

namespace {

// The value's descriptor keeps everything from `d` except its display. For example, the alias
// value uses Record's descriptor shown as "Alias".
CodecValue leaf(const CodecDesc& d, const std::string& written_type) {
    CodecValue v;
    v.desc = d;
    v.desc->display = written_type;
    return v;
}

std::vector<std::string> hex_bytes(const std::string& bytes) {
    static const char* kHex = "0123456789abcdef";
    std::vector<std::string> out;
    // Each byte becomes a four-character escape, high nibble first: "\x01\x02" gives the entries
    // \x01 and \x02.
    for (unsigned char c : bytes) out.push_back(std::string("\\x") + kHex[c >> 4] + kHex[c & 15]);
    return out;
}

}  // namespace

std::vector<CodecValueDesc> values(const std::vector<CodecDesc>& ds, bool raw_text) {
    std::vector<CodecValueDesc> out;
    // Every value is named as given, and its display is the name passed through dashes_replaced.
    auto add = [&](const std::string& name, CodecValue v) -> CodecValueDesc& {
        CodecValueDesc vd;
        vd.name = name;
        vd.display = tessar_cli::cc::dashes_replaced(name);
        vd.valuedef = std::move(v);
        return out.emplace_back(std::move(vd));
    };

    CodecValue small = leaf(ds[kSmall], "Small");
    small.intdata = 7;
    add("small-one", small);

    CodecValue big = leaf(ds[kBig], "Big");
    big.intdata = (i128(1) << 64) - 1;
    add("big-v", big);
    CodecValue neg = leaf(ds[kNeg], "Neg");
    neg.intdata = -(i128(1) << 63);
    add("neg-v", neg);

    CodecValue colour = leaf(ds[kColour], "Colour");
    colour.intdata = 1;
    add("colour-v", colour);

    // The record with most kinds inside.
    CodecValue rec = leaf(ds[kRecord], "Record");
    CodecValue a = leaf(ds[kBool], "Record::a");
    a.intdata = 1;
    CodecValue b = leaf(ds[kOctets], "Octets");
    b.strdata = hex_bytes("\x01\x02");
    b.bitlen = 16;
    CodecValue name = leaf(ds[kName], "Name");
    // The bit length counts eight bits per entry: eight raw entries give 64, and the three bytes
    // of "abc" give 24.
    name.strdata = raw_text ? std::vector<std::string>{"Q", "\"", "\\", "\n", "?", "?", "/", "*/"} : hex_bytes("abc");
    name.bitlen = name.strdata->size() * 8;
    CodecValue c = leaf(ds[kPick], "Pick");
    // Member index 1 picks Pick's `name` alternative.
    c.members.push_back({1, name});
    CodecValue bits = leaf(ds[kBits], "Bits");
    bits.strdata = hex_bytes("\xa0");
    bits.bitlen = 3;
    CodecValue fixed = leaf(ds[kFixedBits], "Fixed-Bits");
    fixed.strdata = hex_bytes(std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8));
    fixed.bitlen = 64;
    CodecValue flags = leaf(ds[kFlags], "Flags");
    flags.intdata = 5;
    flags.bitlen = 12;
    CodecValue word = leaf(ds[kWord], "Word");
    // The integer and byte forms agree: 258 is 0x0102.
    word.intdata = 258;
    word.strdata = hex_bytes("\x01\x02");
    CodecValue items = leaf(ds[kItems], "Items");
    CodecValue i1 = leaf(ds[kSmall], "Small");
    i1.intdata = 1;
    CodecValue i2 = i1;
    i2.intdata = 2;
    items.members = {{0, i1}, {0, i2}};
    CodecValue ratio = leaf(ds[kRatio], "Ratio");
    ratio.f64data = 0.5;
    CodecValue nothing = leaf(ds[kNull], "Record::nothing");
    CodecValue e = leaf(ds[kColour], "Colour");
    e.intdata = 2;
    // Index 3 (`d`) is left out, so that optional member is absent, while the optional `b-part`
    // and `e` are present.
    rec.members = {{0, a}, {1, b}, {2, c}, {4, bits}, {5, fixed}, {6, flags}, {7, word}, {8, items},
                   {9, ratio}, {10, nothing}, {11, e}};
    auto& recv = add("rec", rec);
    CodecEncodedValue enc;
    enc.name = "rec";
    enc.encoded_by = "aper";
    // Attaches one APER encoding, named after the value, to `rec`. The raw form holds a quote and
    // a backslash instead of byte escapes.
    enc.data = raw_text ? std::vector<std::string>{"\"", "\\"} : hex_bytes("\x80\x01");
    recv.encode_into = enc;

    // Built on Record's descriptor but shown as Alias, with only member `a` set.
    CodecValue alias = leaf(ds[kRecord], "Alias");
    CodecValue a2 = a;
    alias.members = {{0, a2}};
    add("alias-v", alias);
    return out;
}

Value context(const std::vector<CodecDesc>& ds, const std::vector<CodecValueDesc>& vals,
              tessar::context::EncodeMethod method, const std::string& ns) {
    return pipeline::render_context(ds, vals, method, ns);
}

}  // namespace fixture
