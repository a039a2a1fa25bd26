/*
 * Converts the codec model (descriptors, members, named values, value definitions and expression
 * items) into json::Value trees used for the phase1 dumps and for templates. Each to_json builds
 * an Object whose key order follows its set calls, which the tests pin as declaration order.
 * Absent optionals become null rather than missing keys, so every record of one kind has the same
 * key set. Nested records recurse through to_json via the list and opt helpers, and the two
 * pretty_* functions wrap a whole vector into an array and print it.
 */
#include "tessar/meta/json.h"

namespace tessar::meta {

using json::Array;
using json::Object;
using json::Value;

namespace {

// An absent optional maps to JSON null and a present one is passed to `f`, so every optional field
// keeps its key with either null or the converted value.
template <class T, class F>
Value opt(const std::optional<T>& v, F f) {
    return v ? f(*v) : Value(nullptr);
}

Value opt_text(const std::optional<std::string>& v) {
    return opt(v, [](const std::string& s) { return Value(s); });
}

Value opt_int(const std::optional<i128>& v) {
    return opt(v, [](i128 x) { return Value(x); });
}

template <class F>
Value attrs_json(const CodecAttrs<F>& a) {
    Object o;
    // Each stored flag becomes a key with value 1, in stored order, followed by a VALUE key
    // carrying a.value(); with no flags the result is {"VALUE":0}.
    for (F f : a.flags) o.set(c_name(f), Value(1));
    o.set("VALUE", Value(static_cast<unsigned>(a.value())));
    return o;
}

Value text_list(const std::vector<std::string>& l) {
    Array a;
    a.reserve(l.size());
    for (const auto& s : l) a.emplace_back(s);
    return a;
}

template <class T>
Value list(const std::vector<T>& l) {
    Array a;
    a.reserve(l.size());
    // Each element goes through the to_json overload for T, so any element type used here needs
    // one.
    for (const auto& x : l) a.push_back(to_json(x));
    return a;
}

// Wraps a value as a one-key object, the shape used for tagged variants such as {"Number":-3}.
Value single(const char* key, Value v) {
    Object o;
    o.set(key, std::move(v));
    return o;
}

// A two-element array is used for pairs and tuples, e.g. [width, named].
Value pair2(Value a, Value b) {
    Array arr;
    arr.push_back(std::move(a));
    arr.push_back(std::move(b));
    return arr;
}

}  // namespace

Value to_json(const CodecAttrs<CodecTypeAttr>& a) { return attrs_json(a); }
Value to_json(const CodecAttrs<CodecMemberAttr>& a) { return attrs_json(a); }
Value to_json(const CodecAttrs<CodecTagAttr>& a) { return attrs_json(a); }

Value stdoid_json(const std::optional<context::TransferSyntax>& t) {
    using TS = context::TransferSyntax;
    // An absent syntax gives null, and so does an enum value not listed in the switch.
    if (!t) return nullptr;
    switch (*t) {
    case TS::IsoItuTAsn1PerBasicAligned: return "ASN_APER";
    case TS::IsoItuTAsn1PerBasicUnaligned: return "ASN_UPER";
    // The two Zentor syntaxes reuse the PER names: ZentorTlv gives "ASN_UPER" and ZentorEper gives
    // "ASN_APER".
    case TS::ZentorTlv: return "ASN_UPER";
    case TS::ZentorEper: return "ASN_APER";
    case TS::IsoItuTAsn1Ber: return "ASN_BER";
    }
    return nullptr;
}

Value to_json(const node::LocalTag& t) {
    using node::TagClass;
    Object o;
    // Each of the three tag parts is optional and null on its own; class and mode become the
    // BER_TAG_* constant names.
    o.set("tag_class", opt(t.tag_class, [](TagClass c) -> Value {
              switch (c) {
              case TagClass::Universal: return "BER_TAG_CLASS_UNIVERSAL";
              case TagClass::Application: return "BER_TAG_CLASS_APPLICATION";
              case TagClass::ContextSpecific: return "BER_TAG_CLASS_CONTEXT_SPECIFIC";
              case TagClass::Private: return "BER_TAG_CLASS_PRIVATE";
              }
              return nullptr;
          }));
    o.set("tag_number", opt_int(t.tag_number));
    o.set("tag_mode", opt(t.tag_mode, [](node::TagMode m) -> Value {
              // Any mode other than Explicit is written as implicit.
              return m == node::TagMode::Explicit ? "BER_TAG_MODE_EXPLICIT" : "BER_TAG_MODE_IMPLICIT";
          }));
    return o;
}

Value to_json(const node::TypeNodeOperation& op) {
    Object o;
    o.set("export", list(op.export_));
    o.set("when", list(op.when));
    o.set("exec", list(op.exec));
    return o;
}

Value to_json(const ExprItem& item) {
    switch (item.kind) {
    case ExprItem::Kind::Number: return single("Number", Value(item.number));
    case ExprItem::Kind::Idendifier: return single("Idendifier", Value(item.text));
    // Operator breaks out so that the final return handles it; a kind value outside the three
    // listed also ends there as an Operator entry.
    case ExprItem::Kind::Operator: break;
    }
    return single("Operator", Value(item.text));
}

Value to_json(const CodecDescInfo& i) {
    using I = CodecDescInfo;
    auto n = [](unsigned x) { return Value(x); };
    // The kind name is the key of the wrapping object, or the whole value for kinds without data.
    const char* k = i.kind_name();
    // Kinds that carry data become a one-key object keyed by the kind name, with multi-part
    // payloads nested as pairs, e.g. Vcharstr gives {"Vcharstr":[["ASN_CSTYPE_IA5STRING",3],2]}.
    if (auto* p = i.get<I::Vbitstr>()) return single(k, pair2(n(p->width), n(p->named)));
    if (auto* p = i.get<I::Voctstr>()) return single(k, pair2(n(p->width), n(p->info)));
    if (auto* p = i.get<I::Vcharstr>())
        return single(k, pair2(pair2(Value(p->cstring_class.first), n(p->cstring_class.second)), n(p->info)));
    if (auto* p = i.get<I::Venum>()) return single(k, pair2(n(p->last), n(p->info)));
    if (auto* p = i.get<I::Vint>()) return single(k, Value(int{p->code}));
    if (auto* p = i.get<I::Vchoice>()) return single(k, n(p->root));
    if (auto* p = i.get<I::Vstru>()) return single(k, pair2(n(p->root_optional), n(p->ext_optional)));
    if (auto* p = i.get<I::Vlist>()) return single(k, Value(p->fixed));
    if (auto* p = i.get<I::Valias>()) return single(k, n(p->target));
    // Vpdustru has no data but still uses the object form with an empty array, unlike the other
    // data-less kinds.
    if (i.is<I::Vpdustru>()) return single(k, Array{});
    // The remaining kinds (Vnull, Vbool, Vreal and Vopentype in the tests) are emitted as a bare
    // string.
    return Value(k);
}

Value to_json(const CodecMember& m) {
    Object o;
    o.set("refname", m.refname);
    o.set("name", m.name);
    o.set("display", opt_text(m.display));
    o.set("macro_display", opt_text(m.macro_display));
    o.set("present_display", opt_text(m.present_display));
    o.set("objkey", opt(m.objkey, [](const CodecObjKey& k) {
              Array a;
              a.emplace_back(std::get<0>(k));
              a.emplace_back(static_cast<unsigned>(std::get<1>(k)));
              a.emplace_back(static_cast<unsigned>(std::get<2>(k)));
              return Value(std::move(a));
          }));
    o.set("attrs", to_json(m.attrs));
    o.set("operation", to_json(m.operation));
    // The comment record is flattened into two top-level keys, position and text, instead of a
    // nested object.
    o.set("position", opt(m.comments.position, [](std::size_t p) { return Value(p); }));
    o.set("text", opt_text(m.comments.text));
    o.set("preprocess_type", opt(m.preprocess_type, [](CodecCheckAttr c) { return Value(flag_name(c)); }));
    o.set("preprocess_offset_hint", opt_text(m.preprocess_offset_hint));
    o.set("memb_idx", opt(m.memb_idx, [](std::size_t p) { return Value(p); }));
    o.set("group_ext_names", text_list(m.group_ext_names));
    o.set("local_tag", to_json(m.local_tag));
    return o;
}

Value to_json(const CodecNamedValue& v) {
    Object o;
    o.set("name", v.name);
    o.set("value", Value(v.value));
    o.set("display", opt_text(v.display));
    o.set("position", opt(v.comments.position, [](std::size_t p) { return Value(p); }));
    o.set("text", opt_text(v.comments.text));
    return o;
}

Value to_json(const CodecDesc& d) {
    Object o;
    o.set("id", Value(static_cast<unsigned>(d.id)));
    // asn1type becomes a two-element array of its name and its number.
    o.set("asn1type", pair2(Value(d.asn1type.first), Value(static_cast<unsigned>(d.asn1type.second))));
    o.set("name", d.name);
    o.set("stdoid", stdoid_json(d.stdoid));
    o.set("display", opt_text(d.display));
    o.set("enum_type_display", opt_text(d.enum_type_display));
    o.set("macro_display", opt_text(d.macro_display));
    o.set("limit_name", opt_text(d.limit_name));
    o.set("attrs", to_json(d.attrs));
    o.set("extnum", Value(static_cast<unsigned>(d.extnum)));
    o.set("info", to_json(d.info));
    o.set("def_info", to_json(d.def_info));
    o.set("members", list(d.members));
    o.set("def_member", opt(d.def_member, [](const CodecMember& m) { return to_json(m); }));
    o.set("named_values", list(d.named_values));
    o.set("fatt_member_size_hint", opt_text(d.fatt_member_size_hint));
    {
        // table_constraint_values is always written as an array, empty when there are none,
        // keeping each i128 value whole.
        Array a;
        for (i128 x : d.table_constraint_values) a.emplace_back(x);
        o.set("table_constraint_values", std::move(a));
    }
    o.set("is_key", d.is_key);
    o.set("containing", opt_text(d.containing));
    o.set("lb", opt_int(d.lb));
    o.set("ub", opt_int(d.ub));
    o.set("lb_import", opt_text(d.lb_import));
    o.set("ub_import", opt_text(d.ub_import));
    o.set("lb_narrowed", opt_int(d.lb_narrowed));
    o.set("ub_narrowed", opt_int(d.ub_narrowed));
    o.set("as_group_ext", d.as_group_ext);
    // tag is widened to unsigned long long before conversion.
    o.set("tag", Value(static_cast<unsigned long long>(d.tag)));
    o.set("local_tag", to_json(d.local_tag));
    o.set("private", d.private_);
    o.set("l4list", d.l4list);
    o.set("val_le", d.val_le);
    o.set("tag_le", d.tag_le);
    o.set("auto_pad", d.auto_pad);
    // memb_vtag is a byte, widened to unsigned so that it prints as a number and not as a
    // character.
    o.set("memb_vtag", opt(d.memb_vtag, [](std::uint8_t b) { return Value(static_cast<unsigned>(b)); }));
    o.set("taglen", Value(static_cast<unsigned>(d.taglen)));
    o.set("lenlen", Value(static_cast<unsigned>(d.lenlen)));
    o.set("vallen", Value(static_cast<unsigned>(d.vallen)));
    o.set("enc", opt_text(d.enc));
    o.set("dec", opt_text(d.dec));
    return o;
}

Value to_json(const CodecEncodedValue& v) {
    Object o;
    o.set("name", v.name);
    o.set("encoded_by", v.encoded_by);
    o.set("data", text_list(v.data));
    return o;
}

Value to_json(const CodecValue& v) {
    Object o;
    o.set("refer", opt_text(v.refer));
    o.set("desc", opt(v.desc, [](const CodecDesc& d) { return to_json(d); }));
    {
        Array a;
        a.reserve(v.members.size());
        // Value members become [index, value] pairs, recursing into nested values.
        for (const auto& m : v.members) a.push_back(pair2(Value(m.index), to_json(m.value)));
        o.set("members", std::move(a));
    }
    o.set("bitlen", Value(static_cast<unsigned long long>(v.bitlen)));
    // strdata keeps absent (null) apart from present but empty ([]).
    o.set("strdata", opt(v.strdata, [](const std::vector<std::string>& l) { return text_list(l); }));
    o.set("intdata", opt_int(v.intdata));
    o.set("f64data", opt(v.f64data, [](double x) { return Value(x); }));
    return o;
}

Value to_json(const CodecValueDesc& v) {
    Object o;
    o.set("name", v.name);
    o.set("display", opt_text(v.display));
    o.set("encode_into", opt(v.encode_into, [](const CodecEncodedValue& e) { return to_json(e); }));
    o.set("valuedef", to_json(v.valuedef));
    return o;
}

Value to_json(const CodecExprDesc& e) {
    if (auto* p = std::get_if<CodecExprDesc::VarId>(&e.v))
        return single("VarId", pair2(Value(static_cast<unsigned>(p->number)), Value(p->name)));
    if (auto* p = std::get_if<CodecExprDesc::Value>(&e.v)) return single("Value", Value(int{p->value}));
    // Anything that is not a VarId or a Value must be an Op; std::get throws
    // std::bad_variant_access otherwise.
    const auto& op = std::get<CodecExprDesc::Op>(e.v);
    // Op is written as [op, text], e.g. {"Op":["+","ADD"]}.
    return single("Op", pair2(Value(op.op), Value(op.text)));
}

// An empty vector prints as "[]".
std::string pretty_descs(const std::vector<CodecDesc>& descs) { return json::to_pretty(list(descs)); }

std::string pretty_values(const std::vector<CodecValueDesc>& values) { return json::to_pretty(list(values)); }

}  // namespace tessar::meta
