// The inline C codecs of `cc --cinline`: the exact texts, the failures, and
// the functions pasted into a program, where they give the same bytes as
// the table walk.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "pipeline.h"
#include "tessar-log/log.h"
#include "xcompiler/cc_cinline.h"
#include "xcompiler/cc_export.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::cc;
using tessar::context::EncodeMethod;
using tessar::context::ExportContext;

// Pair and Wrap are plain member walks (Wrap nests Pair twice, Outer nests
// SEQUENCEs two levels deep); Opt and Ext write a preamble, Empty has no
// members. PairAlias and TinyAlias share their targets' descriptors.
constexpr const char* kModule = R"(Inl DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Tiny ::= INTEGER (0..7)
Word ::= INTEGER (0..65535)
Pair ::= SEQUENCE { x Tiny, y Word }
PairAlias ::= Pair
TinyAlias ::= Tiny
Wrap ::= SEQUENCE { p Pair, q Pair }
Outer ::= SEQUENCE {
    a Tiny,
    p Pair,
    flag BOOLEAN,
    name IA5String (SIZE (1..8)),
    inner SEQUENCE { z Tiny, deeper SEQUENCE { w Word } },
    h Holder
}
Opt ::= SEQUENCE { a Tiny, b Word OPTIONAL }
Holder ::= SEQUENCE { o Opt, t Tiny }
Ext ::= SEQUENCE { a Tiny, ... }
Empty ::= SEQUENCE { }
END
)";

// A leaf: the function gives the body the value as `data`.
const std::string kTinyLeaf = R"(void AsnPerEncodeTiny(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)
{
    uint8_t *data = (uint8_t*)stru;
    desc = CODEC_GET_NS(CODEC_IDX_NS_TINY);
    desc->enc(desc, data, ctx);
    
}
)";

// The expected text of a plain SEQUENCE: each member sets `data` to the member's address, fetches
// its descriptor by index macro, calls its encoder and checks `ctx->ret`. On failure the label
// dumps with `data` still pointing at the member that failed, so the dump names the failing field.
const std::string kPair = R"(void AsnPerEncodePair(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)
{
    uint8_t *data = NULL;
    
    data = (uint8_t*)stru + offsetof(Pair, x);
    desc = CODEC_GET_NS(CODEC_IDX_NS_TINY);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_PAIR;
    }
    
    data = (uint8_t*)stru + offsetof(Pair, y);
    desc = CODEC_GET_NS(CODEC_IDX_NS_WORD);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_PAIR;
    }
    
    return;
    
    ERR_PAIR:
        AsnPerCoreDump(NULL, data, ctx);
    
}
)";

// A nested SEQUENCE declares no second `data`, does not return, and takes
// its offsets from the outer value; every failure goes to the one label.
const std::string kWrap = R"(void AsnPerEncodeWrap(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)
{
    uint8_t *data = NULL;
    
    data = (uint8_t*)stru + offsetof(Wrap, p);
    data = (uint8_t*)stru + offsetof(Wrap, p) + offsetof(Pair, x);
    desc = CODEC_GET_NS(CODEC_IDX_NS_TINY);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    data = (uint8_t*)stru + offsetof(Wrap, p) + offsetof(Pair, y);
    desc = CODEC_GET_NS(CODEC_IDX_NS_WORD);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    data = (uint8_t*)stru + offsetof(Wrap, q);
    data = (uint8_t*)stru + offsetof(Wrap, q) + offsetof(Pair, x);
    desc = CODEC_GET_NS(CODEC_IDX_NS_TINY);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    data = (uint8_t*)stru + offsetof(Wrap, q) + offsetof(Pair, y);
    desc = CODEC_GET_NS(CODEC_IDX_NS_WORD);
    desc->enc(desc, data, ctx);
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    
    if (ctx->ret != 0) {
        goto ERR_WRAP;
    }
    
    return;
    
    ERR_WRAP:
        AsnPerCoreDump(NULL, data, ctx);
    
}
)";

