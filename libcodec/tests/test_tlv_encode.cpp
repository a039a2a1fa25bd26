// TLV encoding: exact octets of each element form (decoded again and
// re-encoded to the same octets), the refusals, and the element writers.
#include <functional>
#include <gtest/gtest.h>
#include "tlv_build.h"

using namespace orvane_test;

namespace {

struct Value {
    alignas(8) uint8_t b[64] = {};
    template <class T> T &at(size_t off) { return *reinterpret_cast<T *>(b + off); }
};

// The descriptors the rows use, with the members they point to.
struct Tables {
    AsnDescriptor u8 = tlv_int(0, 255, 1), u16 = tlv_int(0, 65535, 2), u4 = tlv_int(0, 15, 1);
    AsnDescriptor s5 = tlv_int(-5, 5, 1), wide = tlv_int(0, 1ll << 33, 8);
    AsnDescriptor boolean = tlv_desc(AsnTlvEncodeBool, AsnTlvDecodeBool, 0, 0, 0, 1);
    AsnDescriptor enumerated = tlv_desc(AsnTlvEncodeEnum, AsnTlvDecodeEnum, 4, 0, 2, 4);
    AsnDescriptor oct3 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 3, 3, 3, 0);
    AsnDescriptor oct16 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 16, 16, 16, 0);
    AsnDescriptor octUb2 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 2, 6, 4, 2);
    AsnDescriptor octArr2 = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 0, 4, 2, 2);
    AsnDescriptor bits17 = tlv_desc(AsnTlvEncodeBitString, AsnTlvDecodeBitString, 0, 0, 17, 3, 3, 0);
    AsnDescriptor bitsInt = tlv_desc(AsnTlvEncodeBitStringInt, AsnTlvDecodeBitStringInt, 2, 12, 12, 2, 2, 0);
    AsnDescriptor octInt = tlv_desc(AsnTlvEncodeOctStringInt, AsnTlvDecodeOctStringInt, 2, 2, 2, 2, 2, 0);
    AsnDescriptor ia5 = tlv_desc(AsnTlvEncodeCharString, AsnTlvDecodeCharString, ASN_CSTYPE_IA5STRING, 0, 0, 6, 4);
    std::vector<AsnExprDescriptor> when1 = { var(0), lit(1), op("==") }, export0 = { var(0) };
    std::vector<AsnTagMemberDesc> mOct3 = { Member(&oct3, 0).tag(8, 0x12).len(8) };
    std::vector<AsnTagMemberDesc> mBits17 = { Member(&bits17, 0).tag(8, 0x12).len(8) };
    std::vector<AsnTagMemberDesc> mChars = { Member(&ia5, 0).len(8) };
    std::vector<AsnTagMemberDesc> mOpt = { Member(&u8, 1).tag(8, 0x0A).len(8).optional(0), Member(&u8, 2).tag(8, 0x0B) };
    std::vector<AsnTagMemberDesc> mWhen = { Member(&u8, 1).tag(8, 0x0A).len(8).optional(0).when(when1) };
    std::vector<AsnTagMemberDesc> mTagged = { Member(&u8, 1).tag(8, 7).len(8).optional(0), Member(&u8, 2) };
    std::vector<AsnTagMemberDesc> mChoice = { Member(&u8, 2).tag(8, 0x0A).len(8), Member(&u16, 2).tag(8, 0x0B).len(8) };
    std::vector<AsnTagMemberDesc> mItems = { Member(&u8, 2) }, mItems16 = { Member(&u16, 2) };
    std::vector<AsnTagMemberDesc> mLen4 = { Member(&oct16, 0).len(4) };
    std::vector<AsnTagMemberDesc> mWideTag = { Member(&u8, 0).tag(33, 1) };
    std::vector<AsnTagMemberDesc> mCounted = { Member(&u8, 0).exportTo(export0), Member(nullptr, 2) };
    std::vector<AsnTagMemberDesc> mHalf = { Member(&u4, 1), Member(&u8, 2).tag(4, 0).len(8).optional(0) };
    AsnDescriptor seqOct3 = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mOct3, 3);
    AsnDescriptor seqBits17 = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mBits17, 3);
    AsnDescriptor seqChars = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mChars, 6);
    AsnDescriptor seqOpt = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mOpt, 3);
    AsnDescriptor seqWhen = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mWhen, 2);
    AsnDescriptor tagged = tlv_constructed(AsnTlvEncodeSequenceTaggedWhen, AsnTlvDecodeSequenceTaggedWhen, mTagged, 3);
    AsnDescriptor choice = tlv_constructed(AsnTlvEncodeChoice, AsnTlvDecodeChoice, mChoice, 4);
    AsnDescriptor list = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems, 6, 4);
    AsnDescriptor fixedList = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems, 6, 4);
    AsnDescriptor list2 = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems, 6, 4);
    AsnDescriptor importedList = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems, 6, 4);
    AsnDescriptor list16 = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems16, 10, 4);
    std::vector<AsnTagMemberDesc> mHanded = { Member(&list16, 0).tag(8, 0x21).len(8).attrs(ASN_TLV_LEN_HANDED) };
    std::vector<AsnTagMemberDesc> mListOctets = { Member(&list16, 0).tag(8, 0x21).len(8) };
    AsnDescriptor seqHanded = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mHanded, 10);
    AsnDescriptor seqListOctets = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mListOctets, 10);
    AsnDescriptor seqLen4 = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mLen4, 16);
    AsnDescriptor seqWideTag = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mWideTag, 1);
    AsnDescriptor counted = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mCounted, 8);
    AsnDescriptor half = tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, mHalf, 3);
    Tables()
    {
        fixedList.lb = fixedList.ub = 4;
        list2.ub = 2;
        importedList.attrs = ASN1C_ATTR_HAS_IMPORT;
        importedList.ub = 0;  // variable 0
        mCounted[1].desc = &importedList;
    }
};

