// BER primitives and routines: the primitive cases, a table of routine rows
// (each marked X.690 or the library's own form; the X.690 rows are also
// cross-checked against Erlang's asn1 with `ber`), malformed input and the
// fault mends.
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <functional>
#include "asn_ber_dec.h"
#include "asn_ber_enc.h"
#include "asn_per_dec.h"
#include "asn_per_enc.h"
#include "ber_tables.h"
#include "erlang_runner.h"
#include "routine_harness.h"

using namespace orvane_test;

namespace {

// Local tag number -1 with the universal class is the form the generated tables give a type that
// has no tag of its own.
constexpr AsnLocalTag kUni{ -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT };
// Context-specific tag, implicit unless a mode is passed; ctx_tag(7) gives the identifier octet 87
// on a primitive value.
constexpr AsnLocalTag ctx_tag(int64_t n, uint32_t mode = BER_TAG_MODE_IMPLICIT)
{
    return { n, BER_TAG_CLASS_CONTEXT_SPECIFIC, mode };
}

// 512 octets aligned to 8, so as<T>() can view the start as any C value of the tables. The fill
// value lets decoders write into garbage such as 0xAA or 0xFF, which shows that they set every
// field they own.
struct Value {
    alignas(8) uint8_t b[512];
    explicit Value(uint8_t fill = 0) { memset(b, fill, sizeof b); }
    template <class T> T &as() { return *reinterpret_cast<T *>(b); }
};

// Concatenates n copies of one hex octet; repeat("5A", 3) gives "5A5A5A".
std::string repeat(const std::string &hexOctet, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; i++) s += hexOctet;
    return s;
}

// ---- descriptors beyond the hand tables -------------------------------------

struct Big {
    // Count plus 400 octets, matching the limit of 400 given to the big OCTET STRING descriptor
    // below.
    uint16_t count;
    uint8_t item[400];
};

// Descriptors the rows need besides g_BtDescriptors: copies under other
// tags and widths, and a few small types of their own.
struct Extra {
    // Deques do not move elements already pushed, so every pointer that add and with_members hand
    // out stays valid while later descriptors are added.
    std::deque<AsnDescriptor> descs;
    std::deque<std::vector<AsnBerMemberDesc>> members;

    AsnDescriptor *add(AsnDescriptor d)
    {
        descs.push_back(d);
        return &descs.back();
    }
    // Copies a table descriptor and changes only its local tag; routines, bounds and C layout stay
    // the table's.
    AsnDescriptor *tagged(int bt, AsnLocalTag t)
    {
        AsnDescriptor d = g_BtDescriptors[bt];
        d.localTag = t;
        return add(d);
    }
    // Keeps the member list alive in members and points the copy's count and BER member pointer at
    // it.
    AsnDescriptor *with_members(AsnDescriptor d, std::vector<AsnBerMemberDesc> m)
    {
        members.push_back(std::move(m));
        d.memberCount = (uint16_t)members.back().size();
        d.members.ber = members.back().data();
        return add(d);
    }

    AsnDescriptor *int32w4 = nullptr, *enumUni = nullptr, *bits3 = nullptr, *big = nullptr, *seqBig = nullptr,
                  *seqBigExplicit = nullptr, *list7 = nullptr, *cls = nullptr, *kind6 = nullptr, *text = nullptr,
                  *uint3 = nullptr, *bits36 = nullptr, *seqOfTagged = nullptr, *octInt3 = nullptr,
                  *seqExplicitOverTag = nullptr, *seqImplicitOverExplicit = nullptr, *seqSameTagOnce = nullptr,
                  *enum8 = nullptr;

    Extra()
    {
        // Same routines as BT_NEG with a 4-octet C value, so -129 encodes as 02 02 FF 7F and five
        // content octets are too many.
        AsnDescriptor d = g_BtDescriptors[BT_NEG];
        d.info.vint.width = 4;
        int32w4 = add(d);
        // The radio ENUMERATED under its universal tag, giving identifier 0A.
        enumUni = tagged(BT_RADIO, kUni);
        // BIT STRING (SIZE (3)) kept in one octet: value 5 (binary 101) goes out as 03 02 05 A0,
        // with 5 unused bits and the three bits moved to the top of the octet.
        d = g_BtDescriptors[BT_BITS12];
        d.info.vstr.width = 1;
        d.lb = d.ub = 3;
        bits3 = add(d);
        // PrintableString copied into an OCTET STRING of up to 400 octets with a count, using the
        // array routines; Big is its C value.
        d = g_BtDescriptors[BT_NAME];
        d.asn1Type = ASN1_TYPE_OSTRING;
        d.info.vstr = { 0, 2 };
        d.limit = 400;
        d.csize = sizeof(Big);
        d.lb = 0, d.ub = 400;
        d.enc = AsnBerEncodeOctStringArr, d.dec = AsnBerDecodeOctStringArr;
        big = add(d);
        // A SEQUENCE whose single member is big at offset 0 under its universal tag. 197 data
        // octets make the member 200 octets, so the SEQUENCE needs the long-form length 81 C8.
        d = g_BtDescriptors[BT_ITEM];
        d.attrs = 0;
        d.csize = sizeof(Big);
        seqBig = with_members(d, { { big, 0, 0, 0, 255, kUni } });
        // The same SEQUENCE under [1] EXPLICIT: the outer A1 81 CB wraps the 203 octets of the
        // inner encoding.
        d = *seqBig;
        d.localTag = ctx_tag(1, BER_TAG_MODE_EXPLICIT);
        seqBigExplicit = add(d);
        d = g_BtDescriptors[BT_ITEMS];
        // The item list with each element under an implicit [7], so each element's 30 becomes A7.
        list7 = with_members(d, { { &g_BtDescriptors[BT_ITEM], offsetof(BtItems, item), 0, 0, 255, ctx_tag(7) } });
        // CHOICE { a [0] INTEGER (0..255), b [APPLICATION 0] INTEGER (0..255) }
        d = g_BtDescriptors[BT_CAUSE];
        // Two alternatives with tag number 0 in different classes, both stored at offset 1; the
        // choice_class_not_compared row decodes an [APPLICATION 0] into it.
        d.csize = 2;
        cls = with_members(d, { { &g_BtDescriptors[BT_BYTE], 1, 0, 0, 255, ctx_tag(0) },
                                { &g_BtDescriptors[BT_BYTE], 1, 1, 0, 255, { 0, BER_TAG_CLASS_APPLICATION, 1 } } });
        d = g_BtDescriptors[BT_NAME];
        // Character kind 6 has no universal tag (AsnBerSubTypeToUniTag refuses 6), so this
        // descriptor fails in both directions.
        d.info.vchar.cstype = 6 | ASN_CSTYPE_ARRAY_OFFSET;
        kind6 = add(d);
        // IA5String kept as NUL-terminated text (no count)
        d = g_BtDescriptors[BT_NAME];
        // Kind 5 maps to universal tag 22, so "AB" goes out as 16 02 41 42; with no count, the
        // text ends at its first zero octet or at 8 octets.
        d.info.vchar.cstype = 5;
        d.limit = 8;
        d.csize = 8;
        text = add(d);
        // An integer width of 3 octets, which the integer routines refuse both ways.
        d = g_BtDescriptors[BT_ID];
        d.info.vint.width = 3;
        uint3 = add(d);
        // BIT STRING (SIZE (36)): a fixed-size array without a count
        d = g_BtDescriptors[BT_FLAGS];
        d.info.vstr = { 0, 0 };
        d.limit = 5;
        d.csize = 5;
        d.lb = d.ub = 36;
        bits36 = add(d);
        // SEQUENCE { x T } with T ::= [APPLICATION 5] IMPLICIT INTEGER (0..255): the
        // member has no tag of its own and keeps its type's
        AsnDescriptor *app5 = tagged(BT_BYTE, { 5, BER_TAG_CLASS_APPLICATION, BER_TAG_MODE_IMPLICIT });
        // The member carries kUni, so the encoding takes the type's [APPLICATION 5] tag: 30 03 45
        // 01 07.
        d = g_BtDescriptors[BT_ITEM];
        d.attrs = 0;
        d.csize = 1;
        seqOfTagged = with_members(d, { { app5, 0, 0, 0, 255, kUni } });
        // optional members over tagged types: SEQUENCE { x [7] EXPLICIT T OPTIONAL } with
        // T the APPLICATION 5 type above, SEQUENCE { w [9] IMPLICIT U OPTIONAL } with
        // U ::= [APPLICATION 4] EXPLICIT INTEGER (0..255), and a type written in its member,
        // SEQUENCE { a [0] EXPLICIT INTEGER (0..255) }, whose own tag is the member's
        AsnDescriptor *app4x = tagged(BT_BYTE, { 4, BER_TAG_CLASS_APPLICATION, BER_TAG_MODE_EXPLICIT });
        AsnDescriptor *ctx0x = tagged(BT_BYTE, ctx_tag(0, BER_TAG_MODE_EXPLICIT));
        d.csize = 2;
        // Both members are optional, with the presence flag in bit 0 of the first octet; the value
        // sits at offset 1.
        const uint16_t opt = ASN_MEM_OPTIONAL | ASN_MEM_BIT_OPT;
        // The member's explicit [7] wraps the type's own tag: 30 05 A7 03 45 01 07.
        seqExplicitOverTag = with_members(d, { { app5, 1, 0, opt, 0, ctx_tag(7, BER_TAG_MODE_EXPLICIT) } });
        // An implicit [9] replaces the type's outer [APPLICATION 4] but keeps the INTEGER that the
        // explicit tag wrapped, so A9 is constructed: 30 05 A9 03 02 01 07.
        seqImplicitOverExplicit = with_members(d, { { app4x, 1, 0, opt, 0, ctx_tag(9) } });
        // Member and type carry the same explicit [0]; it is written once, as 30 05 A0 03 02 01
        // 07, not nested twice.
        seqSameTagOnce = with_members(d, { { ctx0x, 1, 0, 0, 255, ctx_tag(0, BER_TAG_MODE_EXPLICIT) } });
        // OCTET STRING (SIZE (3)) kept in a u32
        d = g_BtDescriptors[BT_TAC];
        d.info.vstr.width = 4;
        d.csize = 4;
        d.lb = d.ub = 3;
        octInt3 = add(d);
        // One-octet unsigned ENUMERATED under the universal tag: 200 needs a leading zero octet
        // (0A 02 00 C8), while 0A 01 C8 would be -56.
        d = g_BtDescriptors[BT_RADIO];
        d.localTag = kUni;
        d.info.venum.ctypeBytes = 1;
        d.csize = 1;
        enum8 = add(d);
    }
};