// An alias's function: its target's with the alias's name, and offsets
// taken in the alias's C type (a typedef of the target's).
std::string renamed(std::string function, const std::string& from, const std::string& to) {
    // Both swaps keep their trailing "(" or ",", so "AsnPerEncodePair(" becomes
    // "AsnPerEncodePairAlias(" and "offsetof(Pair, x)" becomes "offsetof(PairAlias, x)". The
    // member macros such as CODEC_IDX_NS_TINY stay, since an alias reuses its target's member
    // descriptors.
    const std::pair<std::string, std::string> swaps[] = {{"AsnPerEncode" + from + "(", "AsnPerEncode" + to + "("},
                                                         {"offsetof(" + from + ",", "offsetof(" + to + ","}};
    for (const auto& [old_text, new_text] : swaps) {
        // Replaces every occurrence, not just the first. The next search starts one past the last
        // hit; neither replacement contains its own old text, so nothing is replaced twice.
        for (auto at = function.find(old_text); at != std::string::npos; at = function.find(old_text, at + 1)) {
            function.replace(at, old_text.size(), new_text);
        }
    }
    return function;
}

// The leaf form of a type named `display` with the macro `macro`.
std::string leaf(const std::string& display, const std::string& macro) {
    // Same shape as kTinyLeaf. For example, leaf("TinyAlias", "TINY") names the function after the
    // alias but fetches Tiny's descriptor, because the alias shares it.
    return "void AsnPerEncode" + display +
           "(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)\n{\n    uint8_t *data = (uint8_t*)stru;\n"
           "    desc = CODEC_GET_NS(CODEC_IDX_NS_" + macro + ");\n    desc->enc(desc, data, ctx);\n    \n}\n";
}

std::string banners(const std::string& display, const std::string& function) {
    // Each requested type prints the in-place call, then the context function followed by an extra
    // blank line. functions_of cuts the printed text at these same banner strings.
    return "==== TENC IN PLACE ====\nAsnPerEncode" + display + "(desc, data, ctx);\n=== TENC IN CONTEXT ===\n" +
           function + "\n";
}

struct CInline : pipeline::ScratchTest {
    // The model is built once per test with aligned PER. A failed build stops the test before any
    // gen_cinline call runs.
    void SetUp() override {
        ScratchTest::SetUp();
        model = pipeline::build(kModule, EncodeMethod::Aper);
        ASSERT_EQ(model.error, "");
    }
    // The shared compile model. Tests read it through `meta`; MemberTypeWithoutDescriptorStops
    // alters its descriptors in place.
    pipeline::Model model;
};

TEST_F(CInline, TextsByKind) {
    struct Row {
        const char* type;
        std::string function;
    };
    const Row rows[] = {
        {"Tiny", kTinyLeaf},
        {"Pair", kPair},
        {"Wrap", kWrap},
        // Not expanded, since their routines write more than the members:
        // a preamble of presence bits, an extension bit. Called as leaves.
        {"Opt", leaf("Opt", "OPT")},
        {"Ext", leaf("Ext", "EXT")},
        // Nothing to expand: the table routine, like any leaf.
        {"Empty", leaf("Empty", "EMPTY")},
        {"PairAlias", renamed(kPair, "Pair", "PairAlias")},
        {"TinyAlias", leaf("TinyAlias", "TINY")},
    };
    // Each row is generated alone, so its output is exactly one banner pair.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::ostringstream out;
        ASSERT_TRUE(gen_cinline({row.type}, *model.meta, out).ok());
        EXPECT_EQ(out.str(), banners(row.type, row.function));
    }
}

TEST_F(CInline, DecoderTextsAreBuiltEmpty) {
    // Only the encoder is expanded. The decoder gets a call line and a function with an empty
    // body.
    auto texts = SequenceInline(*model.meta).emit_function(*model.meta->find_desc("Pair"));
    ASSERT_TRUE(texts.ok());
    EXPECT_EQ(texts.value().decoder_in_place, "AsnPerDecodePair(desc, data, ctx);");
    EXPECT_EQ(texts.value().decoder_context,
              "void AsnPerDecodePair(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)\n{\n    \n}\n");
    // The leaf inliner writes no context text of its own for Tiny.
    EXPECT_EQ(LeafInline().emit_context(*model.meta->find_desc("Tiny")), "");
}

