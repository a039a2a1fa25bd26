// FatT tables: which members form fixed blocks, which checks travel up to
// the FatT descriptors, and the transformed descriptor list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "jaq_support.h"
#include "tessar-log/log.h"
#include "xcompiler/cc_jaq_fatt.h"

namespace {

using namespace tessar_cli::cc_jaq;
using tessar::meta::CodecCheckAttr;
using tessar::meta::CodecDesc;
using tessar::meta::CodecDescInfo;
using tessar::meta::CodecMember;
using tessar::meta::i128;

// One ASN.1 module covers every case the tests check: all-fixed sequences, a gap from OPTIONAL,
// extensible types, a CHOICE, nested fixed members, a fixed-size list, integer ranges and an
// alias.
constexpr const char* kSpans = R"(Spans DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Word ::= OCTET STRING (SIZE (2))
Flags ::= BIT STRING { a(0) } (SIZE (8))
Three ::= SEQUENCE { a BOOLEAN, b BOOLEAN, c BOOLEAN }
Gap ::= SEQUENCE { a BOOLEAN, b BOOLEAN OPTIONAL, c BOOLEAN }
Four ::= SEQUENCE { n INTEGER (0..9), a BOOLEAN, w Word, m INTEGER (0..9) }
Ext ::= SEQUENCE { a BOOLEAN, b BOOLEAN, ... }
Holder ::= SEQUENCE { x BOOLEAN, e Ext, y BOOLEAN }
Single ::= CHOICE { only Word }
Wrap ::= SEQUENCE { x BOOLEAN, s Single, y BOOLEAN }
Bitty ::= SEQUENCE { a BOOLEAN, f Flags, inner Three }
List2 ::= SEQUENCE (SIZE (2)) OF Flags
Listed ::= SEQUENCE { a BOOLEAN, l List2 }
Byte ::= INTEGER (0..255)
Ranged ::= INTEGER (0..100)
Signed ::= INTEGER (-5..5)
Same ::= Three
END
)";

struct FatT : testing::Test {
    // Info level lets fixed_spans write the "[INFO]" lines that FixedSpans looks for.
    void SetUp() override {
        tessar_log::set_level(tessar_log::Level::Info);
        cfg = jaq_support::config(R"({"spec": {}})");
        built = jaq_support::build(*cfg, kSpans, "spans");
        // A failed build aborts the test in SetUp, before any of its checks run.
        ASSERT_EQ(built.error, "");
    }
    const std::vector<CodecDesc>& descs() const { return built.generator->meta().descs(); }
    // "?" stands for a type that has no display name, so the comparison fails visibly.
    std::string display(const std::string& type) const { return built.find(type)->display.value_or("?"); }

    std::unique_ptr<Config> cfg;
    jaq_support::Built built;
};

TEST_F(FatT, FixedSpans) {
    testing::internal::CaptureStdout();
    // stdout is captured so the log lines fixed_spans writes can be checked below.
    const Spans spans = fixed_spans(descs());
    const auto lines = jaq_support::plain_lines(testing::internal::GetCapturedStdout());
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Row {
        const char* type;
        std::optional<Span> span;
    };
    // Each span holds inclusive pairs of member indices and a flag that is true when the whole
    // type is one block. For example, Three's {0, 2} covers all three members, while Four's {1, 2}
    // leaves out n and m.
    const Row rows[] = {
        {"Word", Span{{}, true}},
        {"Flags", Span{{}, true}},
        {"Three", Span{Ranges{{0, 2}}, true}},
        {"Gap", std::nullopt},  // runs of one member are dropped
        {"Four", Span{Ranges{{1, 2}}, false}},
        {"Ext", Span{Ranges{{0, 1}}, false}},  // extensible: never whole
        {"Holder", std::nullopt},               // its Ext member is no fixed block
        // Our own: the CHOICE keeps its alternative in a union, so no block
        // crosses it.
        {"Single", std::nullopt},
        {"Wrap", std::nullopt},
        {"Bitty", Span{Ranges{{0, 2}}, true}},
        {"List2", Span{Ranges{{0, 0}}, true}},
        {"Listed", Span{Ranges{{0, 1}}, true}},
        {"Byte", std::nullopt},  // not private
    };
    // A row without a span requires the type to be missing from the result altogether.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const auto it = spans.find(r.type);
        if (!r.span) {
            EXPECT_EQ(it, spans.end());
            continue;
        }
        ASSERT_NE(it, spans.end());
        EXPECT_EQ(it->second, *r.span);
    }
    // Whole types are logged as "Totally" and runs as "Partial" with their index pairs.
    for (const char* line : {"[INFO] Totally fixed_spans: \"Three\"", "[INFO] Partial fixed_spans: \"Four\": [(1, 2)]",
                             "[INFO] Partial fixed_spans: \"Ext\": [(0, 1)]", "[INFO] Totally fixed_spans: \"List2\"",
                             "[INFO] Totally fixed_spans: \"Listed\""}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    // A dropped run writes no log line, so "Gap" must not appear anywhere.
    for (const std::string& l : lines) EXPECT_EQ(l.find("\"Gap\""), std::string::npos) << l;
}

