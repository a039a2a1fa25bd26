// The value pass: value descriptors from the spawned value assignments.
#include <cstdint>

#include "tessar/meta/logging.h"
#include "tessar/meta/mod.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/namedvalue.h"
#include "tessar/syntax/value.h"

namespace tessar::meta {
namespace {

using syntax::ParsedValue;
using syntax::ValueData;

// Logs e with this file and the given fixed number as its place, then logs it once more without a
// place; encoded_value_from passes 58, which the log shows as "value.cpp:58]".
Error raise_twice(Error e, std::uint32_t line) {
    return error::log_error(error::log_error_at(std::move(e), __FILE__, line));
}

// UnsupportReferencedValue carries nothing, so the line before it names the
// value assignment and the name written as its value.
void log_referenced_value(const syntax::SpawnedValueRecord& sv, std::uint32_t line) {
    const syntax::ParsedValue::Reference* r = sv.value.ref();
    log_at(__FILE__, line, Level::Error,
           "Value \"" + sv.name + "\" is written as the name of another value" +
               (r != nullptr ? " (\"" + r->name + "\")" : std::string()) + "; write the value itself");
}

// The integer form of a small fixed-size string: the bytes folded into 32
// bits and shifted down to the string's size in bits.
std::optional<i128> int_form(const CodecDesc& d, const std::vector<std::uint8_t>& bytes) {
    i128 bits = 0;
    if (auto* o = d.info.get<CodecDescInfo::Voctstr>()) {
        // A missing upper bound or a width outside 1..4 gives no integer form at all.
        if (o->width < 1 || o->width > 4 || !d.ub) return std::nullopt;
        if (*d.ub < 0 || *d.ub > 4) return 0;  // any other size gives 0
        // Trace for a SIZE(2) octet string '0102'H: bits = 16, folded = 0x0102, top = 16, shift 0,
        // result 258.
        bits = *d.ub * 8;
    } else if (auto* b = d.info.get<CodecDescInfo::Vbitstr>()) {
        if (b->width < 1 || b->width > 4 || !d.ub) return std::nullopt;
        bits = *d.ub;
    } else {
        return std::nullopt;
    }
    std::uint32_t folded = 0;
    // Each byte shifts in from the right, so only the last four bytes survive in 32 bits.
    for (std::uint8_t byte : bytes) folded = (folded << 8) | byte;
    // A bit size of zero or above 32 gives 0, and so does an octet string of SIZE(0).
    if (bits <= 0 || bits > 32) return 0;
    const unsigned m = static_cast<unsigned>(bits);
    // top is m rounded up to whole bytes, and the shift drops the padding bits of the last byte:
    // 12 bits held as 0xAB 0xC0 fold to 0xABC0, and 0xABC0 >> 4 = 0xABC.
    const unsigned top = m <= 8 ? 8 : m <= 16 ? 16 : m <= 24 ? 24 : 32;
    return static_cast<i128>(folded >> (top - m));
}

std::vector<std::string> hex_texts(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    syntax::escape_bytes_hex(bytes, out);
    return out;
}

// The contents constraint of a type written in place, from the node or its definition.
const node::TypeNodeContentCstr* content_of(const node::TypeNode& n) {
    // The node's own constraint is taken before the one on its builtin definition.
    if (n.constraint.content_cstr) return &*n.constraint.content_cstr;
    const node::TypeNodeBuiltin* b = n.sub.builtin();
    if (b != nullptr && b->constraint.content_cstr) return &*b->constraint.content_cstr;
    return nullptr;
}

}  // namespace

// Only a value written as bytes becomes an expected encoding. A value that is a name logs the
// naming line and raises at place 58, and a component list or any other form raises Impossible.
Result<CodecEncodedValue> encoded_value_from(const syntax::SpawnedValueRecord& sv, const std::string& encoded_by) {
    const ValueData* data = sv.value.data();
    if (data == nullptr) {
        log_referenced_value(sv, __LINE__);
        return Err{raise_twice(Error::UnsupportReferencedValue(), 58)};
    }
    if (const auto* bytes = data->bytes()) {
        return CodecEncodedValue{sv.name, encoded_by, hex_texts(bytes->data)};
    }
    if (data->members()) {
        return Err{error::log_error(Error::Impossible("Value of string type must be a single value."))};
    }
    return Err{error::log_error(Error::Impossible("Value of string type must be a stream value."))};
}

// Runs in three steps. Each value whose type is a name gets a CodecValueDesc in values_, in source
// order, while each CONTAINING ... ENCODED BY octet string value is held back. Then the held
// encodings are attached by name, and then every value gets its display. Stops at the first error.
Result<void> CodecMeta::build_values(const std::vector<syntax::SpawnedValueRecord>& values) {
    std::vector<CodecEncodedValue> pending;
    for (const syntax::SpawnedValueRecord& sv : values) {
        if (!sv.node) continue;
        if (const std::string* type = sv.node->sub.ref_name()) {
            // index_ maps a type name to its position in descs_; 409 below is a fixed place shown
            // in the log.
            auto it = index_.find(*type);
            if (it == index_.end()) {
                return Err{error::log_error(error::log_error_at(Error::SyntaxTypeNotFound(*type), __FILE__, 409))};
            }
            // A value that is only the name of another value has no type of
            // its own to describe; the templates could not write it.
            if (sv.value.ref() != nullptr) {
                // The naming line is logged first so that it comes before the raise in the log.
                log_referenced_value(sv, __LINE__);
                return Err{error::log_error(error::log_error_at(Error::UnsupportReferencedValue(), __FILE__, __LINE__))};
            }
            Result<CodecValue> v = build_value(it->second, sv.value);
            if (!v) return Err{std::move(v).error()};
            // The display takes the written name, so "a A ::= 6" shows A while its descriptor's
            // name stays T.
            if (v->desc) v->desc->display = *type;
            // display and encode_into start empty and are filled by the two loops below.
            values_.push_back(CodecValueDesc{sv.name, std::nullopt, std::nullopt, std::move(*v)});
            continue;
        }
        const node::TypeNodeBuiltin* b = sv.node->sub.builtin();
        // Any other builtin-typed value, such as "v INTEGER ::= 7", is left out of the model.
        if (b == nullptr || b->asn1type != node::BuiltinKind::OctetString) continue;
        const node::TypeNodeContentCstr* content = content_of(*sv.node);
        if (content == nullptr || !content->encoded_by) continue;
        Result<CodecEncodedValue> e = encoded_value_from(sv, *content->encoded_by);
        if (!e) return Err{std::move(e).error()};
        pending.push_back(std::move(*e));
    }
    // Every typed value exists by now, so source order does not matter. Because the walk runs
    // backwards, the earliest encoding of a name is moved in last and wins.
    for (auto e = pending.rbegin(); e != pending.rend(); ++e) {
        CodecValueDesc* target = nullptr;
        for (CodecValueDesc& v : values_) {
            if (v.name == e->name) {
                target = &v;
                break;
            }
        }
        if (target == nullptr) {
            // An encoding with no typed value of its name raises at place 350.
            return Err{error::log_error(error::log_error_at(Error::SyntaxValueNotFound(e->name), __FILE__, 350))};
        }
        target->encode_into = std::move(*e);
    }
    for (CodecValueDesc& v : values_) v.display = style_->value_display(v.name);
    return {};
}

// Builds the value against descs_[position], recursing into components. A reference is kept as a
// name only, before the position is checked, so it carries no descriptor.
Result<CodecValue> CodecMeta::build_value(std::size_t position, const ParsedValue& value) const {
    CodecValue out;
    if (const auto* r = value.ref()) {
        out.refer = r->name;
        return out;
    }
    // A bad position, or a value with no data, raises CodecMetaBroken without logging it.
    if (position >= descs_.size()) return Err{Error::CodecMetaBroken()};
    const CodecDesc& d = descs_[position];
    const ValueData* data = value.data();
    if (data == nullptr) return Err{Error::CodecMetaBroken()};
    out.desc = d;
    if (const auto* n = data->integer()) {
        out.intdata = *n;
    } else if (const auto* x = data->real()) {
        out.f64data = x->value;
    } else if (const auto* bytes = data->bytes()) {
        // Bytes keep their texts, the written bit length and, for small fixed sizes, an integer
        // form.
        out.intdata = int_form(d, bytes->data);
        out.strdata = hex_texts(bytes->data);
        out.bitlen = bytes->bitlen;
    } else if (const auto* members = data->members()) {
        // In an open type, components are matched by the member's referenced type name, not by the
        // member name.
        const bool open = d.info.is<CodecDescInfo::Vopentype>();
        for (const syntax::MemberValue& mv : *members) {
            std::string name;
            if (mv.name) name = *mv.name;
            else if (!d.members.empty()) name = d.members.front().name;
            std::size_t w = d.members.size();
            for (std::size_t i = 0; i < d.members.size(); ++i) {
                if ((open ? d.members[i].refname : d.members[i].name) == name) {
                    w = i;
                    break;
                }
            }
            // An unknown component name raises at place 492 and is logged twice.
            if (w == d.members.size()) {
                return Err{error::log_error(
                    error::log_error_at(Error::SyntaxMemberNotFound(d.name, name), __FILE__, 492))};
            }
            auto it = index_.find(d.members[w].refname);
            if (it == index_.end()) {
                return Err{error::log_error(
                    error::log_error_at(Error::SyntaxTypeNotFound(d.members[w].name), __FILE__, 503))};
            }
            Result<CodecValue> child = build_value(it->second, mv.value);
            if (!child) return Err{std::move(child).error()};
            // Components stay in written order, and w records which member each one fills.
            out.members.push_back(CodecValueMember{w, std::move(*child)});
        }
    }
    return out;
}

}  // namespace tessar::meta
