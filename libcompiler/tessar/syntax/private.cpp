/*
 * Reads the private attributes that come before a type. parse_tlv takes the layout from the first
 * name (TLV, TL, TV, LV or V), which presets 8-bit tag and length fields. It then applies each
 * name's attributes through apply_attr, and one Drop discards the whole TLV result. parse_per
 * reads the first PER name. tag_cstr turns the resulting TlvTags into a node tag constraint, and
 * apply_private_tlv stores a parent's attributes in a member's TypeDef. The debug_fmt overloads
 * write these records for log lines.
 */
#include "tessar/syntax/private.h"

#include <algorithm>
#include <charconv>

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

void debug_fmt(tessar_log::DebugWriter& w, const TlvTags& v) {
    // Fields are written in declaration order; union_ is written as "union".
    w.begin_record("TlvTags");
    w.field("taglen", v.taglen);
    w.field("lenlen", v.lenlen);
    w.field("vallen", v.vallen);
    w.field("vwhen", v.vwhen);
    w.field("nospread", v.nospread);
    w.field("l4list", v.l4list);
    w.field("union", v.union_);
    w.field("val_le", v.val_le);
    w.field("tag_le", v.tag_le);
    w.field("auto_pad", v.auto_pad);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const PrivateAttrs& v) {
    w.begin_record("PrivateAttrs");
    w.field("tlv", v.tlv);
    w.field("per", v.per);
    w.end_record();
}