// Built on first use and shared by every test, so descriptors added through x.add or x.tagged in
// one test stay for the rest of the run.
Extra &extra()
{
    static Extra e;
    return e;
}

// Every BER and EPER path of the routine-name tree links as an encoder and a decoder.
struct Named {
    // One entry per routine path in asn_routines.def. The macros below give Per and Tlv entries no
    // text, and give each Ber or Eper entry its name and its encode and decode functions, so a
    // missing function fails at link time.
    const char *path;
    AsnTypeRoutine enc, dec;
};
#define ASN_ROUTINE(rule, path) ASN_ROUTINE_##rule(path)
#define ASN_ROUTINE_Per(path)
#define ASN_ROUTINE_Tlv(path)
#define ASN_ROUTINE_Eper(path) { "Eper" #path, AsnEperEncode##path, AsnEperDecode##path },
#define ASN_ROUTINE_Ber(path) { "Ber" #path, AsnBerEncode##path, AsnBerDecode##path },
const Named kNamed[] = {
#include "asn_routines.def"
};

TEST(BerRoutineNames, EveryBerAndEperPathLinks)
{
    // Pins the Ber and Eper entries of the def file at 22 in all; adding a path there needs this
    // count raised.
    EXPECT_EQ(std::size(kNamed), 16u + 6u);
    for (const Named &n : kNamed) {
        EXPECT_NE(n.enc, nullptr) << n.path;
        EXPECT_NE(n.dec, nullptr) << n.path;
    }
}

// ---- primitives -------------------------------------------------------------

TEST(BerPrimitives, ReadersAndWriters)
{
    // AsnBerGetInt reads big-endian octets (3 octets give 0x010203) and accepts only widths 1 to
    // 8. Seek reads without moving, and a U32 read past the end fails with the position unchanged.
    Stream in(unhex("010203"));
    uint32_t v32 = 0;
    EXPECT_EQ(AsnBerGetInt(&in.s, &v32, 3), 0u);
    EXPECT_EQ(v32, 0x010203u);
    EXPECT_EQ(in.s.bitPos, 24u);
    in.s.bitPos = 0;
    EXPECT_EQ(AsnBerGetInt(&in.s, &v32, 0), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnBerGetInt(&in.s, &v32, 9), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnBerGetIntByByteCnt(&in.s, reinterpret_cast<uint8_t *>(&v32), 0), 0u);
    EXPECT_EQ(in.s.bitPos, 0u);
    uint8_t u8 = 0;
    EXPECT_EQ(AsnBerSeekU8(&in.s, &u8), 0u);
    EXPECT_EQ(u8, 1u);
    EXPECT_EQ(in.s.bitPos, 0u);
    uint32_t u32;
    EXPECT_EQ(AsnBerGetU32(&in.s, &u32), ASN_ERR_BER_END);
    EXPECT_EQ(in.s.bitPos, 0u);
    uint16_t u16;
    EXPECT_EQ(AsnBerGetU16(&in.s, &u16), 0u);
    EXPECT_EQ(u16, 0x0102u);

    // PutInt64 with 6 octets writes the low six octets. In a 9-octet stream, 3 octets remain after
    // them: the U32 is refused with the position still at bit 48, while a U24 fills the stream
    // exactly.
    Stream out(9);
    EXPECT_EQ(AsnBerPutInt64(&out.s, 0x1122334455667788ull, 6), 0u);
    EXPECT_EQ(out.used(), "334455667788");
    EXPECT_EQ(AsnBerPutIntByByteCnt(&out.s, 1, 9), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnBerPutInt(&out.s, 1, 5), ASN_ERR_UNSUPPORTED);
    EXPECT_EQ(AsnBerPutU32(&out.s, 1), ASN_ERR_BUF_FULL);
    EXPECT_EQ(out.s.bitPos, 48u);
    EXPECT_EQ(AsnBerPutU24(&out.s, 0xABCDEF), 0u);
    EXPECT_EQ(out.used(), "334455667788ABCDEF");
}