TEST_F(CInline, NamesPrintInOrderUntilOneIsMissing) {
    struct Row {
        const char* name;
        std::vector<std::string> types;
        std::string printed;
        std::optional<std::string> missing;
    };
    const Row rows[] = {
        {"two names, in command-line order", {"Pair", "Tiny"}, banners("Pair", kPair) + banners("Tiny", kTinyLeaf),
         std::nullopt},
        {"a missing name ends the list", {"Tiny", "Nope", "Pair"}, banners("Tiny", kTinyLeaf), "Nope"},
        // One definition per function: an alias prints a function of its
        // own name, a name given twice prints once.
        {"an alias beside its target",
         {"Pair", "PairAlias", "Pair", "PairAlias"},
         banners("Pair", kPair) + banners("PairAlias", renamed(kPair, "Pair", "PairAlias")),
         std::nullopt},
        // Two blanks between "target" and "not".
        {"an empty name", {""}, "", ""},
    };
    // At Info level the error line reaches stdout, where CaptureStdout collects it for the log
    // check below.
    tessar_log::set_level(tessar_log::Level::Info);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream out;
        testing::internal::CaptureStdout();
        // Output printed before a missing name stays in `out`. In the second row Tiny's banners
        // are kept even though the call then fails on "Nope".
        auto r = gen_cinline(row.types, *model.meta, out);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.str(), row.printed);
        ASSERT_EQ(r.ok(), !row.missing);
        // Rows that succeed have no error or log line to check.
        if (!row.missing) continue;
        EXPECT_EQ(r.error(), tessar::Error::SyntaxTypeNotFound(*row.missing));
        // The test matches the tag as printed with its colour codes. It stops at "(" because the
        // text after it is not fixed by the row.
        EXPECT_NE(log.find("[ERROR]\x1b[0m C inline target " + *row.missing + " not found ("), std::string::npos)
            << log;
    }
}

TEST_F(CInline, MemberTypeWithoutDescriptorStops) {
    // Pair's second member, `y`, is pointed at a type no descriptor has. The generator is expected
    // to end the process with this message rather than return an error.
    for (auto& d : model.meta->descs_mut()) {
        if (d.name == "Pair") d.members[1].refname = "Gone";
    }
    std::ostringstream out;
    EXPECT_DEATH((void)gen_cinline({"Pair"}, *model.meta, out), "no descriptor for member type Gone");
}

