// TLV decoding: the read primitives, the element layouts (tag attributes and
// length forms), strings, CHOICE, the SEQUENCE rollback of optional members,
// the stop rules of lists and the order of WHEN, EXEC and EXPORT. One table
// per behaviour; the octets are computed by hand from the element layout.
#include <gtest/gtest.h>
#include "tlv_build.h"

using namespace orvane_test;

namespace {

struct Buf {
    alignas(8) uint8_t b[64];
    explicit Buf(uint8_t fill = 0) { std::memset(b, fill, sizeof b); }
    std::string hex(size_t n) const { return orvane_test::hex(b, n); }
};

uint32_t run_dec(TlvCodec &c, const AsnDescriptor *d, const std::string &input, void *value, uint32_t startBit = 0)
{
    c.in = Stream(unhex(input));
    c.in.s.bitPos = startBit;
    return c.dec_stream(d, value, 0);
}

}  // namespace

TEST(TlvPrimitives, Readers)
{
    enum Fn { Be, Le, Array };
    struct Row {
        const char *name;
        Fn fn;
        const char *input;
        uint32_t start, bits;
        uint8_t width;       // Be, Le: the store width; Array: capacity in bits
        uint32_t ret;
        const char *out;     // octets stored (Be, Le: 8 octets of a u64 store)
        uint32_t end;
    };
    const Row rows[] = {
        { "be_12_at_4", Be, "ABCDEF", 4, 12, 8, 0, "CD0B000000000000", 16 },
        { "be_30_wide_path", Be, "FFFFFFFF", 0, 30, 8, 0, "FFFFFF3F00000000", 30 },
        { "be_into_u8", Be, "ABCD", 0, 16, 1, 0, "CD55555555555555", 16 },
        { "be_width_3_stores_nothing", Be, "AB", 0, 8, 3, 0, "5555555555555555", 8 },
        { "be_past_end", Be, "AB", 4, 8, 8, 22, "0000000000000000", 4 },
        { "be_wider_than_64", Be, "00000000000000000000", 0, 65, 8, 14, "0000000000000000", 0 },
        { "le_low_nibble_first", Le, "12", 0, 4, 8, 0, "0200000000000000", 4 },
        { "le_high_nibble_next", Le, "12", 4, 4, 8, 0, "0100000000000000", 8 },
        { "le_16", Le, "3412", 0, 16, 2, 0, "3412555555555555", 16 },
        { "le_16_at_4", Le, "3412F0", 4, 16, 8, 0, "2301000000000000", 20 },
        { "le_64_keeps_56", Le, "FFFFFFFFFFFFFFFF", 0, 64, 8, 0, "FFFFFFFFFFFFFF00", 64 },
        { "le_past_end", Le, "12", 4, 8, 8, 22, "0000000000000000", 4 },
        { "le_wider_than_64", Le, "00000000000000000000", 0, 65, 8, 14, "0000000000000000", 0 },
        { "array_12_at_4", Array, "ABCDEF", 4, 12, 16, 0, "BCD0", 16 },
        { "array_capacity_8", Array, "ABCDEF", 4, 12, 8, 0, "BC", 16 },
        { "array_aligned", Array, "ABCDEF", 8, 16, 16, 0, "CDEF", 24 },
        { "array_past_end", Array, "ABCD", 8, 12, 16, 22, "", 8 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Stream in(unhex(r.input));
        in.s.bitPos = r.start;
        Buf out(0x55);
        uint32_t cap = r.width, ret;
        if (r.fn == Be) ret = AsnTlvGetValue(&in.s, (uint8_t)r.bits, out.b, r.width);
        else if (r.fn == Le) ret = AsnTlvGetValueLe(&in.s, (uint8_t)r.bits, out.b, r.width);
        else ret = AsnTlvGetSteamArray(&in.s, r.bits, out.b, &cap);
        EXPECT_EQ(ret, r.ret);
        EXPECT_EQ(out.hex(std::strlen(r.out) / 2), r.out);
        EXPECT_EQ(in.s.bitPos, r.end);
        if (r.fn == Array && ret == 0) EXPECT_EQ(cap, std::min(r.bits, (uint32_t)r.width));
    }
}

// Where the fields of an element lie (tagAttrs), on a SEQUENCE of a tagged
// member a and a plain octet b.
TEST(TlvLayouts, TagAttributes)
{
    struct Row {
        const char *name;
        uint16_t tagAttrs;
        uint8_t tagLen;
        uint64_t tag;
        uint8_t lenLen;
        bool nibble;  // a is INTEGER (0..15) instead of (0..255)
        const char *input;
        uint32_t ret;
        uint8_t a, b;
        uint32_t end;
    };
    const Row rows[] = {
        { "tag_then_length", 0, 8, 0x12, 8, false, "1201AABB", 0, 0xAA, 0xBB, 32 },
        { "tag_little_endian", ASN_TLV_TAG_LE, 16, 0x1234, 8, false, "341201AABB", 0, 0xAA, 0xBB, 40 },
        { "tag_big_endian_differs", 0, 16, 0x1234, 8, false, "341201AABB", 15, 0, 0, 0 },
        { "length_first", ASN_TLV_LEN_FIRST, 8, 0x12, 8, false, "0212AABB", 0, 0xAA, 0xBB, 32 },
        { "skip_bit_on_boundary", ASN_TLV_LEN_SKIP_BIT, 8, 0x12, 8, false, "1200D55D80", 0, 0xAA, 0xBB, 33 },
        { "skip_bit_off_boundary", ASN_TLV_LEN_SKIP_BIT, 4, 0x1, 8, false, "101AABB0", 0, 0xAA, 0xBB, 28 },
        { "align_after", ASN_TLV_ALIGN_AFTER, 8, 0x12, 0, true, "12A0BB", 0, 0xA, 0xBB, 24 },
        { "no_align", 0, 8, 0x12, 0, true, "12ABB0", 0, 0xA, 0xBB, 20 },
        // handed over: 5 octets would pass the end as a bound of the stream
        { "length_handed_over", ASN_TLV_LEN_HANDED, 8, 0x12, 8, false, "1205AABB", 0, 0xAA, 0xBB, 32 },
        // the field holds the low bits of a tag wider than it
        { "tag_wider_than_field", 0, 8, 0x312, 8, false, "1201AABB", 0, 0xAA, 0xBB, 32 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1), u4 = tlv_int(0, 15, 1);
        std::vector<AsnTagMemberDesc> ms = {
            Member(r.nibble ? &u4 : &u8, 1).tag(r.tagLen, r.tag).len(r.lenLen).attrs(r.tagAttrs),
            Member(&u8, 2),
        };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, ms, 3);
        Buf v;
        EXPECT_EQ(run_dec(c, &seq, r.input, v.b), r.ret);
        EXPECT_EQ(c.in.s.size, unhex(r.input).size());  // the stream's size is back
        if (r.ret) continue;
        EXPECT_EQ(v.b[1], r.a);
        EXPECT_EQ(v.b[2], r.b);
        EXPECT_EQ(c.in.s.bitPos, r.end);
        if (r.tagAttrs & ASN_TLV_LEN_HANDED) {
            EXPECT_EQ(c.ctx->lenOwner, &u8);
            EXPECT_EQ(c.ctx->lenValue, 5u);
        }
    }
}