TEST(BerPrimitives, CountersValuesAndTags)
{
    // Byte counts are the minimum unsigned width (255 takes one octet, 256 two), and 2^40 needs 41
    // bits.
    EXPECT_EQ(AsnBerGetByteCount(256), 2u);
    EXPECT_EQ(AsnBerGetByteCount(255), 1u);
    EXPECT_EQ(AsnBerGetBitCount(0), 0u);
    EXPECT_EQ(AsnBerGetBitCountU64(1ull << 40), 41u);
    EXPECT_EQ(AsnBerGetByteCountU64(~0ull), 8u);

    uint8_t ff = 0xFF;
    uint32_t out = 0;
    // One octet FF sign-extends to 0xFFFFFFFF as an int and zero-extends to 0xFF as a uint. A
    // width of 3 is refused.
    EXPECT_EQ(AsnBerMaskIntValue(&ff, 1, &out), 0u);
    EXPECT_EQ(out, 0xFFFFFFFFu);
    EXPECT_EQ(AsnBerMaskUintValue(&ff, 1, &out), 0u);
    EXPECT_EQ(out, 0xFFu);
    EXPECT_EQ(AsnBerMaskUintValue(&ff, 3, &out), ASN_ERR_UNSUPPORTED);

    uint8_t bitmap[2] = {};
    // Member n sets bit n % 8 of octet n / 8: member 9 is 0x02 in octet 1.
    AsnBerOptionalMemSetPresent(bitmap, 9);
    EXPECT_EQ(bitmap[1], 0x02u);
    EXPECT_EQ(AsnBerOptionalMemIsPresent(bitmap, 9), 1u);
    EXPECT_EQ(AsnBerOptionalMemIsPresent(bitmap, 8), 0u);

    // Character kinds 0 to 5 map to universal tags 27, 12, 23, 19, 26 and 22; kind 6 is past the
    // table.
    const uint32_t kinds[] = { 27, 12, 23, 19, 26, 22 };
    for (uint8_t k = 0; k < 6; k++) {
        EXPECT_EQ(AsnBerSubTypeToUniTag(k, &out), 0u);
        EXPECT_EQ(out, kinds[k]);
    }
    EXPECT_EQ(AsnBerSubTypeToUniTag(6, &out), ASN_ERR_UNSUPPORTED);
    const struct {
        uint32_t type, tag;
    } types[] = { { ASN1_TYPE_NULL, 5 }, { ASN1_TYPE_OSTRING, 4 }, { ASN1_TYPE_BOOLEAN, 1 },
                  { ASN1_TYPE_BSTRING, 3 }, { ASN1_TYPE_ENUMERATED, 10 }, { ASN1_TYPE_INTEGER, 2 },
                  { ASN1_TYPE_SEQUENCE, 16 }, { ASN1_TYPE_SEQUENCE_OF, 16 }, { ASN1_TYPE_REAL, 9 } };
    for (const auto &t : types) {
        AsnDescriptor d{};
        d.asn1Type = t.type;
        EXPECT_EQ(AsnBerBuiltinTypeToUniTag(&d, &out), 0u) << t.type;
        EXPECT_EQ(out, t.tag) << t.type;
    }
    AsnDescriptor d{};
    d.asn1Type = ASN1_TYPE_CSTRING;
    d.info.vchar.cstype = ASN_CSTYPE_VISIBLE_STRING;
    EXPECT_EQ(AsnBerBuiltinTypeToUniTag(&d, &out), 0u);
    EXPECT_EQ(out, 26u);
    // A CHOICE or an open type has no universal tag of its own: it is never
    // taken for a SEQUENCE, whatever its code. Neither has a code unknown.
    for (uint32_t type : { ASN1_TYPE_CHOICE, ASN1_TYPE_OPENTYPE, 8, 12, 17 }) {
        d.asn1Type = type;
        out = 0;
        EXPECT_EQ(AsnBerBuiltinTypeToUniTag(&d, &out), ASN_ERR_UNSUPPORTED) << type;
        EXPECT_EQ(out, 0u) << type;
    }
}

// ---- routine rows -------------------------------------------------------------

enum class Form { X690, Own };

// One BER case: the descriptor, a setter that fills a zeroed Value, the exact octets expected, and
// for Erlang the type and value text.
struct Row {
    const char *name;
    Form form;
    const char *own;  // for own-form rows: how the bytes differ from X.690
    const AsnDescriptor *desc;
    std::function<void(Value &)> set;
    std::string hex;
    const char *asn1;  // Erlang type in an IMPLICIT TAGS module; nullptr: not cross-checked
    const char *erl;   // Erlang value
};

// The ASN.1 of the hand tables, for Erlang.
constexpr const char *kBtTypes =
    "Cause ::= CHOICE { radio [0] ENUMERATED { a, b, c }, misc [1] INTEGER (-300..300) }\n"
    "Item ::= SEQUENCE { tac [0] OCTET STRING (SIZE (2)), plmn [1] OCTET STRING (SIZE (3)), ...,\n"
    "                    ext [2] INTEGER (0..255) OPTIONAL }\n"
    "Msg ::= [APPLICATION 5] SEQUENCE {\n"
    "  id [0] INTEGER (0..65535), name [1] PrintableString (SIZE (1..16)) OPTIONAL, cause [2] Cause,\n"
    "  items [3] SEQUENCE (SIZE (1..4)) OF Item, flags [4] BIT STRING (SIZE (1..20)) OPTIONAL,\n"
    "  big [5] INTEGER (0..18446744073709551615), neg [6] EXPLICIT INTEGER (-1000..1000), ok [7] BOOLEAN,\n"
    "  real [8] REAL OPTIONAL, nul [9] NULL OPTIONAL, wide [10] INTEGER, bits12 [11] BIT STRING (SIZE (12)), ...\n"
    "}\n"
    "App5 ::= [APPLICATION 5] INTEGER (0..255)\n"
    "App4x ::= [APPLICATION 4] EXPLICIT INTEGER (0..255)\n"
    "SeqBig ::= SEQUENCE { data OCTET STRING (SIZE (0..400)) }\n";

// Presence bits 0x0B leave real absent. Other fields are chosen to reach edge cases: big at the
// 64-bit maximum, neg under an explicit tag, wide negative at -129, ok false.
void fill_msg(Value &v)
{
    BtMsg &m = v.as<BtMsg>();
    m.optionFlags[0] = 0x0B;  // name, flags, nul
    m.id = 1000;
    m.name.count = 4;
    memcpy(m.name.item, "eNB1", 4);
    m.cause.choice = 1;
    m.cause.u.radio = 1;
    m.items.count = 2;
    m.items.item[0] = BtItem{ { 0 }, 0x0102, { { 0x00, 0xF1, 0x10 } }, 0 };
    m.items.item[1] = BtItem{ { 1 }, 0x0304, { { 0x02, 0xF8, 0x39 } }, 7 };
    m.flags.count = 12;
    m.flags.item[0] = 0xAB, m.flags.item[1] = 0xC0;
    m.big = ~0ull;
    m.neg = -999;
    m.ok = 0;
    m.wide = -129;
    m.bits12 = 0xA00;
}