TEST_F(FatT, RangeChecks) {
    struct Row {
        std::optional<i128> lb, ub;
        int width;
        bool check;
    };
    const i128 one = 1;
    // A check is needed only when the bounds are narrower than the C type's full range. {0, 100,
    // 1} needs one because 100 is below 255, and {-(1<<63), 0, -8} needs one because 0 is below
    // the int64 maximum. A missing bound or an unknown width (3) gives no check.
    const Row rows[] = {
        {0, 255, 1, false},           {0, 100, 1, true},
        {-5, 5, -1, true},            {-128, 127, -1, false},
        {0, 65535, 2, false},         {std::nullopt, 5, 1, false},
        {0, 5, 3, false},             {0, (one << 64) - 1, 8, false},
        {-(one << 63), 0, -8, true},  {-(one << 31), (one << 31) - 1, -4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " " + (r.ub ? std::to_string(static_cast<long long>(*r.ub)) : "-"));
        CodecDesc d;
        d.lb = r.lb;
        d.ub = r.ub;
        EXPECT_EQ(check_i16_bound(d, r.width), r.check);
    }
    // An upper bound of 2^63 does not fit a signed 64-bit value.
    CodecDesc big;
    big.name = "Big";
    big.lb = 0;
    big.ub = one << 63;
    // dup2 sends stdout to stderr inside the dying child, so the death matcher, which reads
    // stderr, sees the FATAL log line.
    EXPECT_DEATH(
        {
            ::dup2(2, 1);
            tessar_log::set_level(tessar_log::Level::Info);
            check_i16_bound(big, 8);
        },
        "codec desc \"Big\".*\\[FATAL\\].*ub\\(9223372036854775808\\) or lb\\(0\\) out of i16 "
        "bound\\(\\[-9223372036854775808, 9223372036854775807\\]\\)!");
}

TEST_F(FatT, ItemsTravelUpThroughFixedRuns) {
    testing::internal::CaptureStdout();
    // The log output is captured and dropped so it does not clutter the test output.
    const Items items = fatt_items(descs(), fixed_spans(descs()));
    testing::internal::GetCapturedStdout();
    struct Item {
        const char* refname;
        const char* name;
        CodecCheckAttr check;
        const char* hint;
    };
    struct Row {
        const char* type;
        std::vector<Item> items;
    };
    const std::string flags = "Flags";
    // A hint is the path from the type to the member being checked. Each element of a list gets
    // its own item, with the element's index in the hint.
    const Row rows[] = {
        {"Byte", {}},  // the full range of its C type needs no check
        {"Ranged", {{"Ranged", "vint", CodecCheckAttr::UintRangeCheck, ""}}},
        {"Signed", {{"Signed", "vint", CodecCheckAttr::IntRangeCheck, ""}}},
        {"Flags", {{"Flags", "bitStr", CodecCheckAttr::BitStrUnusedBitClear, ""}}},
        {"Bitty", {{"Flags", "f", CodecCheckAttr::BitStrUnusedBitClear, "f"}}},
        {"List2",
         {{"Flags", "Flags", CodecCheckAttr::BitStrUnusedBitClear, "item[0]"},
          {"Flags", "Flags", CodecCheckAttr::BitStrUnusedBitClear, "item[1]"}}},
        {"Listed",
         {{"Flags", "l", CodecCheckAttr::BitStrUnusedBitClear, "l.item[0]"},
          {"Flags", "l", CodecCheckAttr::BitStrUnusedBitClear, "l.item[1]"}}},
        {"Four", {}},  // its range checks lie outside the fixed run
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const auto it = items.find(r.type);
        if (r.items.empty()) {
            EXPECT_EQ(it, items.end());
            continue;
        }
        ASSERT_NE(it, items.end());
        ASSERT_EQ(it->second.size(), r.items.size());
        for (std::size_t i = 0; i < r.items.size(); ++i) {
            const CodecMember& m = it->second[i];
            EXPECT_EQ(m.refname, r.items[i].refname);
            EXPECT_EQ(m.name, r.items[i].name);
            EXPECT_EQ(m.preprocess_type, r.items[i].check);
            EXPECT_EQ(m.preprocess_offset_hint, r.items[i].hint);
        }
    }
}

