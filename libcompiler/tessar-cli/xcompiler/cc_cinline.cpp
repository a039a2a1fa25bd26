#include "xcompiler/cc_cinline.h"

#include <algorithm>
#include <set>

#include "fatal.h"
#include "tessar-log/log.h"

namespace tessar_cli::cc {

using tessar::Err;
using tessar::Error;
using tessar::Result;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecMeta;

namespace {

constexpr const char* kSignature = "(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)";

std::string display_of(const CodecDesc& desc) { return desc.display.value_or(""); }
std::string macro_of(const CodecDesc& desc) { return desc.macro_display.value_or(""); }

// "void <name>(...)" around `body`, every line of the body indented by four
// blanks.
std::string function_text(const std::string& name, const std::string& body) {
    std::string indented;
    for (char c : body) {
        indented += c;
        if (c == '\n') indented += "    ";
    }
    return "void " + name + kSignature + "\n{\n    " + indented + "\n}\n";
}

InlineFunction function_texts(const CodecDesc& desc, const std::string& encoder_body) {
    const std::string enc = "AsnPerEncode" + display_of(desc);
    const std::string dec = "AsnPerDecode" + display_of(desc);
    return {enc + "(desc, data, ctx);", function_text(enc, encoder_body), dec + "(desc, data, ctx);",
            function_text(dec, "")};
}

// The member walk of an expanded SEQUENCE. `base` is the C expression of
// the address of the SEQUENCE's value, `label` the one error label of the
// function (that of the outermost SEQUENCE), `open` the SEQUENCEs being
// expanded around this one.
Result<std::string> member_walk(const CodecMeta& meta, const CodecDesc& desc, const std::string& base,
                                const std::string& label, std::vector<std::uint16_t>& open) {
    std::string text;
    for (const auto& m : desc.members) {
        const CodecDesc* type = meta.find_desc(m.refname);
        if (!type) unrecoverable_stop("C inline: no descriptor for member type " + m.refname);
        const std::string at = base + " + offsetof(" + display_of(desc) + ", " + m.display.value_or(m.name) + ")";
        std::string body;
        if (SequenceInline::expands(*type) && std::find(open.begin(), open.end(), type->id) == open.end()) {
            open.push_back(type->id);
            auto nested = member_walk(meta, *type, at, label, open);
            open.pop_back();
            if (!nested) return nested;
            body = std::move(nested.value());
        } else {
            auto leaf = LeafInline().emit_body(*type);
            if (!leaf) return leaf;
            body = std::move(leaf.value());
        }
        text += "data = " + at + ";\n" + body + "\nif (ctx->ret != 0) {\n    goto ERR_" + label + ";\n}\n\n";
    }
    return text;
}

}  // namespace

Result<std::string> LeafInline::emit_body(const CodecDesc& desc) const {
    return "desc = CODEC_GET_NS(CODEC_IDX_NS_" + macro_of(desc) + ");\ndesc->enc(desc, data, ctx);\n";
}

Result<InlineFunction> LeafInline::emit_function(const CodecDesc& desc) const {
    auto body = emit_body(desc);
    if (!body) return Err{std::move(body).error()};
    return function_texts(desc, "uint8_t *data = (uint8_t*)stru;\n" + body.value());
}

bool SequenceInline::expands(const CodecDesc& desc) {
    if (!desc.info.is<CodecDescInfo::Vstru>() || desc.members.empty()) return false;
    return desc.enc == "AsnPerEncodeSequenceBald" || desc.enc == "AsnPerEncodeSequenceKey";
}

Result<std::string> SequenceInline::emit_body(const CodecDesc& desc) const {
    std::vector<std::uint16_t> open{desc.id};
    auto walk = member_walk(meta_, desc, "(uint8_t*)stru", macro_of(desc), open);
    if (!walk) return walk;
    return "uint8_t *data = NULL;\n\n" + walk.value() + "return;\n\nERR_" + macro_of(desc) +
           ":\n    AsnPerCoreDump(NULL, data, ctx);\n";
}

Result<InlineFunction> SequenceInline::emit_function(const CodecDesc& desc) const {
    auto body = emit_body(desc);
    if (!body) return Err{std::move(body).error()};
    return function_texts(desc, body.value());
}

Result<void> gen_cinline(const std::vector<std::string>& types, const CodecMeta& meta, std::ostream& out) {
    std::set<std::uint16_t> printed;
    for (const std::string& name : types) {
        const CodecDesc* desc = meta.find_desc(name);
        if (!desc) {
            TESSAR_LOG(Error, "C inline target " + name + " not found");
            return Err{Error::SyntaxTypeNotFound(name)};
        }
        // An alias yields its target's descriptor, whose function another
        // name may print too: the function takes the C name of the type
        // asked for (a typedef of the target's), its body the target's.
        const CodecDesc* own = desc;
        if (desc->name != name) {
            const auto& all = meta.descs();
            const auto it = std::find_if(all.begin(), all.end(), [&](const CodecDesc& d) { return d.name == name; });
            if (it != all.end()) own = &*it;
        }
        // A type asked for twice is printed once: one definition per function.
        if (!printed.insert(own->id).second) continue;
        CodecDesc named = *desc;
        named.display = own->display;
        auto texts = SequenceInline::expands(named) ? SequenceInline(meta).emit_function(named)
                                                    : LeafInline().emit_function(named);
        if (!texts) return Err{std::move(texts).error()};
        out << "==== TENC IN PLACE ====\n" << texts.value().encoder_in_place << "\n"
            << "=== TENC IN CONTEXT ===\n" << texts.value().encoder_context << "\n";
        out.flush();
    }
    return {};
}

}  // namespace tessar_cli::cc