// A function-local static built once. The x.tagged calls in its rows therefore add their
// descriptors only on the first call.
const std::vector<Row> &rows()
{
    Extra &x = extra();
    const AsnDescriptor *bt = g_BtDescriptors;
    // 197 data octets behind 04 81 C5 make 200 content octets (C8). 296 behind 04 82 01 28 make
    // 300 (01 2C), which is why the SEQUENCE lengths take one and two octets.
    static const std::string data197 = repeat("5A", 197), data296 = repeat("5A", 296);
    // bits12_200 shows the own form: 0x200 in 12 bits is 0010 0000 0000. With the two leading
    // zeros dropped, 10 bits remain and go out as 80 00 with 6 unused bits.
    // flags_unused_bits_cleared writes CF as C0, since only the top 4 bits of the second octet
    // count.
    static const std::vector<Row> r = {
        { "int_m129", Form::X690, nullptr, x.int32w4, [](Value &v) { v.as<int32_t>() = -129; }, "0202FF7F", "INTEGER",
          "-129" },
        { "uint_128", Form::X690, nullptr, &bt[BT_ID], [](Value &v) { v.as<uint16_t>() = 128; }, "02020080",
          "INTEGER (0..65535)", "128" },
        { "uint_0", Form::X690, nullptr, &bt[BT_ID], [](Value &v) { v.as<uint16_t>() = 0; }, "020100",
          "INTEGER (0..65535)", "0" },
        { "uint_127", Form::X690, nullptr, &bt[BT_ID], [](Value &v) { v.as<uint16_t>() = 127; }, "02017F",
          "INTEGER (0..65535)", "127" },
        { "uint_256", Form::X690, nullptr, &bt[BT_ID], [](Value &v) { v.as<uint16_t>() = 256; }, "02020100",
          "INTEGER (0..65535)", "256" },
        { "uint_65535", Form::X690, nullptr, &bt[BT_ID], [](Value &v) { v.as<uint16_t>() = 65535; }, "020300FFFF",
          "INTEGER (0..65535)", "65535" },
        { "int16_m32768", Form::X690, nullptr, &bt[BT_NEG], [](Value &v) { v.as<int16_t>() = -32768; }, "02028000",
          "INTEGER (-32768..32767)", "-32768" },
        { "int16_m128", Form::X690, nullptr, &bt[BT_NEG], [](Value &v) { v.as<int16_t>() = -128; }, "020180",
          "INTEGER (-1000..1000)", "-128" },
        { "int64_min", Form::X690, nullptr, &bt[BT_WIDE], [](Value &v) { v.as<int64_t>() = INT64_MIN; },
          "02088000000000000000", "INTEGER", "-9223372036854775808" },
        { "int64_m1", Form::X690, nullptr, &bt[BT_WIDE], [](Value &v) { v.as<int64_t>() = -1; }, "0201FF", "INTEGER",
          "-1" },
        { "uint64_max", Form::X690, nullptr, &bt[BT_BIG], [](Value &v) { v.as<uint64_t>() = ~0ull; },
          "020900FFFFFFFFFFFFFFFF", "INTEGER (0..18446744073709551615)", "18446744073709551615" },
        { "enum_2", Form::X690, nullptr, x.enumUni, [](Value &v) { v.as<uint32_t>() = 2; }, "0A0102",
          "ENUMERATED { a, b, c }", "c" },
        { "null", Form::X690, nullptr, &bt[BT_NULL], [](Value &) {}, "0500", "NULL", "'NULL'" },
        { "bool_false", Form::X690, nullptr, &bt[BT_BOOL], [](Value &v) { v.b[0] = 0; }, "010100", "BOOLEAN",
          "false" },
        { "bool_true_ctx3", Form::Own, "TRUE is the octet 01 (X.690 writers use FF)", x.tagged(BT_BOOL, ctx_tag(3)),
          [](Value &v) { v.b[0] = 1; }, "830101", "[3] BOOLEAN", "true" },
        { "bool_true_ctx3_explicit", Form::Own, "TRUE is the octet 01 (X.690 writers use FF)",
          x.tagged(BT_BOOL, ctx_tag(3, BER_TAG_MODE_EXPLICIT)), [](Value &v) { v.b[0] = 1; }, "A303010101",
          "[3] EXPLICIT BOOLEAN", "true" },
        { "null_tag40", Form::X690, nullptr, x.tagged(BT_NULL, ctx_tag(40)), [](Value &) {}, "9F2800", "[40] NULL",
          "'NULL'" },
        { "null_application200", Form::X690, nullptr,
          x.tagged(BT_NULL, { 200, BER_TAG_CLASS_APPLICATION, BER_TAG_MODE_IMPLICIT }), [](Value &) {}, "5F814800",
          "[APPLICATION 200] NULL", "'NULL'" },
        { "real_1", Form::X690, nullptr, &bt[BT_REAL], [](Value &v) { v.as<double>() = 1.0; }, "0903800001", "REAL",
          "{1, 2, 0}" },
        { "real_m05", Form::X690, nullptr, &bt[BT_REAL], [](Value &v) { v.as<double>() = -0.5; }, "0903C0FF01",
          "REAL", "{-1, 2, -1}" },
        { "real_0", Form::X690, nullptr, &bt[BT_REAL], [](Value &v) { v.as<double>() = 0.0; }, "0900", nullptr,
          nullptr },
        { "real_1_explicit", Form::X690, nullptr, x.tagged(BT_REAL, ctx_tag(0, BER_TAG_MODE_EXPLICIT)),
          [](Value &v) { v.as<double>() = 1.0; }, "A0050903800001", "[0] EXPLICIT REAL", "{1, 2, 0}" },
        { "plmn_zero_octets", Form::X690, nullptr, &bt[BT_PLMN],
          [](Value &v) { v.b[0] = 0x0A, v.b[1] = 0, v.b[2] = 0; }, "04030A0000", "OCTET STRING (SIZE (3))",
          "<<10, 0, 0>>" },
        { "tac_0102", Form::X690, nullptr, &bt[BT_TAC], [](Value &v) { v.as<uint16_t>() = 0x0102; }, "04020102",
          "OCTET STRING (SIZE (2))", "<<1, 2>>" },
        { "tac_0002", Form::X690, nullptr, &bt[BT_TAC], [](Value &v) { v.as<uint16_t>() = 0x0002; }, "04020002",
          "OCTET STRING (SIZE (2))", "<<0, 2>>" },
        { "plmn_int_00F110", Form::X690, nullptr, x.octInt3, [](Value &v) { v.as<uint32_t>() = 0x00F110; },
          "040300F110", "OCTET STRING (SIZE (3))", "<<0, 16#F1, 16#10>>" },
        { "plmn_int_0", Form::X690, nullptr, x.octInt3, [](Value &v) { v.as<uint32_t>() = 0; }, "0403000000",
          "OCTET STRING (SIZE (3))", "<<0, 0, 0>>" },
        { "bits3_101", Form::X690, nullptr, x.bits3, [](Value &v) { v.b[0] = 5; }, "030205A0",
          "BIT STRING (SIZE (3))", "<<5:3>>" },
        { "bits12_A00", Form::X690, nullptr, &bt[BT_BITS12], [](Value &v) { v.as<uint16_t>() = 0xA00; },
          "030304A000", "BIT STRING (SIZE (12))", "<<16#A00:12>>" },
        { "bits12_200", Form::Own, "a BIT STRING kept in an integer drops leading zero bits", &bt[BT_BITS12],
          [](Value &v) { v.as<uint16_t>() = 0x200; }, "0303068000", nullptr, nullptr },
        { "flags_12", Form::X690, nullptr, &bt[BT_FLAGS],
          [](Value &v) { v.as<BtFlags>().count = 12, v.b[2] = 0xAB, v.b[3] = 0xC0; }, "030304ABC0",
          "BIT STRING (SIZE (1..20))", "<<16#ABC:12>>" },
        { "flags_unused_bits_cleared", Form::X690, nullptr, &bt[BT_FLAGS],
          [](Value &v) { v.as<BtFlags>().count = 12, v.b[2] = 0xAB, v.b[3] = 0xCF; }, "030304ABC0", nullptr,
          nullptr },
        { "bits36_fixed_array", Form::X690, nullptr, x.bits36,
          [](Value &v) { memcpy(v.b, "\x80\x00\x00\x01\x9F", 5); }, "0306048000000190",
          "BIT STRING (SIZE (36))", "<<16#800000019:36>>" },
        { "name_Hi", Form::X690, nullptr, &bt[BT_NAME], [](Value &v) { v.as<BtName>().count = 2, v.b[2] = 'H', v.b[3] = 'i'; },
          "13024869", "PrintableString (SIZE (1..16))", "\"Hi\"" },
        { "seq_200_octets", Form::X690, nullptr, x.seqBig,
          [](Value &v) { v.as<Big>().count = 197, memset(v.b + 2, 0x5A, 197); }, "3081C80481C5" + data197, "SeqBig",
          "#{data => binary:copy(<<16#5A>>, 197)}" },
        { "seq_300_octets", Form::X690, nullptr, x.seqBig,
          [](Value &v) { v.as<Big>().count = 296, memset(v.b + 2, 0x5A, 296); }, "3082012C04820128" + data296,
          "SeqBig", "#{data => binary:copy(<<16#5A>>, 296)}" },
        { "seq_200_explicit", Form::X690, nullptr, x.seqBigExplicit,
          [](Value &v) { v.as<Big>().count = 197, memset(v.b + 2, 0x5A, 197); }, "A181CB3081C80481C5" + data197,
          "[1] EXPLICIT SeqBig", "#{data => binary:copy(<<16#5A>>, 197)}" },
        { "list_items_tag7", Form::X690, nullptr, x.list7,
          [](Value &v) {
              // The second item sets its presence bit and ext 9, so only it carries the extension
              // addition 82 01 09.
              BtItems &l = v.as<BtItems>();
              l.count = 2;
              l.item[0] = BtItem{ { 0 }, 0x0102, { { 0x0A, 0x0B, 0x0C } }, 0 };
              l.item[1] = BtItem{ { 1 }, 0x0304, { { 0x0D, 0x0E, 0x0F } }, 9 };
          },
          "3019A70980020102810" "30A0B0CA70C8002030481030D0E0F820109", "SEQUENCE (SIZE (1..4)) OF [7] Item",
          "[#{tac => <<1, 2>>, plmn => <<10, 11, 12>>}, #{tac => <<3, 4>>, plmn => <<13, 14, 15>>, ext => 9}]" },
        { "member_keeps_type_tag", Form::X690, nullptr, x.seqOfTagged, [](Value &v) { v.b[0] = 7; }, "3003450107",
          "SEQUENCE { x [APPLICATION 5] INTEGER (0..255) }", "#{x => 7}" },
        { "explicit_member_over_type_tag", Form::X690, nullptr, x.seqExplicitOverTag,
          [](Value &v) { v.b[0] = 1, v.b[1] = 7; }, "3005A703450107",
          "SEQUENCE { x [7] EXPLICIT App5 OPTIONAL }", "#{x => 7}" },
        { "implicit_member_over_explicit_tag", Form::X690, nullptr, x.seqImplicitOverExplicit,
          [](Value &v) { v.b[0] = 1, v.b[1] = 7; }, "3005A903020107",
          "SEQUENCE { w [9] IMPLICIT App4x OPTIONAL }", "#{w => 7}" },
        { "member_tag_of_its_own_type_once", Form::X690, nullptr, x.seqSameTagOnce, [](Value &v) { v.b[1] = 7; },
          "3005A003020107", "SEQUENCE { a [0] EXPLICIT INTEGER (0..255) }", "#{a => 7}" },
        { "cause_misc", Form::X690, nullptr, &bt[BT_CAUSE],
          [](Value &v) { v.as<BtCause>().choice = 2, v.as<BtCause>().u.misc = -300; }, "8102FED4", "Cause",
          "{misc, -300}" },
        { "message", Form::X690, nullptr, &bt[BT_MSG], fill_msg,
          "654E800203E88104654E4231A203800101A319300980020102810300F110300C80020304810302F839820107840304ABC0850900"
          "FFFFFFFFFFFFFFFFA6040202FC1987010089008A02FF7F8B0304A000",
          "Msg",
          "#{id => 1000, name => \"eNB1\", cause => {radio, b}, items => [#{tac => <<1, 2>>, plmn => <<0, 16#F1, 16#10>>},"
          " #{tac => <<3, 4>>, plmn => <<2, 16#F8, 16#39>>, ext => 7}], flags => <<16#ABC:12>>,"
          " big => 18446744073709551615, neg => -999, ok => false, nul => 'NULL', wide => -129,"
          " bits12 => <<16#A00:12>>}" },
    };
    return r;
}