TEST_F(FatT, TransformedList) {
    testing::internal::CaptureStdout();
    // The log output of the transformation is captured and dropped.
    const std::vector<CodecDesc> out = fatt_descriptors(descs());
    testing::internal::GetCapturedStdout();
    const std::size_t n = descs().size();
    // The new FatT descriptors come after the originals, and every id equals its position in the
    // list.
    ASSERT_GT(out.size(), n);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].id, i);
    for (std::size_t i = n; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].name, "FatT" + std::to_string(i));
        EXPECT_EQ(out[i].enc, "AsnEperEncodeFatT");
        EXPECT_EQ(out[i].dec, "AsnEperDecodeFatT");
        EXPECT_EQ(out[i].asn1type.first, "ASN1_TYPE_OSTRING");
        EXPECT_TRUE(out[i].attrs.contains(tessar::meta::CodecTypeAttr::FatT));
        // Each FatT descriptor is an octet string with zero widths.
        EXPECT_EQ(out[i].info, (CodecDescInfo::Voctstr{0, 0}));
    }
    // After a failed lookup, by_name returns the first descriptor so the test can go on running.
    auto by_name = [&](const std::string& name) -> const CodecDesc& {
        for (const CodecDesc& d : out) {
            if (d.name == name) return d;
        }
        ADD_FAILURE() << name;
        return out.front();
    };
    struct Row {
        const char* type;
        std::vector<const char*> members;  // names; "*" marks the one that refers to a FatT descriptor
        std::string size_hint;
        std::vector<std::string> item_hints;
    };
    const std::string three = display("Three");
    // A size hint spans from the offset of the run's first member to the end of its last one. For
    // Four, that is offsetof(Four, w) - offsetof(Four, a) + sizeof(Word).
    const Row rows[] = {
        {"Three", {"*a"}, "offsetof(Three, c) - offsetof(Three, a) + sizeof(" + display("Three::c") + ")", {}},
        {"Four", {"n", "*a", "m"}, "offsetof(Four, w) - offsetof(Four, a) + sizeof(Word)", {}},
        {"Gap", {"a", "b", "c"}, "", {}},
        {"Wrap", {"x", "s", "y"}, "", {}},
        {"Bitty",
         {"*a"},
         "offsetof(Bitty, inner) - offsetof(Bitty, a) + sizeof(Three)",
         {"(uintptr_t)(&((Bitty*)0)->f) - offsetof(Bitty, a)"}},
        {"Listed",
         {"*a"},
         "offsetof(Listed, l) - offsetof(Listed, a) + sizeof(List2)",
         {"(uintptr_t)(&((Listed*)0)->l.item[0]) - offsetof(Listed, a)",
          "(uintptr_t)(&((Listed*)0)->l.item[1]) - offsetof(Listed, a)"}},
        {"List2", {"Flags"}, "", {}},  // a list keeps its element
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const CodecDesc& d = by_name(r.type);
        ASSERT_EQ(d.members.size(), r.members.size());
        for (std::size_t i = 0; i < r.members.size(); ++i) {
            const std::string want = r.members[i];
            // A member marked with '*' stands for a whole run, and its refname names a FatT
            // descriptor.
            const bool block = want[0] == '*';
            EXPECT_EQ(d.members[i].name, block ? want.substr(1) : want);
            // rfind with position 0 checks only whether the refname starts with "FatT".
            EXPECT_EQ(d.members[i].refname.rfind("FatT", 0) == 0, block);
            if (!block) continue;
            const CodecDesc& f = by_name(d.members[i].refname);
            EXPECT_EQ(f.fatt_member_size_hint, r.size_hint);
            ASSERT_EQ(f.members.size(), r.item_hints.size());
            for (std::size_t k = 0; k < f.members.size(); ++k) {
                EXPECT_EQ(f.members[k].preprocess_offset_hint, r.item_hints[k]);
            }
        }
    }
    // Our own: an alias counts the members its target has now, as it shares
    // the target's member table.
    EXPECT_EQ(by_name("Same").members.size(), 1u);
    // Both refnames point to the same FatT descriptor.
    EXPECT_EQ(by_name("Same").members[0].refname, by_name("Three").members[0].refname);
    // The model itself keeps its members.
    EXPECT_EQ(built.find("Three")->members.size(), 3u);
}

TEST(FatTStops, PrivatePduStructure) {
    CodecDesc d;
    d.name = "Pdu";
    d.info = CodecDescInfo::Vpdustru{};
    // A private PDU structure is not supported, so the process stops with this message.
    EXPECT_DEATH((void)fixed_spans({d}), "Unsupoort custom pdu stru");
}

}  // namespace