// The encoder functions of `printed`, without banners and in-place calls.
std::string functions_of(const std::string& printed) {
    std::string out;
    const std::string open = "=== TENC IN CONTEXT ===\n";
    // Each pass starts after the previous marker, and the slice ends at the next in-place banner
    // or at the end of the text. For one type, banners(t, f) gives back f plus one newline.
    for (auto at = printed.find(open); at != std::string::npos; at = printed.find(open, at)) {
        at += open.size();
        const auto end = printed.find("==== TENC IN PLACE ====\n", at);
        out += printed.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return out;
}

// Exported through the back end, pasted into a program with the user's
// macros mapped, and compared with the table walk on good and bad values.
TEST_F(CInline, PastedFunctionsEncodeAsTheTableWalk) {
    ExportSettings s;
    s.mode = Mode::Full;
    // Tiny is listed twice and PairAlias beside Pair. Each name still prints only once, so the
    // pasted program defines no function twice. Opt is not listed but is reached through Holder's
    // member.
    s.cinline_types = {"Outer", "Wrap", "Tiny", "Holder", "Empty", "Pair", "PairAlias", "TinyAlias", "Tiny"};
    testing::internal::CaptureStdout();
    // Export writes the tables into `dir` and prints the inline texts to stdout, which is captured
    // here.
    auto r = export_model(*model.meta, ExportContext("inl", dir, EncodeMethod::Aper), s);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok()) << r.error();

    // The printed functions use the NS macros. The exported index header, as the program's own
    // calls show, uses INL names, so every NS name is mapped onto it.
    std::string program = "#include <string.h>\n#include \"codec_index.h\"\n#include \"codec_interfaces.h\"\n\n"
                          "#define CODEC_GET_NS CODEC_GET_INL\n";
    // Every descriptor must have a macro display, because it is dereferenced without a check.
    for (const auto& d : model.meta->descs()) {
        program += "#define CODEC_IDX_NS_" + *d.macro_display + " CODEC_IDX_INL_" + *d.macro_display + "\n";
    }
    // compare encodes one value twice, with the table encoder and with the pasted function, into
    // zeroed 64-byte aligned streams. An encoding of zero bits counts as a mismatch, so Empty is
    // checked by hand with a one-byte stream. Each failed case returns its own exit code (10, 11,
    // 20, …) to show which case broke. The "!= 1" cases use values out of range, such as z = 8 for
    // Tiny's 0..7, and both encoders must fail on them.
    program += "\n" + functions_of(printed) + R"(
typedef void (*Encoder)(const AsnDescriptor *desc, void *stru, AsnCtx *ctx);

/* 0 when both encoders succeed with the same bits, 1 when both fail, 2
   otherwise. */
static int compare(uint16_t index, Encoder inline_encoder, void *value)
{
    uint8_t walked[64] = { 0 }, inlined[64] = { 0 };
    AsnBitStream ws = { sizeof walked, walked, 0 }, is = { sizeof inlined, inlined, 0 };
    AsnCtx wc, ic;
    memset(&wc, 0, sizeof wc);
    memset(&ic, 0, sizeof ic);
    wc.stream = &ws;
    ic.stream = &is;
    wc.aligned = ic.aligned = 1;
    AsnDescriptor *d = CODEC_GET_INL(index);
    d->enc(d, value, &wc);
    inline_encoder(d, value, &ic);
    if (wc.ret != 0 && ic.ret != 0) return 1;
    if (wc.ret != 0 || ic.ret != 0 || ws.bitPos == 0) return 2;
    return ws.bitPos == is.bitPos && memcmp(walked, inlined, sizeof walked) == 0 ? 0 : 2;
}

int main(void)
{
    Outer outer;
    memset(&outer, 0, sizeof outer);
    outer.a = 5;
    outer.p.x = 3;
    outer.p.y = 4660;
    outer.flag = 1;
    outer.name.len = 3;
    memcpy(outer.name.item, "abc", 3);
    outer.inner.z = 7;
    outer.inner.deeper.w = 65535;
    outer.h.o.a = 2;
    outer.h.o.b = 300;
    outer.h.o.bitBPresent = 1;
    outer.h.t = 6;
    if (compare(CODEC_IDX_INL_OUTER, AsnPerEncodeOuter, &outer) != 0) return 10;
    outer.inner.z = 8; /* out of range two levels down */
    if (compare(CODEC_IDX_INL_OUTER, AsnPerEncodeOuter, &outer) != 1) return 11;

    Wrap wrap = { { 1, 2 }, { 6, 513 } };
    if (compare(CODEC_IDX_INL_WRAP, AsnPerEncodeWrap, &wrap) != 0) return 20;
    wrap.q.x = 9;
    if (compare(CODEC_IDX_INL_WRAP, AsnPerEncodeWrap, &wrap) != 1) return 21;

    Tiny tiny = 6;
    if (compare(CODEC_IDX_INL_TINY, AsnPerEncodeTiny, &tiny) != 0) return 30;

    Holder holder;
    memset(&holder, 0, sizeof holder);
    holder.o.a = 1;
    holder.t = 2;
    if (compare(CODEC_IDX_INL_HOLDER, AsnPerEncodeHolder, &holder) != 0) return 40;

    PairAlias alias = { 5, 513 };
    if (compare(CODEC_IDX_INL_PAIR, AsnPerEncodePairAlias, &alias) != 0) return 60;
    alias.x = 8;
    if (compare(CODEC_IDX_INL_PAIR, AsnPerEncodePairAlias, &alias) != 1) return 61;
    TinyAlias tiny_alias = 3;
    if (compare(CODEC_IDX_INL_TINY, AsnPerEncodeTinyAlias, &tiny_alias) != 0) return 62;

    Empty empty = { 0 };
    uint8_t none[1];
    AsnBitStream es = { sizeof none, none, 0 };
    AsnCtx ec;
    memset(&ec, 0, sizeof ec);
    ec.stream = &es;
    AsnPerEncodeEmpty(CODEC_GET_INL(CODEC_IDX_INL_EMPTY), &empty, &ec);
    return ec.ret == 0 && es.bitPos == 0 ? 0 : 50;
}
)";
    // Links against the exported codec_tables.c. Exit status 0 means every comparison in main
    // held.
    std::ofstream(dir / "inline.c") << program;
    ASSERT_TRUE(pipeline::build_c_program(dir, {dir / "inline.c", dir / "codec_tables.c"}, dir / "inline"));
    EXPECT_EQ(run_program({(dir / "inline").string()}), 0);
}

}  // namespace