struct Row {
    const char *name;
    AsnDescriptor Tables::*desc;
    std::function<void(Value &)> set;
    const char *hex;  // octets written, or ERR and the code
    bool nothingWritten = false;
};

const std::vector<Row> &rows()
{
    using T = Tables;
    static const std::vector<Row> r = {
        // tag, length, value
        { "three_octets", &T::seqOct3, [](Value &v) { std::memcpy(v.b, "\xAA\xBB\xCC", 3); }, "1203AABBCC" },
        // 17 bits take 3 octets, rounded up
        { "seventeen_bits", &T::seqBits17, [](Value &v) { std::memcpy(v.b, "\xAB\xCD\x80", 3); }, "1203ABCD80" },
        { "characters", &T::seqChars, [](Value &v) { v.at<uint16_t>(0) = 2, std::memcpy(v.b + 2, "Hi", 2); }, "024869" },
        { "int", &T::u4, [](Value &v) { v.b[0] = 9; }, "90" },
        { "int_negative", &T::s5, [](Value &v) { v.at<int8_t>(0) = -3; }, "D0" },
        { "int_64_bits", &T::wide, [](Value &v) { v.at<uint64_t>(0) = 1ull << 32; }, "4000000000" },
        { "bool", &T::boolean, [](Value &v) { v.b[0] = 2; }, "80" },
        { "enum", &T::enumerated, [](Value &v) { v.at<uint32_t>(0) = 2; }, "80" },
        { "bits_in_integer", &T::bitsInt, [](Value &v) { v.at<uint16_t>(0) = 0xABC; }, "ABC0" },
        { "octets_in_integer", &T::octInt, [](Value &v) { v.at<uint16_t>(0) = 0x1234; }, "1234" },
        { "optional_present", &T::seqOpt, [](Value &v) { v.b[0] = 1, v.b[1] = 0x11, v.b[2] = 0x22; }, "0A01110B22" },
        { "optional_absent", &T::seqOpt, [](Value &v) { v.b[1] = 0x11, v.b[2] = 0x22; }, "0B22" },
        // the length of a tagged-when member follows its tag
        { "tagged_when", &T::tagged, [](Value &v) { v.b[0] = 1, v.b[1] = 0x11, v.b[2] = 0x22; }, "07011122" },
        { "tagged_when_absent", &T::tagged, [](Value &v) { v.b[2] = 0x22; }, "22" },
        { "choice", &T::choice, [](Value &v) { v.b[0] = 2, v.at<uint16_t>(2) = 0x1234; }, "0B021234" },
        { "list", &T::list, [](Value &v) { v.at<uint16_t>(0) = 3, std::memcpy(v.b + 2, "\x01\x02\x03", 3); }, "010203" },
        { "list_fixed_size", &T::fixedList, [](Value &v) { v.at<uint16_t>(0) = 1, std::memcpy(v.b + 2, "\x01\x02\x03\x04", 4); }, "01020304" },
        // the length of a list: its items when the length is handed to it, else its octets
        { "list_length_handed", &T::seqHanded, [](Value &v) { v.at<uint16_t>(0) = 2, v.at<uint16_t>(2) = 0x0102, v.at<uint16_t>(4) = 0x0304; }, "210201020304" },
        { "list_length_octets", &T::seqListOctets, [](Value &v) { v.at<uint16_t>(0) = 2, v.at<uint16_t>(2) = 0x0102, v.at<uint16_t>(4) = 0x0304; }, "210401020304" },
        // an exported count bounds the list after it
        { "list_counted", &T::counted, [](Value &v) { v.b[0] = 2, v.at<uint16_t>(2) = 2, v.b[4] = 7, v.b[5] = 8; }, "020708" },
        // four bits, then an optional member (tag 0 in four bits): when it is
        // absent the zero padding of the octet is no tag of it
        { "ends_inside_an_octet", &T::half, [](Value &v) { v.b[1] = 9; }, "90" },
        { "ends_inside_an_octet_present", &T::half, [](Value &v) { v.b[0] = 1, v.b[1] = 9, v.b[2] = 0x22; }, "900122" },
        // refusals
        { "choice_selector_0", &T::choice, [](Value &v) { v.b[0] = 0; }, "ERR13", true },
        { "choice_selector_above", &T::choice, [](Value &v) { v.b[0] = 3; }, "ERR13", true },
        { "present_but_when_false", &T::seqWhen, [](Value &v) { v.b[0] = 1; }, "ERR13", true },
        { "int_above_ub", &T::u4, [](Value &v) { v.b[0] = 16; }, "ERR13", true },
        { "int_below_lb", &T::s5, [](Value &v) { v.at<int8_t>(0) = -6; }, "ERR13" },
        { "length_above_its_field", &T::seqLen4, [](Value &) {}, "ERR13" },
        { "list_count_above_ub", &T::list2, [](Value &v) { v.at<uint16_t>(0) = 3; }, "ERR13" },
        { "list_count_above_limit", &T::list, [](Value &v) { v.at<uint16_t>(0) = 5; }, "ERR13" },
        { "list_count_above_export", &T::counted, [](Value &v) { v.b[0] = 1, v.at<uint16_t>(2) = 2; }, "ERR13" },
        { "list_count_above_limit_export", &T::counted, [](Value &v) { v.b[0] = 9, v.at<uint16_t>(2) = 9; }, "ERR13" },
        { "octets_above_ub", &T::octUb2, [](Value &v) { v.at<uint16_t>(0) = 3; }, "ERR13" },
        { "octets_above_array", &T::octArr2, [](Value &v) { v.at<uint16_t>(0) = 3; }, "ERR13" },
        { "tag_wider_than_32", &T::seqWideTag, [](Value &) {}, "ERR14" },
    };
    return r;
}

}  // namespace