namespace privattr {

namespace {

// The number of a word-number attribute ("LEN-" Number) as a byte.
std::optional<std::uint8_t> byte_of(const Token& attr, std::string& written) {
    // written gets the digits even when they are rejected, so the error line can quote them.
    const Token* num = kid_with(attr, Rule::Number);
    if (!num) return std::nullopt;
    std::string_view s = text_of(*num);
    written = std::string(s);
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use every character and fit a byte: "255" gives 255, while "256" or "12a"
    // give none.
    if (ec != std::errc() || p != s.data() + s.size() || v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// The type as written, cut to its first line and at most 80 bytes, for a
// log line.
std::string short_text(std::string_view s) {
    // std::min turns npos from a text with no newline into the full length.
    std::size_t end = std::min(s.find('\n'), s.size());
    if (end > 80) {
        end = 80;
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    }
    std::string out(s.substr(0, end));
    // "..." marks any cut, whether at a newline or at the byte limit.
    if (end < s.size()) out += "...";
    return out;
}

// Logs under the line number it is given, not the caller's __LINE__.
void warn_ignored(std::uint32_t line, const char* what, std::string_view name) {
    log_at(__FILE__, line, Level::Warn, std::string(what) + dq(name));
}

// Drop makes parse_tlv discard the whole TlvTags.
enum class Step { Next, Drop };

// One attribute of the component `name`.
Step apply_attr(TlvTags& t, std::string_view name, const Token& attr, std::string_view type_text) {
    switch (rule_of(attr)) {
    case Rule::EcnTagLenAttr: {
        std::string written;
        auto n = byte_of(attr, written);
        if (!n) {
            log_at(__FILE__, __LINE__, Level::Error,
                   "LEN number " + written + " of attribute " + dq(name) + " does not fit in a byte, type " +
                       dq(short_text(type_text)) + ": TLV attributes dropped");
            return Step::Drop;
        }
        // A T length is used only if the layout already has a tag length (TLV, TL, TV). Otherwise
        // it goes to vwhen if a WHEN on V came earlier, and failing both it is ignored.
        if (name == "T") {
            if (t.taglen) {
                t.taglen = n;
            } else if (t.vwhen) {
                t.vwhen = n;
            } else {
                log_at(__FILE__, 131, Level::Warn,
                       "Master attribute: " + tessar_log::debug_text(t) + " with slave T config " +
                           std::to_string(*n) + ". Ignore");
            }
        } else if (name == "L") {
            // An L length is used only for layouts that preset a length length (TLV, TL, LV).
            if (t.lenlen) {
                t.lenlen = n;
            } else {
                log_at(__FILE__, 141, Level::Warn,
                       "Master attribute: " + tessar_log::debug_text(t) + " with slave L config " +
                           std::to_string(*n) + ". Ignore");
            }
        } else if (name == "V") {
            t.vallen = n;
        } else {
            log_at(__FILE__, 149, Level::Error, "Unexpected tag name: " + dq(name));
            (void)raise(Error::UnsupportPrivateAttr(), __FILE__, 150);
            return Step::Drop;
        }
        return Step::Next;
    }
    case Rule::EcnTagWhenAttr:
        // 0 only marks that WHEN was seen; a later T length can replace it, and parse_tlv clears
        // it if it is still 0.
        if (name == "V") t.vwhen = 0;
        else warn_ignored(161, "WHEN cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagNoSpreadAttr:
        if (name == "V") t.nospread = true;
        else warn_ignored(171, "NOSPREAD cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagScaleAttr:
        if (name == "L") t.l4list = true;
        else warn_ignored(181, "SCALE cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagUnionAttr:
        if (name == "V") t.union_ = true;
        else warn_ignored(191, "UNION cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagEndianBigAttr:
        // Big endian is the default, so there is nothing to set.
        return Step::Next;
    case Rule::EcnTagEndianLittleAttr:
        if (name == "V") t.val_le = true;
        else if (name == "T") t.tag_le = true;
        else warn_ignored(210, "ENDIAN cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagAutoPaddingAttr:
        if (name == "V") t.auto_pad = true;
        else warn_ignored(221, "DN cause ignored at attribute: ", name);
        return Step::Next;
    case Rule::EcnTagOtherAttr:
        log_at(__FILE__, 71, Level::Warn,
               "Unsupport attribute: " + std::string(name) + "|" + std::string(text_of(attr)));
        return Step::Next;
    default:
        // An unrecognised attribute rule drops all TLV attributes, unlike the
        // unsupported-attribute case above, which only warns.
        log_at(__FILE__, 76, Level::Error, "Unknown grammar rule: " + pretty(attr));
        return Step::Drop;
    }
}

}  // namespace

std::optional<TlvTags> parse_tlv(const Token& token, std::string_view type_text) {
    const auto& names = kids(token);
    // No names means no TLV attributes, and likewise when the first name has no word.
    if (names.empty()) return std::nullopt;
    const Token* first_name = kid(names[0], 0);
    if (!first_name) return std::nullopt;
    std::string_view structure = text_of(*first_name);
    TlvTags t;
    if (structure == "TLV" || structure == "TL") {
        t.taglen = 8;
        t.lenlen = 8;
    } else if (structure == "TV") {
        t.taglen = 8;
    } else if (structure == "LV") {
        t.lenlen = 8;
    } else if (structure != "V") {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& parts = kids(names[i]);
        if (parts.empty()) continue;
        std::string_view name = text_of(parts[0]);
        if (i == 0) {
            // The first name's attributes count only for a V layout; for the others that name just
            // chooses the layout.
            if (structure != "V") continue;
        } else if (parts.size() == 1) {
            // A later name with no attribute is skipped with an error log and does not end
            // parsing.
            log_at(__FILE__, 52, Level::Error, "Attribute without value " + dq(name) + ", ignore this tag");
            continue;
        }
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (apply_attr(t, name, parts[k], type_text) == Step::Drop) return std::nullopt;
        }
    }
    // A WHEN that never got a number from a T length leaves vwhen absent, not 0.
    if (t.vwhen && *t.vwhen == 0) t.vwhen.reset();
    return t;
}

std::optional<bool> parse_per(const Token& token) {
    for (const Token& n : kids(token)) {
        const auto& parts = kids(n);
        if (parts.empty() || text_of(parts[0]) != "PER") continue;
        // Only the first PER name is read. A bare "PER" means not aligned, and an unknown value
        // gives no setting.
        if (parts.size() == 1) return false;
        std::string_view attr = text_of(parts[1]);
        if (attr == "PERALIGN-ALIGN") return true;
        if (attr == "PERALIGN-NONALIGN") return false;
        log_at(__FILE__, 279, Level::Warn, "Unsupport private PER attribute: " + std::string(attr));
        return std::nullopt;
    }
    return std::nullopt;
}

PrivateAttrs parse(const Token& token, std::string_view type_text) {
    return PrivateAttrs{parse_tlv(token, type_text), parse_per(token)};
}

node::TypeNodeTagCstr tag_cstr(const TlvTags& tlv, std::optional<i128> tag) {
    node::TypeNodeTagCstr c;
    if (tag) {
        if (tlv.taglen) {
            // A tag goes into the constraint only with a tag length. Otherwise it is logged and
            // left out.
            c.tag_number = std::make_pair(*tlv.taglen, *tag);
        } else {
            log_at(__FILE__, 233, Level::Error, "TAG value is " + i128_dec(*tag) + " but not T|LEN found");
        }
    }
    c.memb_vtag = tlv.vwhen;
    c.lenlen = tlv.lenlen;
    c.vallen = tlv.vallen;
    c.l4list = tlv.l4list;
    c.val_le = tlv.val_le;
    c.tag_le = tlv.tag_le;
    c.auto_pad = tlv.auto_pad;
    // The local tag is always set to none, whatever tag was given.
    c.local_tag = node::LocalTag::none();
    return c;
}

}  // namespace privattr

void apply_private_tlv(TypeDef& def, const PrivateAttrs& parent) {
    // Without TLV attributes in the parent every TLV field is cleared, which
    // is what an absent `tlv` already says.
    def.inherited = parent;
}

}  // namespace tessar::syntax