// Each row encodes, decodes into 0xAA garbage, and must consume every octet: one hex digit is 4
// bits. It must then encode to the same octets again.
TEST(BerRoutines, RowsEncodeAndReadBack)
{
    Codec c;
    for (const Row &r : rows()) {
        SCOPED_TRACE(std::string(r.name) + (r.form == Form::X690 ? " (X.690)" : std::string(" (own form: ") + r.own + ")"));
        Value v;
        r.set(v);
        EXPECT_EQ(c.enc(r.desc, v.b, 1, 512), r.hex);
        // read back into memory full of garbage, then write again
        Value back(0xAA);
        ASSERT_EQ(c.dec(r.desc, r.hex, back.b, 1), 0u);
        EXPECT_EQ(c.in.s.bitPos, 4u * r.hex.size());
        EXPECT_EQ(c.enc(r.desc, back.b, 1, 512), r.hex);
    }
}

// Every row with an Erlang type becomes T<i> in one module. Erlang encodes the X.690 rows,
// compared under "enc<i>", and decodes every such row's octets, compared to the value under
// "same<i>". Row indices stay as keys, so skipped rows leave gaps.
TEST(BerRoutines, ErlangAgreesOnTheX690Rows)
{
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    std::string types = kBtTypes, body;
    const auto &all = rows();
    for (size_t i = 0; i < all.size(); i++) {
        const Row &r = all[i];
        if (r.asn1 == nullptr) continue;
        std::string t = "T" + std::to_string(i), k = std::to_string(i);
        types += t + " ::= " + r.asn1 + "\n";
        if (r.form == Form::X690) {
            body += "  {ok, E" + k + "} = 'OrvB':encode('" + t + "', " + r.erl + "),\n";
            body += "  io:format(\"enc" + k + " ~s~n\", [H(E" + k + ")]),\n";
        }
        body += "  {ok, D" + k + "} = 'OrvB':decode('" + t + "', binary:decode_hex(<<\"" + r.hex + "\">>)),\n";
        body += "  io:format(\"same" + k + " ~p~n\", [D" + k + " =:= " + r.erl + "]),\n";
    }
    ErlangRun erl;
    auto out = erl.run_ber("IMPLICIT", types, body);
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i < all.size(); i++) {
        const Row &r = all[i];
        if (r.asn1 == nullptr) continue;
        SCOPED_TRACE(r.name);
        std::string k = std::to_string(i);
        if (r.form == Form::X690) EXPECT_EQ(out["enc" + k], r.hex);
        // own-form rows: Erlang still reads our bytes as the value
        EXPECT_EQ(out["same" + k], "true");
    }
}