TEST(TlvEncode, ExactOctetsAndRoundTrips)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        Tables t;
        TlvCodec c;
        const AsnDescriptor *d = &(t.*row.desc);
        Value v;
        row.set(v);
        std::string bytes = c.enc(d, v.b, 0);
        EXPECT_EQ(bytes, row.hex);
        if (row.nothingWritten) EXPECT_EQ(c.out.s.bitPos, 0u);
        if (bytes.rfind("ERR", 0) == 0) continue;
        uint32_t bits = c.bits;
        Value back;
        ASSERT_EQ(c.dec(d, bytes, back.b, 0), 0u);
        EXPECT_EQ(c.in.s.bitPos, bits);
        EXPECT_EQ(c.enc(d, back.b, 0), bytes);
    }
}

TEST(TlvEncode, FormsThatAreNotWritten)
{
    struct Case {
        const char *name;
        AsnTypeRoutine enc;
        uint32_t ret;
    };
    const Case cases[] = {
        { "int_le", AsnTlvEncodeIntLe, 10 },          { "enum_le", AsnTlvEncodeEnumLe, 10 },
        { "bcd", AsnTlvEncodeCharStringBcd, 14 },     { "padding", AsnTlvEncodeBitStringPadding, 14 },
        { "per_when", AsnTlvEncodeChoicePerWhen, 14 }, { "union", AsnTlvEncodeChoiceUnion, 14 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TlvCodec c;
        AsnDescriptor d = tlv_desc(k.enc, nullptr, 1, 0, 255, 8);
        Value v;
        EXPECT_EQ(c.enc(&d, v.b, 0), "ERR" + std::to_string(k.ret));
        EXPECT_EQ(c.out.s.bitPos, 0u);
    }
}

// The tag writer moves nothing when its fields do not fit; the length
// written at the end counts the octets after the field, rounded up.
TEST(TlvEncode, ElementWriters)
{
    AsnDescriptor u8 = tlv_int(0, 255, 1);
    struct Case {
        const char *name;
        uint8_t tagLen, lenLen;
        size_t room;
        uint32_t start, valueBits;
        uint32_t begin, end;  // results of TagBegin and TagEnd
        const char *out;
        uint32_t pos;         // position after TagBegin, or after a failure
    };
    const Case cases[] = {
        { "tag_and_length", 8, 8, 5, 0, 17, 0, 0, "1203000000", 16 },
        { "unaligned", 4, 8, 5, 4, 8, 0, 0, "0101000000", 16 },
        { "no_length", 8, 0, 5, 0, 8, 0, 0, "1200000000", 8 },
        { "no_room_for_the_length", 8, 8, 1, 0, 0, 12, 0, "00", 0 },
        { "no_room_at_all", 8, 8, 2, 12, 0, 12, 0, "0000", 12 },
        { "field_above_32", 33, 8, 8, 0, 0, 14, 0, "00", 0 },
        { "length_above_its_field", 8, 4, 40, 0, 16 * 8, 0, 13, "12", 12 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        AsnTagMemberDesc m = Member(&u8, 0).tag(k.tagLen, 0x12 >> (k.tagLen == 4 ? 4 : 0)).len(k.lenLen);
        Stream s(k.room);
        s.s.bitPos = k.start;
        uint32_t lenPos = 0;
        EXPECT_EQ(AsnTlvEncodeTagBegin(&m, &s.s, &lenPos), k.begin);
        EXPECT_EQ(s.s.bitPos, k.pos);
        if (k.begin == 0) {
            s.s.bitPos += k.valueBits;
            EXPECT_EQ(AsnTlvEncodeTagEnd(&m, &s.s, lenPos), k.end);
        }
        EXPECT_EQ(hex(s.bytes.data(), std::strlen(k.out) / 2), k.out);
    }
}

namespace {

AsnDescriptor seq(std::vector<AsnTagMemberDesc> &members, uint64_t csize)
{
    return tlv_constructed(AsnTlvEncodeSequence, AsnTlvDecodeSequence, members, csize);
}

// Layouts in which the decoder reads a value by what follows it, and the
// element forms that are only read: the descriptors of ReadBackCheck.
struct Layouts {
    AsnDescriptor u8 = tlv_int(0, 255, 1), u4 = tlv_int(0, 15, 1);
    // OCTET STRING (SIZE (0..6)) with its count in front, and BIT STRING (SIZE (0..12))
    AsnDescriptor octs = tlv_desc(AsnTlvEncodeOctString, AsnTlvDecodeOctString, 0, 0, 6, 8, 6, 2);
    AsnDescriptor bits = tlv_desc(AsnTlvEncodeBitString, AsnTlvDecodeBitString, 0, 0, 12, 4, 2, 2);
    std::vector<AsnTagMemberDesc> mLeTag16 = { Member(&u8, 0).tag(16, 0x0102).len(8).attrs(ASN_TLV_TAG_LE) };
    std::vector<AsnTagMemberDesc> mLeTag8 = { Member(&u8, 0).tag(8, 0x12).len(8).attrs(ASN_TLV_TAG_LE) };
    std::vector<AsnTagMemberDesc> mLenFirst = { Member(&u8, 0).tag(8, 0x12).len(8).attrs(ASN_TLV_LEN_FIRST) };
    std::vector<AsnTagMemberDesc> mSkipBit = { Member(&u8, 0).tag(8, 0x12).len(8).attrs(ASN_TLV_LEN_SKIP_BIT) };
    std::vector<AsnTagMemberDesc> mLenForm = { Member(&octs, 0).len(8).lenForm(-1, 2) };
    std::vector<AsnTagMemberDesc> mAlign = { Member(&u4, 0).attrs(ASN_TLV_ALIGN_AFTER), Member(&u4, 1) };
    std::vector<AsnTagMemberDesc> mStringFirst = { Member(&octs, 0), Member(&u8, 8).tag(8, 0x0B) };
    std::vector<AsnTagMemberDesc> mStringLast = { Member(&u8, 0).tag(8, 0x0B), Member(&octs, 1) };
    std::vector<AsnTagMemberDesc> mAlternatives = { Member(&u8, 2).tag(4, 0x1), Member(&u8, 2).tag(8, 0x14) };
    std::vector<AsnTagMemberDesc> mBare = { Member(&u8, 1).optional(0), Member(&u8, 2).tag(8, 0x0B) };
    std::vector<AsnTagMemberDesc> mTagThen = { Member(&u8, 1).tag(8, 0x0A).len(8).optional(0), Member(&u8, 2) };
    std::vector<AsnTagMemberDesc> mItems = { Member(&u8, 2) }, mTaggedItems = { Member(&u8, 2).tag(8, 0x14) };
    AsnDescriptor items = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mItems, 6, 4);
    AsnDescriptor taggedItems = tlv_constructed(AsnTlvEncodeList, AsnTlvDecodeList, mTaggedItems, 6, 4);
    std::vector<AsnTagMemberDesc> mItemsThen = { Member(&items, 0), Member(&u8, 6).tag(8, 0x0B) };
    std::vector<AsnTagMemberDesc> mTaggedThen = { Member(&taggedItems, 0), Member(&u8, 6).tag(8, 0x0B) };
    std::vector<AsnTagMemberDesc> mTaggedThenItsTag = { Member(&taggedItems, 0), Member(&u8, 6).tag(8, 0x14) };
    AsnDescriptor leTag16 = seq(mLeTag16, 1);
    AsnDescriptor leTag8 = seq(mLeTag8, 1);
    AsnDescriptor lenFirst = seq(mLenFirst, 1);
    AsnDescriptor skipBit = seq(mSkipBit, 1);
    AsnDescriptor lenForm = seq(mLenForm, 8);
    AsnDescriptor align = seq(mAlign, 2);
    AsnDescriptor stringFirst = seq(mStringFirst, 9);
    AsnDescriptor stringLast = seq(mStringLast, 9);
    AsnDescriptor bare = seq(mBare, 3);
    AsnDescriptor tagThen = seq(mTagThen, 3);
    AsnDescriptor itemsThen = seq(mItemsThen, 7);
    AsnDescriptor taggedThen = seq(mTaggedThen, 7);
    AsnDescriptor taggedThenItsTag = seq(mTaggedThenItsTag, 7);
    AsnDescriptor alternatives = tlv_constructed(AsnTlvEncodeChoice, AsnTlvDecodeChoice, mAlternatives, 3);
};

}  // namespace

// What the encoder writes it reads back: a value whose octets the decoder
// reads as another value, or not at all, is refused (13), its octets left
// written; the neighbouring values that read back are written as before.
TEST(TlvEncode, ReadBackCheck)
{
    using L = Layouts;
    struct Row {
        const char *name;
        AsnDescriptor L::*desc;
        std::function<void(Value &)> set;
        const char *octets;  // as written, also when refused
        bool refused;
    };
    auto items = [](Value &v, uint16_t n) {
        v.at<uint16_t>(0) = n;
        for (uint16_t i = 0; i < n; i++) v.b[2 + i] = (uint8_t)(i + 1);
        v.b[6] = 0x22;
    };
    const Row rows[] = {
        // a 16-bit tag read little-endian sees 0201; 8 bits on an octet boundary read alike
        { "tag_le_16_bits", &L::leTag16, [](Value &v) { v.b[0] = 5; }, "01020105", true },
        { "tag_le_8_bits", &L::leTag8, [](Value &v) { v.b[0] = 5; }, "120105", false },
        // the tag is read as the length, the skipped bit shifts the length
        { "length_first", &L::lenFirst, [](Value &v) { v.b[0] = 5; }, "120105", true },
        { "length_bit_skipped", &L::skipBit, [](Value &v) { v.b[0] = 5; }, "120105", true },
        // the length 2 reads (2 - 1) x 2 = 2 octets, 4 reads 6
        { "length_offset_2", &L::lenForm, [](Value &v) { v.at<uint16_t>(0) = 2, v.b[2] = 0xAA, v.b[3] = 0xBB; }, "02AABB", false },
        { "length_offset_4", &L::lenForm, [](Value &v) { v.at<uint16_t>(0) = 4, v.b[2] = 0xAA; }, "04AA000000", true },
        // the decoder aligns after the first member
        { "align_after", &L::align, [](Value &v) { v.b[0] = 9, v.b[1] = 10; }, "9A", true },
        // a BIT STRING (SIZE (0..12)) reads 12 bits
        { "bits_below_ub", &L::bits, [](Value &v) { v.at<uint16_t>(0) = 8, v.b[2] = 0xAB; }, "AB", true },
        { "bits_at_ub", &L::bits, [](Value &v) { v.at<uint16_t>(0) = 12, v.b[2] = 0xAB, v.b[3] = 0xC0; }, "ABC0", false },
        // a string without a length reads to its bound, or to the end
        { "string_then_member", &L::stringFirst, [](Value &v) { v.at<uint16_t>(0) = 2, v.b[2] = 0xAA, v.b[3] = 0xBB, v.b[8] = 0x22; }, "AABB0B22", true },
        { "string_last", &L::stringLast, [](Value &v) { v.b[0] = 0x22, v.at<uint16_t>(1) = 2, v.b[3] = 0xAA, v.b[4] = 0xBB; }, "0B22AABB", false },
        // the first alternative's four-bit tag 1 begins the second's tag 14
        { "earlier_alternative_matches", &L::alternatives, [](Value &v) { v.b[0] = 2, v.b[2] = 0x55; }, "1455", true },
        { "first_alternative", &L::alternatives, [](Value &v) { v.b[0] = 1, v.b[2] = 0x55; }, "1550", false },
        // an absent member without a tag, or whose tag the next octet holds
        { "bare_absent", &L::bare, [](Value &v) { v.b[2] = 0x22; }, "0B22", true },
        { "absent_tag_follows", &L::tagThen, [](Value &v) { v.b[2] = 0x0A; }, "0A", true },
        { "absent_other_octet_follows", &L::tagThen, [](Value &v) { v.b[2] = 0x0B; }, "0B", false },
        // a list read up to its limit (4): untagged items take what follows,
        // tagged ones end at a tag of another member, not at their own
        { "short_list_then_member", &L::itemsThen, [&](Value &v) { items(v, 2); }, "01020B22", true },
        { "full_list_then_member", &L::itemsThen, [&](Value &v) { items(v, 4); }, "010203040B22", false },
        { "short_tagged_list_then_member", &L::taggedThen, [&](Value &v) { items(v, 2); }, "140114020B22", false },
        { "short_tagged_list_then_its_tag", &L::taggedThenItsTag, [&](Value &v) { items(v, 2); }, "140114021422", true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Layouts t;
        TlvCodec c;
        const AsnDescriptor *d = &(t.*row.desc);
        Value v, back;
        row.set(v);
        std::string written = c.enc(d, v.b, 0);
        EXPECT_EQ(written, row.refused ? "ERR13" : row.octets);
        std::string octets = hex(c.out.s.buf, (c.out.s.bitPos + 7) / 8);
        EXPECT_EQ(octets, row.octets);
        // the octets read back as the value exactly when they were written
        bool same = c.dec(d, octets, back.b, 0) == 0 && std::memcmp(back.b, v.b, sizeof v.b) == 0;
        EXPECT_EQ(same, !row.refused);
    }
}