// The length field: width, offset and multiplier; it bounds the octet string a.
TEST(TlvLayouts, LengthForms)
{
    struct Row {
        const char *name;
        uint8_t lenLen;
        int8_t lenOffset;
        uint8_t lenMul;
        const char *input;
        uint32_t ret;
        const char *a;  // count and octets kept (6 at most)
        uint8_t b;
        uint32_t end;
    };
    const Row rows[] = {
        { "octets", 8, 0, 0, "02AABBCC", 0, "0200AABB", 0xCC, 32 },
        // (6 - 2) x 4 = 16 octets, of which the array keeps 6
        { "offset_and_multiplier", 8, -2, 4, "06" "00112233445566778899AABBCCDDEEFF" "CC", 0, "0600001122334455", 0xCC, 144 },
        // -(-2) > 1: the number is kept, then multiplied
        { "offset_above_the_number", 8, -2, 4, "01" "11223344" "CC", 0, "040011223344", 0xCC, 48 },
        { "positive_offset", 8, 1, 0, "01AABBCC", 0, "0200AABB", 0xCC, 32 },
        { "half_octet_field", 4, 0, 0, "2AABBCC0", 0, "0200AABB", 0xCC, 28 },
        { "zero", 8, 0, 0, "00CC", 0, "0000", 0xCC, 16 },
        { "field_of_32", 32, 0, 0, "00000002AABBCC", 0, "0200AABB", 0xCC, 56 },
        { "beyond_the_input", 8, 0, 0, "05AABB", 22, "", 0, 0 },
        { "multiplied_beyond_the_input", 8, 0, 200, "01AABB", 22, "", 0, 0 },
        // 8 x length passes 2^32 bits: no wrap to a small bound
        { "beyond_32_bit_arithmetic", 32, 0, 255, "FFFFFFFFAABB", 22, "", 0, 0 },
        { "beyond_32_bit_arithmetic_unmultiplied", 32, 0, 0, "20000001AABB", 22, "", 0, 0 },
        { "field_past_the_end", 16, 0, 0, "01", 22, "", 0, 0 },
        { "field_wider_than_32", 33, 0, 0, "0000000000", 14, "", 0, 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1);
        AsnDescriptor octs = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 0, 8, 6, 2);
        std::vector<AsnTagMemberDesc> ms = { Member(&octs, 0).len(r.lenLen).lenForm(r.lenOffset, r.lenMul),
                                             Member(&u8, 8) };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, ms, 9);
        Buf v;
        EXPECT_EQ(run_dec(c, &seq, r.input, v.b), r.ret);
        if (r.ret) continue;
        EXPECT_EQ(v.hex(std::strlen(r.a) / 2), r.a);
        EXPECT_EQ(v.b[8], r.b);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