// INTEGER contents whose two's complement number does not fit the C value's
// width and signedness fail with 22 (nothing is cut off or read with another
// sign); the numbers next to them decode. Erlang decodes the same octets with
// the type's constraint: it refuses the first kind and agrees on the second.
TEST(BerRoutines, IntegersThatDoNotFitTheCValueFail)
{
    // Each row's octets go to Erlang's decoder under the row's constraint and to ours. A row that
    // does not fit must be refused by both, and ours fails with ASN_ERR_BUF_END. A row that fits
    // must decode to Erlang's value and encode back to the same octets.
    if (!erlang_available()) GTEST_SKIP() << "erl/escript not installed: Erlang cross-check skipped";
    Extra &x = extra();
    const AsnDescriptor *bt = g_BtDescriptors;
    // A table integer descriptor with another C width and bounds, so one routine is tried on 1-,
    // 4- and 8-octet values.
    auto width = [&x](int kind, uint8_t w, int64_t lb, int64_t ub) {
        AsnDescriptor d = g_BtDescriptors[kind];
        d.info.vint.width = w;
        d.csize = w;
        d.lb = lb, d.ub = ub;
        return x.add(d);
    };
    const AsnDescriptor *i8 = width(BT_NEG, 1, -128, 127), *u32 = width(BT_ID, 4, 0, 4294967295LL),
                        *seqNo = x.tagged(BT_BYTE, ctx_tag(2));
    const char *kI64 = "INTEGER (-9223372036854775808..9223372036854775807)";
    struct Row {
        const char *name;
        const AsnDescriptor *desc;
        const char *asn1;
        const char *hex;
        bool fits;
        const char *item = nullptr;  // what Erlang decodes an ENUMERATED row to
    };
    const char *kEnum8 = "ENUMERATED { a(0), b(128), c(200) }";
    const Row rows[] = {
        { "int64_2p64m1", &bt[BT_WIDE], kI64, "020900FFFFFFFFFFFFFFFF", false },
        { "int64_2p63", &bt[BT_WIDE], kI64, "0209008000000000000000", false },
        { "int64_m2p63m1", &bt[BT_WIDE], kI64, "0209FF7FFFFFFFFFFFFFFF", false },
        { "int64_max", &bt[BT_WIDE], kI64, "02087FFFFFFFFFFFFFFF", true },
        { "int64_min", &bt[BT_WIDE], kI64, "02088000000000000000", true },
        { "int8_255", i8, "INTEGER (-128..127)", "020200FF", false },
        { "int8_m129", i8, "INTEGER (-128..127)", "0202FF7F", false },
        { "int8_m128", i8, "INTEGER (-128..127)", "020180", true },
        { "int8_127", i8, "INTEGER (-128..127)", "02017F", true },
        { "uint32_m1", u32, "INTEGER (0..4294967295)", "0201FF", false },
        { "uint32_max", u32, "INTEGER (0..4294967295)", "020500FFFFFFFF", true },
        { "uint8_m1", &bt[BT_BYTE], "INTEGER (0..255)", "0201FF", false },
        { "uint8_255", &bt[BT_BYTE], "INTEGER (0..255)", "020200FF", true },
        { "seqno_m128", seqNo, "[2] INTEGER (0..255)", "820180", false },
        { "seqno_128", seqNo, "[2] INTEGER (0..255)", "82020080", true },
        { "uint64_max", &bt[BT_BIG], "INTEGER (0..18446744073709551615)", "020900FFFFFFFFFFFFFFFF", true },
        { "uint64_m1", &bt[BT_BIG], "INTEGER (0..18446744073709551615)", "0208FFFFFFFFFFFFFFFF", false },
        // an ENUMERATED of one octet is unsigned, in both directions
        { "enum8_200", x.enum8, kEnum8, "0A0200C8", true, "c" },
        { "enum8_128", x.enum8, kEnum8, "0A020080", true, "b" },
        { "enum8_m56", x.enum8, kEnum8, "0A01C8", false },
    };
    std::string types, body;
    for (size_t i = 0; i < std::size(rows); i++) {
        std::string t = "T" + std::to_string(i), k = std::to_string(i);
        types += t + " ::= " + rows[i].asn1 + "\n";
        body += "  io:format(\"dec" + k + " ~p~n\", [case catch 'OrvB':decode('" + t +
                "', binary:decode_hex(<<\"" + rows[i].hex + "\">>)) of {ok, V" + k + "} -> V" + k +
                "; _ -> refused end]),\n";
    }
    ErlangRun erl;
    auto out = erl.run_ber("IMPLICIT", types, body);
    ASSERT_FALSE(out.empty());
    Codec c;
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.name);
        const std::string theirs = out["dec" + std::to_string(i)];
        EXPECT_EQ(theirs == "refused", !r.fits) << theirs;
        Value v(0xAA);
        ASSERT_EQ(c.dec(r.desc, r.hex, v.b, 1), r.fits ? 0u : (uint32_t)ASN_ERR_BUF_END);
        if (!r.fits) continue;
        // Signedness comes from the decode routine: only AsnBerDecodeInt32 and AsnBerDecodeInt64
        // read a signed C value. For example, 0A 02 00 C8 on the one-octet ENUMERATED reads back
        // as 200, not -56.
        const bool sign = r.desc->dec == AsnBerDecodeInt32 || r.desc->dec == AsnBerDecodeInt64;
        std::string ours;
        switch (r.desc->info.vint.width) {
        case 1: ours = sign ? std::to_string(v.as<int8_t>()) : std::to_string(v.as<uint8_t>()); break;
        case 4: ours = std::to_string(v.as<uint32_t>()); break;
        default: ours = sign ? std::to_string(v.as<int64_t>()) : std::to_string(v.as<uint64_t>()); break;
        }
        // For ENUMERATED rows, Erlang prints the item name, so the row's item is compared in place
        // of the number.
        EXPECT_EQ(r.item ? r.item : ours, theirs);
        EXPECT_EQ(c.enc(r.desc, v.b, 1), r.hex);
    }
}

// A BER protocol through the engine's whole-message calls (a protocol that is
// not aligned PER runs the message's routine directly).
TEST(BerRoutines, WholeMessagesThroughTheEngine)
{
    install_hooks();
    // One protocol, numbered 12, whose message 0 is the BER message. The encode and decode calls
    // go through the engine by protocol number, and the result must match the "message" row octet
    // for octet.
    CodecMsgEntry msg{};
    msg.desc = &g_BtDescriptors[BT_MSG];
    CodecProtocol proto{};
    proto.protocolId = 12;
    proto.msgCount = 1;
    proto.msgs = &msg;
    CodecCreateParam p{};
    p.protocolCount = 1;
    p.protocols = &proto;
    AsnCtx *ctx = CodecCreate(&p);
    ASSERT_NE(ctx, nullptr);
    Value v;
    fill_msg(v);
    Stream out(256);
    ASSERT_EQ(CodecPerEncode(ctx, 12, 0, v.b, sizeof(BtMsg), &out.s), 0u);
    const std::string hex = out.used();
    for (const Row &r : rows())
        if (std::string(r.name) == "message") EXPECT_EQ(hex, r.hex);
    Stream in(unhex(hex));
    uint16_t index = 0;
    void *decoded = nullptr;
    uint32_t size = 0;
    // The engine allocates the decoded message and reports its size; it is encoded with a separate
    // Codec before CodecPerFreeDecode gives it back.
    ASSERT_EQ(CodecPerDecode(ctx, 12, &index, &decoded, &size, &in.s), 0u);
    EXPECT_EQ(size, sizeof(BtMsg));
    Codec c;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_MSG], decoded, 1), hex);
    CodecPerFreeDecode(ctx, 12, decoded);
    CodecDestroy(ctx);
}

// ---- malformed input ----------------------------------------------------------

struct BadRow {
    const char *name;
    const AsnDescriptor *desc;
    const char *hex;
    uint32_t code;
};

