/*
 * Unit tests for the descriptor records and the checks of desc.cpp. Each test builds descriptors
 * with with_info under the name T, runs one check, and compares the resulting fields. log_lines
 * captures the log output, so the exact text of each finding is part of the expectation. The
 * type-code test also reads the run-time C header from the source tree and requires its ASN1_TYPE_
 * macros to match the compiler's codes exactly. Table cases write a missing bound as kNone, which
 * opt turns into nullopt.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "asn_codec_types.h"
#include "tessar/meta/desc.h"
#include "tessar/meta/test_support.h"

namespace tessar::meta {
namespace {

using I = CodecDescInfo;
using testing_support::log_lines;
using TS = context::TransferSyntax;

// The name T is the one that appears in the expected log lines below.
CodecDesc with_info(CodecDescInfo info, std::optional<i128> lb, std::optional<i128> ub) {
    CodecDesc d;
    d.name = "T";
    d.info = std::move(info);
    d.lb = lb;
    d.ub = ub;
    return d;
}

// Each named value gets no display and empty comments, matching the debug text checked in
// CheckEper.
std::vector<CodecNamedValue> named(std::initializer_list<std::pair<const char*, i128>> l) {
    std::vector<CodecNamedValue> v;
    for (auto& [n, x] : l) v.push_back(CodecNamedValue{n, x, std::nullopt, {}});
    return v;
}

// At -2^100 it lies far outside every bound the tables use, so it cannot be mistaken for a real
// bound.
constexpr i128 kNone = static_cast<i128>(-1) << 100;  // marks an absent bound in the tables below

std::optional<i128> opt(i128 v) { return v == kNone ? std::nullopt : std::optional<i128>(v); }

// asn1type is initialised from asn1type_of(Vnull), so a default descriptor carries ASN1_TYPE_NULL,
// 0.
TEST(CodecDesc, DefaultDescriptor) {
    CodecDesc d;
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.asn1type.first, "ASN1_TYPE_NULL");
    EXPECT_EQ(d.asn1type.second, 0);
    EXPECT_TRUE(d.info.is<I::Vnull>());
    EXPECT_TRUE(d.def_info.is<I::Vnull>());
    EXPECT_FALSE(d.stdoid || d.display || d.def_member || d.memb_vtag || d.lb || d.ub);
    EXPECT_EQ(d.local_tag, node::LocalTag::none());
    EXPECT_EQ(d.taglen + d.lenlen + d.vallen + d.extnum, 0);
}

// The type codes are a contract with liborvane: the C tables write the
// macro, the XML tables and JSON dumps show the number, and the run time
// reads the number (BER maps it to a universal tag). One table of them,
// held against the compiler's pairs and against liborvane's macros.
TEST(CodecDesc, TypeCodesAreLiborvanes) {
    // number is the compiler's code and header is the value of the same macro from the included C
    // header.
    struct Row {
        CodecDescInfo info;
        const char* macro;
        unsigned number, header;
    };
// The macro is both stringised and used as an expression, so a macro that is renamed or dropped
// from the header breaks the build.
#define ROW(kind, macro, number) {I::kind{}, #macro, number, macro}
    const Row rows[] = {
        ROW(Vnull, ASN1_TYPE_NULL, 0),          ROW(Vcharstr, ASN1_TYPE_CSTRING, 1),
        ROW(Voctstr, ASN1_TYPE_OSTRING, 2),     ROW(Vbool, ASN1_TYPE_BOOLEAN, 3),
        ROW(Vbitstr, ASN1_TYPE_BSTRING, 4),     ROW(Venum, ASN1_TYPE_ENUMERATED, 5),
        ROW(Vint, ASN1_TYPE_INTEGER, 6),        ROW(Vchoice, ASN1_TYPE_CHOICE, 7),
        ROW(Vstru, ASN1_TYPE_SEQUENCE, 10),     ROW(Vlist, ASN1_TYPE_SEQUENCE_OF, 11),
        ROW(Vreal, ASN1_TYPE_REAL, 14),         ROW(Vopentype, ASN1_TYPE_OPENTYPE, 16),
        // an alias is given its target's code by the builder; alone it has none
        ROW(Valias, ASN1_TYPE_NULL, 0),         ROW(Vpdustru, ASN1_TYPE_NULL, 0),
    };
#undef ROW
    std::set<std::string> named;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.macro);
        EXPECT_EQ(asn1type_of(r.info), (Asn1Type{r.macro, r.number}));
        // Fails if the header's numeric value has drifted from the compiler's number.
        EXPECT_EQ(r.header, r.number);
        named.insert(r.macro);
    }
    // Every code the header defines is one the compiler gives.
    std::ifstream in(TESSAR_SOURCE_DIR "/libcodec/include/asn_codec_types.h");
    ASSERT_TRUE(in) << "liborvane's asn_codec_types.h";
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    const std::regex define(R"(#define (ASN1_TYPE_\w+))");
    std::set<std::string> defined;
    // Group 1 of the regex is the macro name after #define.
    for (std::sregex_iterator i(header.begin(), header.end(), define), end; i != end; ++i) defined.insert((*i)[1]);
    EXPECT_EQ(defined, named);
}

// An empty display differs from an absent one: the copy keeps it present, and it makes a unequal
// to a default descriptor.
TEST(CodecDesc, AbsentAndEmptyStayDistinctThroughCopies) {
    CodecDesc a;
    a.display = "";
    CodecDesc b = a;
    EXPECT_TRUE(b.display.has_value());
    EXPECT_NE(a, CodecDesc{});

    a.def_member = CodecMember::create("X", "x", CodecCheckAttr::UintRangeCheck, std::nullopt, 3);
    CodecDesc c = a;
    // Changing the copy's member leaves the original untouched, which shows the optional member is
    // copied by value.
    c.def_member->name = "changed";
    EXPECT_EQ(a.def_member->name, "x");
    EXPECT_EQ(a.def_member->memb_idx, std::optional<std::size_t>(3));
    EXPECT_FALSE(a.def_member->preprocess_offset_hint.has_value());
}

TEST(SettleCtype, IntegerWidthTable) {
    struct Case {
        i128 lb, ub;
        int code;
    };
    const Case cases[] = {
        {0, 255, 1},          {0, 256, 2},           {0, 65535, 2},          {0, 65536, 4},
        {0, 4294967295LL, 4}, {0, 4294967296LL, 8},  {-1, 127, -1},          {-128, 127, -1},
        {-129, 0, -2},        {-1, 128, -2},         {-1, 32768, -4},        {-32769, 0, -4},
        {-1, 2147483647, -4}, {-1, 2147483648LL, -8}, {-2147483649LL, 0, -8}, {kNone, 0, -8},
        {0, kNone, -8},       {kNone, kNone, -8},
    };
    for (const auto& c : cases) {
        CodecDesc d = with_info(I::Vint{0}, opt(c.lb), opt(c.ub));
        CodecDesc::settle_ctype(d);
        EXPECT_EQ(d.info.get<I::Vint>()->code, c.code) << static_cast<long long>(c.lb) << ".." << static_cast<long long>(c.ub);
    }
}

// Octet cases: 0..0 gives width 1 and resets info, 5 octets gives 0, and the non-fixed 1..4 and
// absent bounds leave Voctstr{0, 2}. For bit strings, 17 bits with 255 named bits gives width 4
// and span 255, the largest accepted. A Vbool is left as it is.
TEST(SettleCtype, FixedSizeStrings) {
    struct Case {
        CodecDescInfo info;
        i128 lb, ub;
        std::size_t named_bits;
        CodecDescInfo expect;
    };
    const Case cases[] = {
        {I::Voctstr{0, 2}, 0, 0, 0, I::Voctstr{1, 0}},   {I::Voctstr{0, 2}, 2, 2, 0, I::Voctstr{2, 0}},
        {I::Voctstr{0, 2}, 3, 3, 0, I::Voctstr{4, 0}},   {I::Voctstr{0, 2}, 5, 5, 0, I::Voctstr{0, 0}},
        {I::Voctstr{0, 2}, 1, 4, 0, I::Voctstr{0, 2}},   {I::Voctstr{0, 2}, kNone, 4, 0, I::Voctstr{0, 2}},
        {I::Vbitstr{0, 2}, 16, 16, 3, I::Vbitstr{2, 3}}, {I::Vbitstr{0, 2}, 33, 33, 3, I::Vbitstr{0, 3}},
        {I::Vbitstr{0, 2}, 8, 8, 0, I::Vbitstr{1, 0}},   {I::Vbitstr{0, 2}, 17, 17, 255, I::Vbitstr{4, 255}},
        {I::Vbitstr{0, 2}, 1, 20, 3, I::Vbitstr{0, 2}},  {I::Vbool{}, 1, 1, 0, I::Vbool{}},
    };
    for (const auto& c : cases) {
        CodecDesc d = with_info(c.info, opt(c.lb), opt(c.ub));
        // Bits are named 0..n-1 in a row, so the expected span equals the count.
        for (std::size_t i = 0; i < c.named_bits; ++i)
            d.named_values.push_back({"b" + std::to_string(i), static_cast<i128>(i), {}, {}});
        CodecDesc::settle_ctype(d);
        EXPECT_EQ(d.info, c.expect) << debug_text(c.info) << " " << static_cast<long long>(c.lb);
    }
}

// The second number is the span of the named bits, up to the highest one:
// the PER integer forms clear only bits beyond it.
TEST(SettleCtype, NamedBitsSpanUpToTheHighest) {
    struct Case {
        const char* name;
        i128 size;
        std::vector<CodecNamedValue> bits;
        CodecDescInfo expect;
    };
    // The highest named bit decides the span whatever the order: 3 gives 4, 31 gives 32, and 9
    // before 0 gives 10.
    const Case cases[] = {
        {"gap_before_tau", 8, named({{"ue-id", 0}, {"ho", 1}, {"tau", 3}}), I::Vbitstr{1, 4}},
        {"first_and_last_of_32", 32, named({{"first", 0}, {"last", 31}}), I::Vbitstr{4, 32}},
        {"written_out_of_order", 16, named({{"c", 9}, {"a", 0}}), I::Vbitstr{2, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodecDesc d = with_info(I::Vbitstr{0, 2}, c.size, c.size);
        d.named_values = c.bits;
        CodecDesc::settle_ctype(d);
        EXPECT_EQ(d.info, c.expect);
    }
}

// Bits 0..255 give a span of 256, one over the limit, and 300 bits is too wide for a C integer, so
// the payload stays Vbitstr{0, 2} with a single warning.
TEST(SettleCtype, TooManyNamedBitsWarnsAndKeepsCount) {
    CodecDesc d = with_info(I::Vbitstr{0, 2}, 300, 300);
    d.named_values.resize(256);
    for (std::size_t i = 0; i < d.named_values.size(); ++i) d.named_values[i].value = static_cast<i128>(i);
    auto lines = log_lines([&] { CodecDesc::settle_ctype(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[WARN] valued bitmap number 256 exceed 255 (desc.cpp:599)");
    EXPECT_EQ(d.info, (I::Vbitstr{0, 2}));
}

TEST(CheckPrivate, ValueWidthGivesBounds) {
    struct Case {
        CodecDescInfo info;
        std::uint8_t vallen;
        i128 lb, ub;
    };
    // vallen traced through check_private: 12 bits round up to 2 octets, 255 to 32, a 3-bit enum
    // gets 0..7, and 64 bits gives 0..2^64 - 1, written as ~0ULL.
    const Case cases[] = {
        {I::Vint{0}, 16, 0, 65535},   {I::Voctstr{0, 2}, 12, 0, 2}, {I::Voctstr{0, 2}, 255, 0, 32},
        {I::Vbitstr{0, 2}, 20, 0, 20}, {I::Vbool{}, 1, 0, 1},        {I::Venum{1, 1}, 3, 0, 7},
        {I::Vint{0}, 64, 0, static_cast<i128>(~0ULL)},
    };
    for (const auto& c : cases) {
        CodecDesc d = with_info(c.info, std::nullopt, std::nullopt);
        d.vallen = c.vallen;
        auto lines = log_lines([&] { CodecDesc::check_private(d); });
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(d.stdoid, TS::ZentorTlv);
        EXPECT_EQ(d.lb, std::optional<i128>(c.lb));
        EXPECT_EQ(d.ub, std::optional<i128>(c.ub)) << debug_text(c.info) << " v=" << int{c.vallen};
    }
    // Confirms that settle_ctype runs after the bounds are set: 0..65535 yields unsigned width
    // code 2.
    CodecDesc d = with_info(I::Vint{0}, std::nullopt, std::nullopt);
    d.vallen = 16;
    CodecDesc::check_private(d);
    EXPECT_EQ(d.info, (I::Vint{2}));
}

TEST(CheckPrivate, OverflowAndImportFindings) {
    // vallen 65 passes the 64-bit limit, so 2^65 - 1 is logged and the bounds 1..2 stay.
    CodecDesc d = with_info(I::Vint{0}, 1, 2);
    d.name = "Big";
    d.vallen = 65;
    auto lines = log_lines([&] { CodecDesc::check_private(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ERROR] Big private ub overflow 36893488147419103231 (desc.cpp:668)");
    EXPECT_EQ(d.lb, std::optional<i128>(1));
    EXPECT_EQ(d.ub, std::optional<i128>(2));

    // With vallen 200, all_ones caps the reported bound at 2^127 - 2.
    d = with_info(I::Vint{0}, 1, std::nullopt);
    d.vallen = 200;
    lines = log_lines([&] { CodecDesc::check_private(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ERROR] T private ub overflow 170141183460469231731687303715884105726 (desc.cpp:668)");

    // Upper import with a numeric lower bound: HasImport only.
    d = with_info(I::Vint{0}, 1, std::nullopt);
    d.ub_import = "maxN";
    CodecDesc::check_private(d);
    EXPECT_EQ(d.attrs.flags, std::vector<CodecTypeAttr>{CodecTypeAttr::HasImport});
    // Both imports give ConstrFull first and HasImport second.
    d = with_info(I::Vint{0}, std::nullopt, std::nullopt);
    d.lb_import = "minN";
    d.ub_import = "maxN";
    CodecDesc::check_private(d);
    EXPECT_EQ(d.attrs.flags, (std::vector<CodecTypeAttr>{CodecTypeAttr::ConstrFull, CodecTypeAttr::HasImport}));
    // A lower import without an upper one is refused, adds no flags, and logs once.
    d = with_info(I::Vint{0}, std::nullopt, 5);
    d.lb_import = "minN";
    lines = log_lines([&] { CodecDesc::check_private(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ERROR] T has LB import only, which is denied. (desc.cpp:765)");
    EXPECT_TRUE(d.attrs.flags.empty());
}

TEST(CheckPrivate, EnumUpperBoundAndNarrowing) {
    // The largest named value is 9, even though it is not the last one listed.
    CodecDesc e = with_info(I::Venum{2, 1}, std::nullopt, std::nullopt);
    e.named_values = named({{"a", 0}, {"b", 9}, {"c", 4}});
    CodecDesc::check_private(e);
    EXPECT_EQ(e.ub, std::optional<i128>(9));

    struct Case {
        i128 lb, ub, nlb, nub;
        i128 out_lb, out_ub;
    };
    const Case cases[] = {
        {0, 100, 5, 200, 5, 100},             // both present: intersect
        {0, 0, 5, 7, 5, 7},                   // both zero: narrowed wins
        {kNone, kNone, 5, 7, 5, 7},           // both absent: narrowed wins
        {3, kNone, 5, 7, 3, kNone},           // only one present: unchanged
    };
    for (const auto& c : cases) {
        CodecDesc d = with_info(I::Vint{0}, opt(c.lb), opt(c.ub));
        d.lb_narrowed = c.nlb;
        d.ub_narrowed = c.nub;
        CodecDesc::check_private(d);
        EXPECT_EQ(d.lb, opt(c.out_lb));
        EXPECT_EQ(d.ub, opt(c.out_ub));
    }
}

TEST(CheckEper, BitStringNamedBits) {
    // Value b sits at position 1 but holds 2, so it alone is reported.
    CodecDesc d = with_info(I::Vbitstr{0, 2}, std::nullopt, std::nullopt);
    d.name = "Flags";
    d.named_values = named({{"a", 0}, {"b", 2}});
    auto lines = log_lines([&] { CodecDesc::check_eper_bitstr(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "[ERROR] Can not apply EPER rule to type Flags: Invalid named value: CodecNamedValue { name: \"b\", "
              "value: 2, display: None, comments: CodecComments { position: None, text: None } } (desc.cpp:822)");
}

TEST(CheckEper, IntegerRanges) {
    // 0..255 spans 255 = 2^8 - 1, so vallen 8 matches and nothing is logged.
    CodecDesc d = with_info(I::Vint{1}, 0, 255);
    d.vallen = 8;
    auto lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(d.stdoid, TS::ZentorEper);

    d = with_info(I::Vint{1}, 0, 255);
    d.vallen = 16;
    lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[WARN] T: V|LEN-16 diverged with range(0..255) (desc.cpp:852)");

    // The lower bound is missing, yet stdoid is already EPER when the error is logged.
    d = with_info(I::Vint{1}, std::nullopt, 255);
    lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ERROR] T has private tags but it is unconstrained (desc.cpp:835)");
    EXPECT_EQ(d.stdoid, TS::ZentorEper);

    // The widest range does not overflow the span computation.
    const i128 max = static_cast<i128>((static_cast<unsigned __int128>(1) << 127) - 1);
    // The full i128 range overflows ub - lb, so it is reported as diverging instead of wrapping;
    // vallen is 0 here.
    d = with_info(I::Vint{1}, -max - 1, max);
    lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("V|LEN-0 diverged"), std::string::npos);

    // Other kinds are left alone.
    CodecDesc s = with_info(I::Vbool{}, std::nullopt, std::nullopt);
    // A non-INTEGER returns before stdoid is set.
    CodecDesc::check_eper_int(s);
    EXPECT_FALSE(s.stdoid.has_value());
}

TEST(CheckEper, IntegerNamedValuesAndNarrowing) {
    // Both named values lie in 0..15, so the bounds shrink to 3..9 while the width code stays 1.
    CodecDesc d = with_info(I::Vint{1}, 0, 15);
    d.vallen = 4;
    d.named_values = named({{"x", 3}, {"y", 9}});
    auto lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[DEBUG] Range check apply to INTEGER with named elements: T (Some(3)..Some(9)) (desc.cpp:883)");
    EXPECT_EQ(d.lb, std::optional<i128>(3));
    EXPECT_EQ(d.ub, std::optional<i128>(9));
    EXPECT_EQ(d.info, (I::Vint{1}));  // width is not settled again

    // y is the first value outside 0..15 (z is too but is not reported), so the bounds stay.
    // lb_narrowed alone triggers the divergence error.
    d = with_info(I::Vint{1}, 0, 15);
    d.vallen = 4;
    d.named_values = named({{"x", 3}, {"y", 20}, {"z", 30}});
    d.lb_narrowed = 1;
    lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[ERROR] T with named value y(20) is over boundary (0, 15) (desc.cpp:795)");
    EXPECT_EQ(lines[1], "[ERROR] Range check grammar diverged: T (desc.cpp:880)");
    EXPECT_EQ(lines[2], "[DEBUG] Range check apply to INTEGER with named elements: T (Some(0)..Some(15)) (desc.cpp:883)");
    EXPECT_EQ(d.ub, std::optional<i128>(15));

    // With no named values, both narrowed bounds replace 0..255. The 255 span matches vallen 8, so
    // only the debug line is logged.
    d = with_info(I::Vint{1}, 0, 255);
    d.vallen = 8;
    d.lb_narrowed = 10;
    d.ub_narrowed = 20;
    lines = log_lines([&] { CodecDesc::check_eper_int(d); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[DEBUG] Range check apply to doubled subtype constraint: T (Some(10)..Some(20)) (desc.cpp:894)");
    EXPECT_EQ(d.lb, std::optional<i128>(10));
}

}  // namespace
}  // namespace tessar::meta