TEST(TlvStrings, Decoders)
{
    enum Kind { Bits, BitsInt, Padding, Octs, OctsInt, Chars, Bcd };
    struct Row {
        const char *name;
        Kind kind;
        uint8_t first, second;  // info bytes
        int64_t lb, ub;
        uint16_t limit, attrs;
        const char *input;
        uint32_t start, ret;
        const char *value;
        uint32_t end;
    };
    const uint16_t imp = ASN1C_ATTR_HAS_IMPORT;
    const uint8_t ia5 = ASN_CSTYPE_IA5STRING;
    const Row rows[] = {
        { "bits_fixed_array", Bits, 0, 0, 0, 12, 2, 0, "ABCF", 0, 0, "ABC0", 12 },
        { "bits_counted_rest", Bits, 0, 2, 0, 0, 4, 0, "ABCD", 0, 0, "1000ABCD", 16 },
        { "bits_counted_capacity", Bits, 0, 2, 0, 0, 1, 0, "ABCD", 0, 0, "0800AB", 16 },
        { "bits_to_native", Bits, 2, 0, 0, 16, 2, 0, "ABCD", 0, 0, "CDAB", 16 },
        { "bits_imported_missing", Bits, 0, 2, 0, 9, 4, imp, "ABCD", 0, 5, "", 0 },
        { "bits_bound_past_end", Bits, 0, 0, 0, 24, 4, 0, "ABCD", 0, 22, "", 0 },
        { "bits_int", BitsInt, 2, 0, 0, 12, 2, 0, "ABCF", 0, 0, "BC0A", 12 },
        { "bits_int_imported", BitsInt, 2, 0, 0, 1, 2, imp, "ABCD", 0, 0, "AB00", 8 },
        { "bits_int_imported_past_end", BitsInt, 2, 0, 0, 1, 2, imp, "AB", 4, 22, "", 4 },
        { "bits_int_imported_missing", BitsInt, 2, 0, 0, 9, 2, imp, "ABCD", 0, 5, "", 0 },
        { "padding_to_octet", Padding, 0, 2, 8, 0, 1, 0, "1F", 3, 0, "0500F8", 8 },
        { "padding_on_boundary", Padding, 0, 2, 8, 0, 1, 0, "1F", 0, 0, "0000", 0 },
        { "padding_without_unit", Padding, 0, 2, 0, 0, 1, 0, "1F", 3, 14, "0000", 3 },
        { "octs_int", OctsInt, 4, 0, 0, 3, 4, 0, "010203", 0, 0, "03020100", 24 },
        { "octs_int_short_input", OctsInt, 4, 0, 0, 3, 4, 0, "0102", 0, 0, "02010000", 16 },
        { "octs_counted_truncated", Octs, 0, 2, 0, 0, 2, 0, "AABBCC", 0, 0, "0200AABB", 24 },
        { "octs_ub", Octs, 0, 2, 0, 2, 4, 0, "AABBCC", 0, 0, "0200AABB", 16 },
        { "octs_imported", Octs, 0, 2, 0, 1, 8, imp, "AABBCCDDEEFF0011", 0, 0, "0800AABBCCDDEEFF0011", 64 },
        { "chars", Chars, ia5, 0, 0, 0, 4, 0, "4869", 0, 0, "02004869", 16 },
        // BCD: digits 1, 2, 15 with a filler allowed give "12", without "12F"
        { "bcd_filler", Bcd, ia5, ASN_TLV_BCD_FILLER, 0, 0, 3, 0, "12F0", 0, 0, "02003132", 12 },
        { "bcd_no_filler", Bcd, ia5, 0, 0, 0, 3, 0, "12F0", 0, 0, "0300313246", 12 },
        { "bcd_filler_only_last", Bcd, ia5, ASN_TLV_BCD_LE | ASN_TLV_BCD_FILLER, 0, 0, 4, 0, "21FF", 0, 0, "0300313246", 16 },
        { "bcd_letters", Bcd, ia5, 0, 0, 0, 8, 0, "ABCDEF", 0, 0, "0600414243444546", 24 },
        { "bcd_indicator_0", Bcd, ia5, ASN_TLV_BCD_INDICATOR, 0, 0, 3, 0, "0978", 0, 0, "02003132", 13 },
        { "bcd_indicator_1", Bcd, ia5, ASN_TLV_BCD_INDICATOR, 0, 0, 3, 0, "8978", 0, 0, "0300313246", 13 },
        { "bcd_ub", Bcd, ia5, 0, 0, 2, 8, 0, "1234", 0, 0, "02003132", 8 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        static const AsnTypeRoutine dec[] = { AsnTlvDecodeBitString, AsnTlvDecodeBitStringInt, AsnTlvDecodeBitStringPadding,
                                              AsnTlvDecodeOctString, AsnTlvDecodeOctStringInt, AsnTlvDecodeCharString,
                                              AsnTlvDecodeCharStringBcd };
        TlvCodec c;
        c.vars[1].value = 8;
        AsnDescriptor d = tlv_desc(nullptr, dec[r.kind], r.first, r.lb, r.ub, 64, r.limit, r.second);
        d.attrs = r.attrs;
        Buf v;
        EXPECT_EQ(run_dec(c, &d, r.input, v.b, r.start), r.ret);
        EXPECT_EQ(v.hex(std::strlen(r.value) / 2), r.value);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

// Alternatives a (tag 0x0A) and b (tag 0x0B, two octets), tried in order.
TEST(TlvChoice, Alternatives)
{
    enum Kind { Plain, PerWhen, Union };
    struct Row {
        const char *name;
        Kind kind;
        int64_t ub;
        bool when;  // a wants variable 0 to be 1; it is 0
        const char *input;
        uint32_t ret;
        uint8_t selector;
        uint16_t value;
        uint32_t end;
    };
    const Row rows[] = {
        { "first", Plain, 0, false, "0A0111", 0, 1, 0x11, 24 },
        { "second", Plain, 0, false, "0B021234", 0, 2, 0x1234, 32 },
        { "no_tag_matches", Plain, 0, false, "0C0111", 0, 0x77, 0x5555, 0 },
        { "length_passes_the_end", Plain, 0, false, "0A05", 0, 0x77, 0x5555, 0 },
        { "when_false", Plain, 0, true, "0A0111", 0, 0x77, 0x5555, 0 },
        { "value_fails", Plain, 0, false, "0B0112", 22, 2, 0, 0 },
        { "in_open_type", PerWhen, 0, false, "030A0111FF", 0, 1, 0x11, 32 },
        { "in_open_type_nothing_matches", PerWhen, 0, false, "020C00FF", 0, 0x77, 0x5555, 24 },
        { "in_open_type_value_fails", PerWhen, 0, false, "030B0112FF", 0, 2, 0, 32 },
        { "open_type_past_the_end", PerWhen, 0, false, "050A01", 22, 0x77, 0x5555, 0 },
        { "union_takes_ub_bits", Union, 40, false, "0A0111FFFF", 0, 1, 0x11, 40 },
        { "union_longer_alternative", Union, 16, false, "0A0111FFFF", 0, 1, 0x11, 24 },
        { "union_past_the_end", Union, 48, false, "0A0111FFFF", 22, 1, 0x11, 24 },
    };
    static const AsnTypeRoutine dec[] = { AsnTlvDecodeChoice, AsnTlvDecodeChoicePerWhen, AsnTlvDecodeChoiceUnion };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1), u16 = tlv_int(0, 65535, 2);
        std::vector<AsnExprDescriptor> when = { var(0), lit(1), op("==") };
        Member a = Member(&u8, 2).tag(8, 0x0A).len(8);
        if (r.when) a.when(when);
        std::vector<AsnTagMemberDesc> ms = { a, Member(&u16, 2).tag(8, 0x0B).len(8) };
        AsnDescriptor ch = tlv_constructed(AsnTlvEncodeChoice, dec[r.kind], ms, 4);
        ch.ub = r.ub;
        Buf v(0x55);
        v.b[0] = 0x77;
        EXPECT_EQ(run_dec(c, &ch, r.input, v.b), r.ret);
        EXPECT_EQ(c.in.s.size, unhex(r.input).size());
        if (r.ret && r.kind != Union) continue;
        EXPECT_EQ(v.b[0], r.selector);
        if (r.ret) continue;
        uint16_t got = r.selector == 1 ? v.b[2] : (uint16_t)(v.b[2] | v.b[3] << 8);
        if (r.selector <= 2) EXPECT_EQ(got, r.value);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

// Optional members that are not there leave the position where it was; a
// mandatory member that is not there fails.
TEST(TlvSequence, Rollback)
{
    struct Spec {
        uint16_t tagAttrs;
        uint8_t tagLen, tag, lenLen;
        bool optional, wide;
    };
    struct Row {
        const char *name;
        Spec a, b;
        uint32_t tlvOptions;
        const char *input;
        uint32_t ret;
        uint8_t present;  // presence bits: a 0x1, c 0x4
        uint8_t av, bv, cv;
        uint32_t end;
    };
    const Spec aOpt = { 0, 8, 0x0A, 8, true, false }, aWide = { 0, 8, 0x0A, 8, true, true };
    const Spec bTag = { 0, 8, 0x0B, 0, false, false }, bPlain = { 0, 0, 0, 0, false, false };
    const Spec aFirst = { ASN_TLV_LEN_FIRST, 8, 0x0A, 8, true, false }, bFirst = { ASN_TLV_LEN_FIRST, 8, 0x0B, 8, false, false };
    const Row rows[] = {
        { "all_present", aOpt, bTag, 0, "0A01110B220C0133", 0, 0x5, 0x11, 0x22, 0x33, 64 },
        { "optional_absent", aOpt, bTag, 0, "0B220C0133", 0, 0x4, 0x55, 0x22, 0x33, 40 },
        { "mandatory_absent", aOpt, bTag, 0, "0A01110C22", 15, 0, 0, 0, 0, 0 },
        { "member_fails", aWide, bPlain, 0, "0A0111", 22, 0, 0, 0, 0, 0 },
        { "failed_optional_dropped", aWide, bPlain, 1, "0A0111", 0, 0x0, 0x00, 0x0A, 0x55, 8 },
        // a's length lowers the size to its element; a is absent and the size
        // comes back, so c after b is still read
        { "length_first_absent", aFirst, bFirst, 0, "020B220C0133", 0, 0x4, 0x55, 0x22, 0x33, 48 },
        // the input ends before c: c is absent, whatever its bit held
        { "input_ends_before_optional", aOpt, bTag, 0, "0A01110B22", 0, 0x1, 0x11, 0x22, 0x55, 40 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        c.ctx->tlvOptions = r.tlvOptions;
        AsnDescriptor u8 = tlv_int(0, 255, 1), u16 = tlv_int(0, 65535, 2);
        auto build = [&](const Spec &s, uint64_t offset, uint16_t pridx) {
            Member m = Member(s.wide ? &u16 : &u8, offset).tag(s.tagLen, s.tag).len(s.lenLen).attrs(s.tagAttrs);
            if (s.optional) m.optional(pridx);
            return (AsnTagMemberDesc)m;
        };
        std::vector<AsnTagMemberDesc> ms = { build(r.a, 2, 0), build(r.b, 4, 1),
                                             Member(&u8, 5).tag(8, 0x0C).len(8).optional(2) };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, ms, 6);
        Buf v(0x55);
        v.b[0] = 0xFF;
        EXPECT_EQ(run_dec(c, &seq, r.input, v.b), r.ret);
        if (r.ret) continue;
        EXPECT_EQ(v.b[0] & 0x5, r.present);
        EXPECT_EQ(v.b[2], r.av);
        EXPECT_EQ(v.b[4], r.bv);
        EXPECT_EQ(v.b[5], r.cv);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

// Elements of known length and input that ends early: a string element longer
// than the string's bound fails (15) instead of being cut, any other element's
// length moves the position to its end, a mandatory member that cannot be
// read fails, and the padding bits of the last octet are no member.
TEST(TlvSequence, ElementsAndInputThatDoNotFit)
{
    enum First { Oct2, Ia5_2, Bits4, Int, Choice, OptChoice, OptTagged };
    struct Row {
        const char *name;
        First first;         // the first member; a u8 member without tag or length follows
        const char *input;
        uint32_t ret;
        const char *value;   // the value's first octets after the decode
        uint32_t end;
    };
    const Row rows[] = {
        // OCTET STRING (SIZE (0..2)) with an 8-bit length
        { "octets_at_the_bound", Oct2, "02AABB11", 0, "0200AABB11", 32 },
        { "octets_below_the_bound", Oct2, "01AA11", 0, "0100AA5511", 24 },
        { "octets_above_the_bound", Oct2, "03AABBCC11", 15, "", 0 },
        // IA5String (SIZE (0..2))
        { "characters_above_the_bound", Ia5_2, "03414243", 15, "", 0 },
        { "characters_at_the_bound", Ia5_2, "02414211", 0, "0200414211", 32 },
        // BIT STRING (SIZE (4)) in a counted array: the length rounds its four
        // bits up to an octet, and the next member follows the value
        { "bits_in_one_octet", Bits4, "01A110", 0, "0400A05511", 20 },
        { "bits_in_two_octets", Bits4, "02A00011", 15, "", 0 },
        // an INTEGER (0..255) element of two octets: the second is passed over
        { "integer_element_longer", Int, "02AABB11", 0, "AA55555511", 32 },
        { "integer_element_exact", Int, "01AA11", 0, "AA55555511", 24 },
        // a mandatory CHOICE (alternative tag 0A, 8-bit length) that no alternative matches
        { "choice_cut_in_its_length", Choice, "0A0511", 15, "", 0 },
        { "choice_no_tag_matches", Choice, "0B0111", 15, "", 0 },
        { "choice_matches", Choice, "0A017711", 0, "0155775511", 32 },
        // the same CHOICE optional, without a tag or length of its own: absent
        { "optional_choice_absent", OptChoice, "11", 0, "0000555511", 8 },
        // an empty input: the mandatory u8 cannot be read
        { "empty_input", OptChoice, "", 22, "", 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1);
        AsnDescriptor oct2 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 2, 4, 2, 2);
        AsnDescriptor ia5 = tlv_desc(AsnTlvEncodeCharString, AsnTlvDecodeCharString, ASN_CSTYPE_IA5STRING, 0, 2, 4, 2);
        AsnDescriptor bits4 = tlv_desc(AsnTlvEncodeBitString, AsnTlvDecodeBitString, 0, 4, 4, 4, 2, 2);
        std::vector<AsnTagMemberDesc> alts = { Member(&u8, 2).tag(8, 0x0A).len(8) };
        AsnDescriptor ch = tlv_constructed(AsnTlvEncodeChoice, AsnTlvDecodeChoice, alts, 4);
        Member first = r.first == Oct2    ? Member(&oct2, 0).len(8)
                       : r.first == Ia5_2 ? Member(&ia5, 0).len(8)
                       : r.first == Bits4 ? Member(&bits4, 0).len(8)
                       : r.first == Int   ? Member(&u8, 0).len(8)
                                          : Member(&ch, 0);
        // the optional CHOICE lies after the presence octet (its bit set before)
        if (r.first == OptChoice) first.optional(0).m.offset = 1;
        std::vector<AsnTagMemberDesc> ms = { first, Member(&u8, 4) };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, ms, 5);
        Buf v(0x55);
        if (r.first == OptChoice) v.b[0] = 0x01;
        EXPECT_EQ(run_dec(c, &seq, r.input, v.b), r.ret);
        if (r.ret) continue;
        EXPECT_EQ(v.hex(std::strlen(r.value) / 2), r.value);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
    // an item longer than its bound fails its list, which does not take it
    // for the end of the input
    TlvCodec c;
    AsnDescriptor oct2 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 2, 4, 2, 2);
    std::vector<AsnTagMemberDesc> item = { Member(&oct2, 2).len(8) };
    AsnDescriptor list = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, item, 2 + 3 * 4, 3);
    Buf v;
    EXPECT_EQ(run_dec(c, &list, "02AABB01CC", v.b), 0u);
    EXPECT_EQ(v.b[0], 2u);
    EXPECT_EQ(run_dec(c, &list, "02AABB03AABBCC", v.b), (uint32_t)ASN_ERR_DEC_RANGE);

    // the length of a value that ends inside the input's last octet, rounded
    // up to octets, passes the input's end by less than an octet: the value
    // is read; by an octet, the element does not fit the input (22)
    AsnDescriptor u4 = tlv_int(0, 15, 1);
    std::vector<AsnTagMemberDesc> last = { Member(&u4, 0), Member(&u4, 1).len(8) };
    AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, last, 2);
    EXPECT_EQ(run_dec(c, &seq, "F01A", v.b), 0u);
    EXPECT_EQ(v.hex(2), "0F0A");
    EXPECT_EQ(run_dec(c, &seq, "F02A", v.b), (uint32_t)ASN_ERR_BUF_END);

    // a SEQUENCE element that ends four bits into an octet (F, length 01,
    // AA): its optional BOOLEAN (tag 1 in 2 bits) is absent, and the bits
    // after the element's end are the next member's (tag 4 and 5, 4 bits each)
    AsnDescriptor u8 = tlv_int(0, 255, 1), flag = tlv_desc(AsnTlvEncodeBool, AsnTlvDecodeBool, 0, 0, 0, 1);
    std::vector<AsnTagMemberDesc> inner = { Member(&u8, 1), Member(&flag, 2).tag(2, 1).optional(0) };
    AsnDescriptor in = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, inner, 3);
    std::vector<AsnTagMemberDesc> outer = { Member(&u4, 0), Member(&in, 1).len(8), Member(&u4, 4).tag(4, 4) };
    AsnDescriptor rec = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, outer, 5);
    Buf w;
    EXPECT_EQ(run_dec(c, &rec, "F01AA450", w.b), 0u);
    EXPECT_EQ(w.hex(5), "0F00AA0005");
}