TEST(BerRoutines, MalformedInputFails)
{
    Extra &x = extra();
    const AsnDescriptor *bt = g_BtDescriptors;
    // Traces: 42 has the application class and 22 the constructed form, where the INTEGER is
    // universal and primitive. 9F 29 is tag [41] where [40] is expected. In sequence_octets_left,
    // 04 00 fills the only member and 05 00 is left inside the SEQUENCE. In
    // explicit_inner_shorter, the inner 02 01 05 uses 3 of the 4 octets that A6 announced.
    const BadRow bad[] = {
        { "length_85", &bt[BT_ID], "02850100000000", ASN_ERR_BUF_END },
        { "length_indefinite", &bt[BT_ID], "02800100", ASN_ERR_UNSUPPORTED },
        { "sequence_indefinite", &bt[BT_ITEM], "308080020102810300F1100000", ASN_ERR_UNSUPPORTED },
        { "length_past_end", &bt[BT_ID], "02030001", ASN_ERR_BER_END },
        { "long_length_past_end", &bt[BT_ID], "028201", ASN_ERR_BER_END },
        { "empty", &bt[BT_ID], "", ASN_ERR_BER_END },
        { "class", &bt[BT_ID], "420100", ASN_ERR_TAG_CLASS },
        { "form", &bt[BT_ID], "220100", ASN_ERR_TAG_FORM },
        { "number", &bt[BT_ID], "030100", ASN_ERR_TAG_NUMBER },
        { "multi_octet_number", x.tagged(BT_NULL, ctx_tag(40)), "9F2900", ASN_ERR_TAG_NUMBER },
        { "multi_octet_number_cut", x.tagged(BT_NULL, ctx_tag(200)), "9F81", ASN_ERR_BER_END },
        { "bool_length_2", &bt[BT_BOOL], "01020000", ASN_ERR_BUF_END },
        { "null_length_1", &bt[BT_NULL], "050100", ASN_ERR_BUF_END },
        { "int_length_0", &bt[BT_NEG], "0200", ASN_ERR_BUF_END },
        { "int32_5_octets", x.int32w4, "02050100000000", ASN_ERR_BUF_END },
        // the number must fit the C value, nothing is cut off
        { "uint16_of_3_octets", &bt[BT_ID], "0203010000", ASN_ERR_BUF_END },
        { "int16_m40000", &bt[BT_NEG], "0203FF63C0", ASN_ERR_BUF_END },
        { "uint64_10_octets", &bt[BT_BIG], "020A00000000000000000001", ASN_ERR_UNSUPPORTED },
        { "width_3", x.uint3, "020101", ASN_ERR_UNSUPPORTED },
        { "bits_unused_8", &bt[BT_FLAGS], "03020880", ASN_ERR_BUF_END },
        { "bits_empty_with_unused", &bt[BT_FLAGS], "030103", ASN_ERR_BUF_END },
        { "bits_no_unused_octet", &bt[BT_FLAGS], "0300", ASN_ERR_BUF_END },
        { "bits_longer_than_array", &bt[BT_FLAGS], "030500AABBCC", ASN_ERR_BER_END },
        { "bits12_3_octets", &bt[BT_BITS12], "030400A00000", ASN_ERR_BUF_END },
        { "tac_3_octets", &bt[BT_TAC], "0403010203", ASN_ERR_BUF_END },
        { "explicit_member_holds_more", x.seqExplicitOverTag, "3008A706450107020100", ASN_ERR_BUF_END },
        { "name_17_octets", &bt[BT_NAME], "1311" "4142434445464748494A4B4C4D4E4F5051", ASN_ERR_BER_END },
        { "char_kind_6", x.kind6, "13024869", ASN_ERR_UNSUPPORTED },
        { "choice_no_alternative", &bt[BT_CAUSE], "820100", ASN_ERR_CHOICE },
        { "choice_empty_input", &bt[BT_CAUSE], "", ASN_ERR_BER_END },
        { "list_beyond_limit", &bt[BT_ITEMS],
          "3046" "300980020102810300F110" "300980020102810300F110" "300980020102810300F110"
          "300980020102810300F110" "300980020102810300F110" "3000",
          ASN_ERR_BER_END },
        { "sequence_octets_left", x.seqBig, "300404000500", ASN_ERR_BUF_END },
        { "sequence_mandatory_missing", &bt[BT_ITEM], "300480020102", ASN_ERR_BER_END },
        { "member_overruns_sequence", &bt[BT_ITEM], "3003800201020000", ASN_ERR_BER_END },
        { "explicit_inner_shorter", x.tagged(BT_NEG, ctx_tag(6, BER_TAG_MODE_EXPLICIT)), "A60402010500",
          ASN_ERR_BUF_END },
        { "explicit_inner_longer", x.tagged(BT_NEG, ctx_tag(6, BER_TAG_MODE_EXPLICIT)), "A602020105",
          ASN_ERR_BUF_END },
        { "real_special_value", &bt[BT_REAL], "090140", ASN_ERR_UNSUPPORTED },
        // own form: the CHOICE decoder compares tag numbers only, so [APPLICATION 0]
        // selects the [0] alternative, whose decoder then refuses the class
        { "choice_class_not_compared", x.cls, "400105", ASN_ERR_TAG_CLASS },
    };
    Codec c;
    for (const BadRow &r : bad) {
        SCOPED_TRACE(r.name);
        Value v(0xAA);
        EXPECT_EQ(c.dec(r.desc, r.hex, v.b, 1), r.code);
        // After any failure, the position stays inside the input and no local tag is left behind
        // in the context for the next call.
        EXPECT_LE(c.in.s.bitPos, c.in.s.size * 8u);
        EXPECT_EQ(c.ctx->berLocalTag, nullptr);
    }
}

// Positions are bit numbers of 32 bits: a stream of 2^29 octets or more ends
// at octet 2^29 - 1, so that no length or seek can wrap the position around
// to the start of the buffer (which read as a success at octet 16 here).
TEST(BerRoutines, StreamsEndWherePositionsEnd)
{
    // The input is kReach + 17 octets. The header 30 84 plus a four-octet length claims everything
    // after its six octets. The decoder must stop with ASN_ERR_BER_END and leave the position just
    // after those six octets.
    HugeStream in(HugeStream::kReach + 17u);
    ASSERT_NE(in.s.buf, nullptr);
    const uint32_t len = in.s.size - 6u;  // an extensible SEQUENCE over the whole input
    const uint8_t head[] = { 0x30, 0x84, uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len),
                             0x80, 0x02, 0x01, 0x02, 0x81, 0x03, 0x00, 0xF1, 0x10 };
    std::memcpy(in.s.buf, head, sizeof head);
    Codec c;
    Value v;
    c.ctx->stream = &in.s;
    c.ctx->ret = 0;
    g_BtDescriptors[BT_ITEM].dec(&g_BtDescriptors[BT_ITEM], v.b, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BER_END);
    EXPECT_EQ(in.s.bitPos, 8u * 6u);

    // the last octets a position reaches: NULL needs two from octet 2^29 - 2
    in.s.bitPos = 8u * (HugeStream::kReach - 1u);
    c.ctx->ret = 0;
    // This encodes into the same huge stream. NULL needs the two octets 05 00, so starting one
    // octet before the reach fails and starting two before ends exactly at the reach.
    g_BtDescriptors[BT_NULL].enc(&g_BtDescriptors[BT_NULL], v.b, c.ctx);
    EXPECT_EQ(c.ctx->ret, ASN_ERR_BUF_FULL);
    EXPECT_GE(in.s.bitPos, 8u * (HugeStream::kReach - 1u));
    in.s.bitPos = 8u * (HugeStream::kReach - 2u);
    c.ctx->ret = 0;
    g_BtDescriptors[BT_NULL].enc(&g_BtDescriptors[BT_NULL], v.b, c.ctx);
    EXPECT_EQ(c.ctx->ret, 0u);
    EXPECT_EQ(in.s.bitPos, 8u * HugeStream::kReach);
}

TEST(BerRoutines, EncoderFailures)
{
    Extra &x = extra();
    Codec c;
    Value v;
    // Both descriptors are refused by the encoders as they are by the decoders, and no local tag
    // is left set afterwards.
    EXPECT_EQ(c.enc(x.uint3, v.b, 1), "ERR14");
    EXPECT_EQ(c.enc(x.kind6, v.b, 1), "ERR14");
    EXPECT_EQ(c.ctx->berLocalTag, nullptr);
    // Selectors 0 and 3 are outside the CHOICE's two alternatives.
    v.as<BtCause>().choice = 0;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_CAUSE], v.b, 1), "ERR9");
    v.as<BtCause>().choice = 3;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_CAUSE], v.b, 1), "ERR9");
    // counts beyond the C arrays are refused before anything is read
    v.as<BtItems>().count = 5;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_ITEMS], v.b, 1), "ERR22");
    v.as<BtName>().count = 17;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_NAME], v.b, 1), "ERR22");
    v.as<BtFlags>().count = 25;
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_FLAGS], v.b, 1), "ERR22");
    // a full buffer, also where a long-form length has to move the contents
    v.as<uint16_t>() = 300;
    // 300 needs 02 02 01 2C, four octets, but the stream has room for 3. The seqBig encoding is 3
    // + 3 + 197 = 203 octets, or 406 hex digits; the explicit [1] adds three more for 206.
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_ID], v.b, 1, 3), "ERR12");
    v.as<Big>().count = 197;
    EXPECT_EQ(c.enc(x.seqBig, v.b, 1, 203).size(), 406u);
    EXPECT_EQ(c.enc(x.seqBig, v.b, 1, 202), "ERR12");
    EXPECT_EQ(c.enc(x.seqBigExplicit, v.b, 1, 206).size(), 412u);
    EXPECT_EQ(c.enc(x.seqBigExplicit, v.b, 1, 205), "ERR12");
}

// ---- fault mends ----------------------------------------------------------------

// Decoded values are not cleared first: every presence bit, count and
// selector is written, absent members included.
TEST(BerMends, DecodersWriteEveryPresenceBitAndCount)
{
    Codec c;
    Value v;
    fill_msg(v);
    // With no presence bit set, the message has no optional members; decoding into 0xFF garbage
    // must clear the bits again.
    v.as<BtMsg>().optionFlags[0] = 0;  // no optional member
    std::string hex = c.enc(&g_BtDescriptors[BT_MSG], v.b, 1, 512);
    ASSERT_EQ(hex.find("ERR"), std::string::npos) << hex;
    Value back(0xFF);
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_MSG], hex, back.b, 1), 0u);
    const BtMsg &m = back.as<BtMsg>();
    EXPECT_EQ(m.optionFlags[0] & 0x0F, 0);
    EXPECT_EQ(m.items.count, 2u);
    EXPECT_EQ(m.items.item[0].optionFlags[0] & 1, 0);  // ext absent
    EXPECT_EQ(m.items.item[1].optionFlags[0] & 1, 1);
    // the CHOICE's union lies at offset 4: the selector is stored in four octets
    EXPECT_EQ(memcmp(&m.cause, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_MSG], back.b, 1, 512), hex);
}

// Octet strings and bit strings keep their zero octets; only text kept
// without a count ends at its first zero octet.
TEST(BerMends, OnlyTextStopsAtAZeroOctet)
{
    Extra &x = extra();
    Codec c;
    Value v(0xAA);
    // 0A 00 00 01 keeps its count of 4 despite the zeros. A two-octet PLMN decoded into the
    // three-octet array leaves its third octet 0 instead of 0xAA.
    ASSERT_EQ(c.dec(x.big, "04040A000001", v.b, 1), 0u);
    EXPECT_EQ(v.as<Big>().count, 4u);
    EXPECT_EQ(c.enc(x.big, v.b, 1), "04040A000001");
    Value p(0xAA);
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_PLMN], "04020A00", p.b, 1), 0u);
    EXPECT_EQ(memcmp(p.b, "\x0A\x00\x00", 3), 0);  // the rest of a fixed array is cleared
    Value t;
    // The text "AB\0C" ends at its zero octet, so only AB is written, and the decoder writes the
    // terminating zero back.
    memcpy(t.b, "AB\0C", 4);
    EXPECT_EQ(c.enc(x.text, t.b, 1), "16024142");
    Value back(0xAA);
    ASSERT_EQ(c.dec(x.text, "16024142", back.b, 1), 0u);
    EXPECT_STREQ(reinterpret_cast<const char *>(back.b), "AB");
}

// A fixed-size OCTET STRING kept in an integer goes out with its size (the
// rows above); the decoder still reads the shorter form of encoders that
// dropped leading zero octets, and a value wider than the size is refused.
TEST(BerMends, FixedOctetStringsInIntegersKeepTheirSize)
{
    Extra &x = extra();
    Codec c;
    Value v(0xAA);
    // The one-octet form 02 decodes to 2. F1 10 decodes to 0xF110 and is encoded back padded to
    // three octets. 0x01000000 needs four octets and is refused with ERR13.
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_TAC], "040102", v.b, 1), 0u);
    EXPECT_EQ(v.as<uint16_t>(), 2u);
    ASSERT_EQ(c.dec(x.octInt3, "0402F110", v.b, 1), 0u);
    EXPECT_EQ(v.as<uint32_t>(), 0xF110u);
    EXPECT_EQ(c.enc(x.octInt3, v.b, 1), "040300F110");
    v.as<uint32_t>() = 0x01000000;
    EXPECT_EQ(c.enc(x.octInt3, v.b, 1), "ERR13");
    // four octets for three: refused as the encoder refuses them, not kept
    EXPECT_EQ(c.dec(x.octInt3, "040402F11000", v.b, 1), (uint32_t)ASN_ERR_BUF_END);
}

// The unused bits of a BIT STRING's last octet are no part of the value: a
// decoder keeps them 0, as the encoder writes them, so that the value is the
// same whatever a peer left in them.
// A BOOLEAN keeps the octet it was read from (X.690 lets any non-zero octet
// stand for TRUE), while the PER encoders take only 0 and 1: a program that
// decodes BER and encodes PER normalises the value first (usage.md).
TEST(BerRoutines, BooleanKeepsTheOctetItWasReadFrom)
{
    Codec c;
    uint8_t v = 0;
    // BER keeps FF as it was read. The PER encoders of the hand tables refuse FF with ERR13 and
    // encode the normalised 1 as the single bit 1, which is octet 80.
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_BOOL], "0101FF", &v, 1), 0u);
    EXPECT_EQ(v, 0xFF);
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_BOOL], &v, 1), "0101FF");
    for (uint8_t aligned : { 1, 0 }) {
        const AsnDescriptor *per = aligned ? &g_HtADescriptors[HT_BOOL] : &g_HtUDescriptors[HT_BOOL];
        EXPECT_EQ(c.enc(per, &v, aligned), "ERR13");
        uint8_t normalised = v != 0;
        EXPECT_EQ(c.enc(per, &normalised, aligned), "80");
    }
}

TEST(BerMends, UnusedBitsAreNotKept)
{
    Codec c;
    Value v(0xAA);
    // With one unused bit, FF holds 7 bits, so the count is 7 and the unused low bit is cleared to
    // give FE.
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_FLAGS], "030201FF", v.b, 1), 0u);
    EXPECT_EQ(v.as<BtFlags>().count, 7u);
    EXPECT_EQ(v.as<BtFlags>().item[0], 0xFEu);
    EXPECT_EQ(c.enc(&g_BtDescriptors[BT_FLAGS], v.b, 1), "030201FE");
}

TEST(BerMends, UnknownExtensionsAreSkipped)
{
    Codec c;
    Value v(0xAA);
    // an Item with an addition [3] this table does not know
    ASSERT_EQ(c.dec(&g_BtDescriptors[BT_ITEM], "300C80020102810300F110830107", v.b, 1), 0u);
    EXPECT_EQ(c.ctx->flags & 1u, 1u);
    EXPECT_EQ(c.in.s.bitPos, 14u * 8u);
    EXPECT_EQ(v.as<BtItem>().optionFlags[0] & 1, 0);
}

}  // namespace