// Members whose element starts with their own tag decide their presence by it.
TEST(TlvSequence, TaggedWhen)
{
    struct Row {
        const char *name;
        bool optional, when;
        const char *input;
        uint32_t ret;
        bool present;
        uint8_t p, q;
        uint32_t end;
    };
    const Row rows[] = {
        { "present", true, false, "07011122", 0, true, 0x11, 0x22, 32 },
        { "absent", true, false, "22", 0, false, 0x55, 0x22, 8 },
        { "when_false", true, true, "07011122", 0, false, 0x55, 0x07, 8 },
        { "length_passes_the_end", true, false, "0705", 0, false, 0x55, 0x07, 8 },
        { "tagged_member_not_optional", false, false, "07011122", 14, false, 0, 0, 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1);
        std::vector<AsnExprDescriptor> when = { var(0), lit(1), op("==") };
        Member p = Member(&u8, 1).tag(8, 7).len(8);
        if (r.optional) p.optional(0);
        if (r.when) p.when(when);
        std::vector<AsnTagMemberDesc> ms = { p, Member(&u8, 2) };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequenceTaggedWhen, AsnTlvDecodeSequenceTaggedWhen, ms, 3);
        Buf v(0x55);
        EXPECT_EQ(run_dec(c, &seq, r.input, v.b), r.ret);
        if (r.ret) continue;
        EXPECT_EQ(v.b[0] & 1, r.present);
        EXPECT_EQ(v.b[1], r.p);
        EXPECT_EQ(v.b[2], r.q);
        EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

// A list of octets (four at most in the C array): where it stops.
TEST(TlvList, StopRules)
{
    enum Item { U8, U16, Null, U12 };
    struct Row {
        const char *name;
        Item item;
        uint8_t tagLen, lenLen;
        bool when;  // items want variable 0 to be 0 and set it to 1
        int64_t lb, ub;
        uint16_t attrs;
        uint32_t var1, handed;  // bound in variable 1; length handed to the list
        const char *input;
        uint32_t ret, count;
        std::vector<uint32_t> items;
        uint32_t end;
    };
    const uint16_t full = ASN1C_ATTR_CONSTR_FULL, imp = ASN1C_ATTR_HAS_IMPORT;
    const Row rows[] = {
        { "to_the_end", U8, 0, 0, false, 0, 0, 0, 0, 0, "010203", 0, 3, { 1, 2, 3 }, 24 },
        { "ub_lowers_the_limit", U8, 0, 0, false, 0, 2, 0, 0, 0, "010203", 0, 2, { 1, 2 }, 16 },
        { "limit", U8, 0, 0, false, 0, 0, 0, 0, 0, "0102030405", 0, 4, { 1, 2, 3, 4 }, 32 },
        { "fixed_size", U8, 0, 0, false, 2, 2, 0, 0, 0, "010203", 0, 2, { 1, 2 }, 16 },
        { "fixed_size_short", U8, 0, 0, false, 3, 3, full, 0, 0, "0102", 22, 0, {}, 16 },
        { "item_past_the_end", U16, 0, 0, false, 0, 0, 0, 0, 0, "010203", 0, 1, { 0x0102 }, 16 },
        { "item_past_the_end_full", U16, 0, 0, false, 0, 0, full, 0, 0, "010203", 22, 0, {}, 16 },
        { "imported_bound", U8, 0, 0, false, 0, 1, imp, 2, 0, "010203", 0, 2, { 1, 2 }, 16 },
        { "imported_missing_variable", U8, 0, 0, false, 0, 9, imp, 2, 0, "010203", 0, 0, {}, 0 },
        { "imported_above_the_limit", U8, 0, 0, false, 0, 1, imp, 6, 0, "010203040506", 7, 0, {}, 32 },
        { "imported_above_the_limit_short", U8, 0, 0, false, 0, 1, imp, 6, 0, "0102", 0, 2, { 1, 2 }, 16 },
        { "handed_length", U8, 0, 0, false, 0, 0, 0, 0, 1, "010203", 0, 1, { 1 }, 8 },
        { "handed_length_above_the_limit", U8, 0, 0, false, 0, 0, 0, 0, 10, "010203040506", 7, 0, {}, 32 },
        { "when_stops", U8, 0, 0, true, 0, 0, 0, 0, 0, "010203", 0, 1, { 1 }, 8 },
        { "length_stops", U8, 0, 8, false, 0, 0, 0, 0, 0, "01AA05BB", 0, 1, { 0xAA }, 16 },
        // an item's tag is compared: one that differs is no item, which ends
        // a list read up to a bound and fails one whose size is given
        { "tags_match", U8, 8, 8, false, 0, 0, 0, 0, 0, "0001AA0001BB", 0, 2, { 0xAA, 0xBB }, 48 },
        { "tag_differs", U8, 8, 8, false, 0, 0, 0, 0, 0, "0001AAFF01BB", 0, 1, { 0xAA }, 24 },
        { "tag_differs_first", U8, 8, 8, false, 0, 0, 0, 0, 0, "FF01AA0001BB", 0, 0, {}, 0 },
        { "tag_differs_fixed_size", U8, 8, 8, false, 2, 2, 0, 0, 0, "0001AAFF01BB", 15, 0, {}, 0 },
        { "tag_differs_handed", U8, 8, 8, false, 0, 0, 0, 0, 2, "0001AAFF01BB", 15, 0, {}, 0 },
        { "position_does_not_move", Null, 0, 0, false, 0, 0, 0, 0, 0, "AA", 0, 1, {}, 0 },
        // a length handed over counts the items: all of them are read, and
        // a missing one, or more than ub, fails
        { "handed_items_of_no_bits", Null, 0, 0, false, 0, 0, 0, 0, 3, "AA", 0, 3, {}, 0 },
        { "handed_length_above_ub", U8, 0, 0, false, 0, 2, 0, 0, 3, "010203", 15, 0, {}, 0 },
        { "handed_length_past_the_input", U8, 0, 0, false, 0, 0, 0, 0, 4, "010203", 22, 0, {}, 0 },
        { "handed_item_stopped", U8, 0, 0, true, 0, 0, 0, 0, 2, "0102", 15, 0, {}, 0 },
        // the four bits after the last item round the input to its octet
        { "rounding_after_the_last_item", U12, 0, 0, false, 0, 4, full, 0, 0, "1230", 0, 1, { 0x123 }, 12 },
        { "item_cut_by_the_end", U12, 0, 0, false, 0, 4, full, 0, 0, "12345678", 22, 0, {}, 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        c.vars[1].value = r.var1;
        AsnDescriptor items[] = { tlv_int(0, 255, 1), tlv_int(0, 65535, 2),
                                  tlv_desc(AsnTlvEncodeNull, AsnTlvDecodeNull, 0, 0, 0, 1), tlv_int(0, 4095, 2) };
        AsnDescriptor *item = &items[r.item];
        std::vector<AsnExprDescriptor> when = { var(0), lit(0), op("==") }, exec = { var(0), lit(1), op("=") };
        Member m = Member(item, 2).tag(r.tagLen, 0).len(r.lenLen);
        if (r.when) m.when(when).exec(exec);
        std::vector<AsnTagMemberDesc> ms = { m };
        AsnDescriptor list = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, ms, 10, 4);
        list.lb = r.lb;
        list.ub = r.ub;
        list.attrs = r.attrs;
        if (r.handed) {
            c.ctx->lenOwner = &list;
            c.ctx->lenValue = r.handed;
        }
        Buf v(0x55);
        EXPECT_EQ(run_dec(c, &list, r.input, v.b), r.ret);
        EXPECT_EQ((uint32_t)(v.b[0] | v.b[1] << 8), r.count);
        for (size_t i = 0; i < r.items.size(); i++) {
            uint32_t got = item->csize == 2 ? (uint32_t)(v.b[2 + 2 * i] | v.b[3 + 2 * i] << 8) : v.b[2 + i];
            EXPECT_EQ(got, r.items[i]) << i;
        }
        if (r.ret == 0) EXPECT_EQ(c.in.s.bitPos, r.end);
    }
}

// EXPORT runs before EXEC, and a later WHEN sees what both stored.
TEST(TlvExpressions, WhenExecExportOrder)
{
    struct Row {
        const char *name;
        const char *input;
        bool bPresent;
        AsnExprVar vars[4];
    };
    const Row rows[] = {
        // a = 4: exported, then var1 = var0 + 1 = 5 makes b present, whose EXEC doubles it
        { "when_true", "0A01040B0107C3", true, { { 4, 0 }, { 5, 0 }, { 10, 0 }, { 0xC3, 48 } } },
        { "when_false", "0A0103C3", false, { { 3, 0 }, { 4, 0 }, { 0, 0 }, { 0xC3, 24 } } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TlvCodec c;
        AsnDescriptor u8 = tlv_int(0, 255, 1);
        std::vector<AsnExprDescriptor> exportA = { var(0) }, execA = { var(1), var(0), lit(1), op("+"), op("=") };
        std::vector<AsnExprDescriptor> whenB = { var(1), lit(5), op("==") }, execB = { var(2), var(1), lit(2), op("*"), op("=") };
        std::vector<AsnExprDescriptor> exportC = { var(3) };
        std::vector<AsnTagMemberDesc> ms = {
            Member(&u8, 1).tag(8, 0x0A).len(8).exportTo(exportA).exec(execA),
            Member(&u8, 2).tag(8, 0x0B).len(8).optional(0).when(whenB).exec(execB),
            Member(&u8, 3).exportTo(exportC),
        };
        AsnDescriptor seq = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, ms, 4);
        Buf v;
        ASSERT_EQ(run_dec(c, &seq, r.input, v.b), 0u);
        EXPECT_EQ(v.b[0] & 1, r.bPresent);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(c.vars[i].value, r.vars[i].value) << i;
            EXPECT_EQ(c.vars[i].bitPos, r.vars[i].bitPos) << i;
        }
        // The encoder runs the same programs in the same order.
        TlvCodec e;
        EXPECT_EQ(e.enc(&seq, v.b, 0), r.input);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(e.vars[i].value, r.vars[i].value) << i;
            EXPECT_EQ(e.vars[i].bitPos, r.vars[i].bitPos) << i;
        }
    }
}
