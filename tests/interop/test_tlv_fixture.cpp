// The TLV fixture module (tlv_fixture.asn), compiled by tessar-cli at build
// time: its generated tables encode and decode through liborvane, byte-exact
// against octets computed by hand from the element layout. Forms the
// compiler does not write into tables (a length offset and multiplier, BCD
// digits) are set in the tables at run time, as an application may, and
// read from octets computed by hand. The records whose lists the length of
// their element bounds are swept from the encoder's side: every value read
// back as itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "asn_tlv_dec.h"
#include "codec_index.h"
#include "codec_interfaces.h"
#include "test_support.h"

using orvane_test::hex;
using orvane_test::unhex;

namespace {

AsnDescriptor &desc(int index)
{
    return g_tlv_fixtureDescriptors[index];
}

// The member record of Record whose type is the descriptor at index.
AsnTagMemberDesc &record_member(int index)
{
    AsnDescriptor &rec = desc(CODEC_IDX_TLV_FIXTURE_RECORD);
    for (uint16_t i = 0; i < rec.memberCount; i++)
        if (rec.members.tag[i].desc == &desc(index)) return rec.members.tag[i];
    std::abort();
}

// A codec context with the variables the tables name (n is variable 0).
struct Context {
    AsnCtx *ctx;
    AsnExprVar vars[2]{};
    CodecProtocol proto{};
    Context()
    {
        orvane_test::install_hooks();
        CodecCreateParam p{};
        p.protocolCount = 1;
        p.protocols = &proto;
        ctx = CodecCreate(&p);
        ctx->vars = vars;
        ctx->varCount = 2;
    }
    ~Context() { CodecDestroy(ctx); }
    uint32_t run(AsnTypeRoutine routine, AsnBitStream &s, Record &r)
    {
        return run(CODEC_IDX_TLV_FIXTURE_RECORD, routine, s, &r);
    }
    uint32_t run(int index, AsnTypeRoutine routine, AsnBitStream &s, void *value)
    {
        ctx->stream = &s;
        ctx->ret = 0;
        routine(&desc(index), value, ctx);
        return ctx->ret;
    }
};

Record record(const std::function<void(Record &)> &fill)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    fill(r);
    return r;
}

void set_octets(uint16_t &count, uint8_t *item, const char *text)
{
    count = (uint16_t)std::strlen(text);
    std::memcpy(item, text, count);
}

// The common head of the rows: version 1, count 1, the flag, code 0xABC.
void head(Record &r, uint8_t count)
{
    r.version = 1;
    r.count = count;
    r.bitFlagPresent = 1;
    r.flag = 1;
    r.code = 0xABC;
    r.body.choice = BODY_SMALL;
    r.body.u.small = 9;
    r.items.cnt = count;
    for (uint8_t i = 0; i < count; i++) r.items.item[i] = (uint16_t)(0x0102 + 0x0202 * i);
}

}  // namespace

// Each row: the value, the octets, and whether the tables are set for a
// form that is only read. The fields, most significant bit first with no
// padding between them: version (tag 01 in 8 bits, length 8 bits, value 8
// bits), count (tag 02 in 8 bits, value 4 bits), flag when count is not 0
// (tag 03 in 8 bits, length 8 bits, value 1 bit), code (tag 5 in 4 bits,
// value 12 bits), name (length 16 bits, octets), digits (length 8 bits,
// octets), body (tag 06 or 07 in 8 bits, length 8 bits, value), items (16
// bits each, as many as count says); zero bits fill the last octet.
TEST(TlvFixture, GeneratedTables)
{
    enum Form { Written, LengthForm, Bcd };
    struct Row {
        const char *name;
        Form form;
        std::function<void(Record &)> fill;
        const char *octets;
    };
    const Row rows[] = {
        { "every_member", Written,
          [](Record &r) {
              head(r, 2);
              set_octets(r.name.len, r.name.item, "hi");
              set_octets(r.digits.len, r.digits.item, "1234");
          },
          // 010101 02 2 | 03 01 1 | 5 ABC 0002 6869 04 31323334 06 01 09 0102 0304, shifted by the flag's bit
          "0101010220301AD5E00013434821899199A030084808101820" },
        // count 0: the flag's WHEN does not hold, and the list has no items
        { "count_zero", Written,
          [](Record &r) {
              r.version = 0x20;
              r.code = 0x123;
              r.body.choice = BODY_LARGE;
              r.body.u.large = 0xDEADBEEF;
          },
          "010120" "020" "5123" "0000" "00" "07" "04" "DEADBEEF" "0" },
        // the name's length field holds 3: (3 - 1) x 2 = 4 octets
        { "length_offset_and_multiplier", LengthForm,
          [](Record &r) {
              head(r, 1);
              set_octets(r.name.len, r.name.item, "abcd");
              set_octets(r.digits.len, r.digits.item, "1234");
          },
          // 010101 02 1 | 03 01 1 | 5 ABC 0003 61626364 04 31323334 06 01 09 0102
          "0101010210301AD5E0001B0B131B2021899199A03008480810" },
        // BCD digits 1, 2, 3 and a filler
        { "bcd_digits", Bcd,
          [](Record &r) {
              head(r, 1);
              set_octets(r.name.len, r.name.item, "hi");
              set_octets(r.digits.len, r.digits.item, "123");
          },
          // 010101 02 1 | 03 01 1 | 5 ABC 0002 6869 02 123F 06 01 09 0102
          "0101010210301AD5E0001343481091F83008480810" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> expected = unhex(row.octets);
        Record want = record(row.fill);

        AsnTagMemberDesc &name = record_member(CODEC_IDX_TLV_FIXTURE_RECORD_NAME);
        AsnDescriptor &digits = desc(CODEC_IDX_TLV_FIXTURE_RECORD_DIGITS);
        const AsnTagMemberDesc nameWas = name;
        const AsnDescriptor digitsWas = digits;
        if (row.form == LengthForm) name.lenOffset = -1, name.lenMul = 2;
        if (row.form == Bcd) {
            digits.dec = AsnTlvDecodeCharStringBcd;
            digits.info.raw.second = ASN_TLV_BCD_FILLER;
        }

        Context c;
        if (row.form == Written) {
            std::vector<uint8_t> out(64, 0);
            AsnBitStream s{ (uint32_t)out.size(), out.data(), 0 };
            ASSERT_EQ(c.run(desc(CODEC_IDX_TLV_FIXTURE_RECORD).enc, s, want), 0u);
            EXPECT_EQ(hex(out.data(), (s.bitPos + 7) / 8), hex(expected.data(), expected.size()));
            EXPECT_EQ(c.vars[0].value, want.count);
        }
        Record got;
        std::memset(&got, 0, sizeof got);
        AsnBitStream in{ (uint32_t)expected.size(), expected.data(), 0 };
        EXPECT_EQ(c.run(desc(CODEC_IDX_TLV_FIXTURE_RECORD).dec, in, got), 0u);
        EXPECT_EQ(hex((const uint8_t *)&got, sizeof got), hex((const uint8_t *)&want, sizeof want));
        EXPECT_EQ((in.bitPos + 7) / 8, expected.size());
        EXPECT_EQ(c.vars[0].value, want.count);
        name = nameWas;
        digits = digitsWas;
    }
}

// Input the tables must not read as a value: strings longer than their bound
// (cut, the rest would be read as the following members), a record cut inside
// its mandatory CHOICE, an empty input; next to them the forms that decode.
// The rows follow count_zero above, whose fields all start on a half octet.
TEST(TlvFixture, DecodeRefusals)
{
    struct Row {
        const char *name;
        const char *octets;
        uint32_t ret;
    };
    const Row rows[] = {
        { "name_of_8_octets", "010120" "020" "5123" "0008" "6162636465666768" "00" "07" "04" "DEADBEEF" "0", 0 },
        // the ninth octet (00) would be the digits' length, and the digits' 00 the CHOICE's tag
        { "name_of_9_octets", "010120" "020" "5123" "0009" "616263646566676800" "00" "07" "04" "DEADBEEF" "0", 15 },
        { "digits_of_8", "010120" "020" "5123" "0000" "08" "3132333435363738" "07" "04" "DEADBEEF" "0", 0 },
        { "digits_of_9", "010120" "020" "5123" "0000" "09" "313233343536373800" "07" "04" "DEADBEEF" "0", 15 },
        { "cut_inside_the_choice", "010120" "020" "5123" "0000" "00" "07" "04" "DEAD" "0", 15 },
        { "cut_after_the_version", "010120", 15 },
        { "empty", "", 15 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> in = unhex(row.octets);
        Record got;
        std::memset(&got, 0x5A, sizeof got);
        Context c;
        AsnBitStream s{ (uint32_t)in.size(), in.data(), 0 };
        EXPECT_EQ(c.run(desc(CODEC_IDX_TLV_FIXTURE_RECORD).dec, s, got), row.ret);
        if (row.ret) continue;
        // what decodes encodes to the same octets
        std::vector<uint8_t> out(64, 0);
        AsnBitStream o{ (uint32_t)out.size(), out.data(), 0 };
        ASSERT_EQ(c.run(desc(CODEC_IDX_TLV_FIXTURE_RECORD).enc, o, got), 0u);
        EXPECT_EQ(hex(out.data(), (o.bitPos + 7) / 8), row.octets);
    }
}

// What the tables refuse to write, and the list bound taken from the count.
TEST(TlvFixture, Refusals)
{
    struct Row {
        const char *name;
        std::function<void(Record &)> fill;
        uint32_t ret;
    };
    const Row rows[] = {
        { "flag_present_with_count_zero", [](Record &r) { r.bitFlagPresent = 1, r.body.choice = BODY_SMALL; }, 13 },
        { "more_items_than_the_count", [](Record &r) { head(r, 1), r.items.cnt = 2; }, 13 },
        { "code_above_its_range", [](Record &r) { head(r, 1), r.code = 4096; }, 13 },
        { "no_alternative", [](Record &r) { head(r, 1), r.body.choice = 0; }, 13 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Record r = record(row.fill);
        std::vector<uint8_t> out(64, 0);
        AsnBitStream s{ (uint32_t)out.size(), out.data(), 0 };
        Context c;
        EXPECT_EQ(c.run(desc(CODEC_IDX_TLV_FIXTURE_RECORD).enc, s, r), row.ret);
    }
}

namespace {

// Scaled and Plain: the same members, the list's length read two ways.
template <typename T>
T list_record(bool mark, unsigned size, unsigned narrow, int tail)
{
    T r;
    std::memset(&r, 0, sizeof r);
    if (mark) r.bitMarkPresent = 1, r.mark = 5;
    r.entries.cnt = (uint16_t)size;
    for (unsigned i = 0; i < size; i++) {
        Entry &e = r.entries.item[i];
        if (narrow >> i & 1u) e.choice = ENTRY_NARROW, e.u.narrow = (uint8_t)(0x30 + i);
        else e.choice = ENTRY_WIDE, e.u.wide = (uint16_t)(0x0101 * i + 9);
    }
    if (tail >= 0) {
        r.bitTailPresent = 1;
        r.tail.len = (uint16_t)tail;
        for (int i = 0; i < tail; i++) r.tail.item[i] = (uint8_t)('t' + i % 6);
    }
    return r;
}

// Encodes r, decodes the octets into zeroed memory and compares; an empty
// text when it reads back whole, "refused" when the encoder refuses it (13)
// over octets that do not read back as it, else what went wrong.
template <typename T>
std::string read_back(Context &c, int index, const T &r, std::string *octets = nullptr)
{
    std::vector<uint8_t> out(160, 0);
    AsnBitStream s{ (uint32_t)out.size(), out.data(), 0 };
    T want = r, got;
    uint32_t e = c.run(index, desc(index).enc, s, &want);
    if (e != 0 && e != ASN_ERR_ENC_RANGE) return "encode " + std::to_string(e);
    uint32_t n = (s.bitPos + 7) / 8;
    if (octets) *octets = hex(out.data(), n);
    std::memset(&got, 0, sizeof got);
    AsnBitStream in{ n, out.data(), 0 };
    uint32_t d = c.run(index, desc(index).dec, in, &got);
    bool same = d == 0 && std::memcmp(&got, &r, sizeof r) == 0 && (in.bitPos + 7) / 8 == n;
    if (e) return same ? "refused, though " + hex(out.data(), n) + " reads back" : "refused";
    if (d) return "decode " + std::to_string(d) + " of " + hex(out.data(), n);
    if (std::memcmp(&got, &r, sizeof r) != 0) return "other value from " + hex(out.data(), n);
    if (!same) return "stops at bit " + std::to_string(in.bitPos) + " of " + hex(out.data(), n);
    return "";
}

template <typename T>
void sweep(int index, const char *name, std::vector<std::string> &failed, unsigned &values)
{
    const int tails[] = { -1, 0, 1, 5, 32 };
    Context c;
    for (bool mark : { false, true })
        for (unsigned size = 0; size <= 6; size++)
            for (unsigned narrow = 0; narrow < 1u << size; narrow++)
                for (int tail : tails) {
                    values++;
                    std::string why = read_back(c, index, list_record<T>(mark, size, narrow, tail));
                    if (why.empty()) continue;
                    failed.push_back(std::string(name) + " mark " + std::to_string(mark) + ", " + std::to_string(size) +
                                     " entries, narrow mask " + std::to_string(narrow) + ", tail " +
                                     std::to_string(tail) + ": " + why);
                }
}

}  // namespace

// What the encoder writes for a list its element's length bounds reads back
// as the same value: every combination of the optional members, list sizes
// from 0 to the bound, each entry either CHOICE alternative (24 or 12 bits,
// so that lists end inside an octet) and tails of several lengths, in the
// record whose list length counts items (Scaled) and the one whose length
// counts octets (Plain).
TEST(TlvFixture, ListsReadBackWhatTheEncoderWrote)
{
    std::vector<std::string> failed;
    unsigned values = 0;
    sweep<Scaled>(CODEC_IDX_TLV_FIXTURE_SCALED, "Scaled", failed, values);
    sweep<Plain>(CODEC_IDX_TLV_FIXTURE_PLAIN, "Plain", failed, values);
    EXPECT_EQ(values, 2u * 2u * 127u * 5u);
    std::string first;
    for (size_t i = 0; i < failed.size() && i < 8; i++) first += "\n  " + failed[i];
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << values << " values do not read back:" << first;
}

// The list shapes that once did not read back, the octets written by hand
// from the element layout (mark: tag 99 in 8 bits and 3 bits; the list's
// length in 8 bits; a wide entry: tag 20 in 8 bits and 16 bits; a narrow one:
// tag 5 in 4 bits and 8 bits; tail: tag 10, length and octets, 8 bits each),
// and input that is no encoding of a value.
TEST(TlvFixture, ListShapes)
{
    struct Row {
        const char *name;
        bool scaled;
        bool mark;
        unsigned size, narrow;
        int tail;
        const char *octets;
        uint32_t ret;  // decoding the octets; 0: they are the value's encoding
    };
    const Row rows[] = {
        // the length counts the one entry; the tail is not taken for a second one
        { "scaled_entry_then_tail", true, false, 1, 0, 1, "011400090A0174", 0 },
        // 43 bits: the five bits after the entry are no entry
        { "scaled_entry_ends_inside_an_octet", true, true, 1, 0, -1, "63A022800120", 0 },
        // 19 bits: the empty list's element ends three bits into its octet
        { "plain_empty_ends_inside_an_octet", false, true, 0, 0, -1, "63A000", 0 },
        { "plain_entry_then_tail", false, false, 1, 0, 1, "031400090A0174", 0 },
        // 36 bits of entries in 5 octets: the tail begins 4 bits before the length's end
        { "plain_narrow_entries_then_tail", false, false, 3, 7, 1, "055305315320A01740", 0 },
        { "plain_entries_end_inside_an_octet", false, true, 2, 1, -1, "63A0AA60280214", 0 },
        // an octet count where the entries are counted: the tail is no entry
        { "scaled_octet_count", true, false, 0, 0, -1, "031400090A0174", 15 },
        { "scaled_count_past_the_input", true, false, 0, 0, -1, "02140009", 22 },
        // seven wide entries
        { "scaled_count_above_the_bound", true, false, 0, 0, -1, "07140009140009140009140009140009140009140009", 15 },
        { "plain_length_past_the_input", false, false, 0, 0, -1, "05140009", 22 },
        { "plain_entries_short_of_the_length", false, false, 0, 0, -1, "0414000900", 15 },
        { "plain_entry_cut_by_the_length", false, false, 0, 0, -1, "02140009", 22 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Context c;
        int index = row.scaled ? CODEC_IDX_TLV_FIXTURE_SCALED : CODEC_IDX_TLV_FIXTURE_PLAIN;
        if (row.ret == 0) {
            std::string octets;
            if (row.scaled)
                EXPECT_EQ(read_back(c, index, list_record<Scaled>(row.mark, row.size, row.narrow, row.tail), &octets), "");
            else
                EXPECT_EQ(read_back(c, index, list_record<Plain>(row.mark, row.size, row.narrow, row.tail), &octets), "");
            EXPECT_EQ(octets, row.octets);
            continue;
        }
        std::vector<uint8_t> in = unhex(row.octets);
        std::vector<uint8_t> got(sizeof(Scaled) + sizeof(Plain), 0x5A);
        AsnBitStream s{ (uint32_t)in.size(), in.data(), 0 };
        EXPECT_EQ(c.run(index, desc(index).dec, s, got.data()), row.ret);
    }
}

// A tail longer than its bound, dropped as the context allows (bit 0 of
// tlvOptions): the record holds nothing of it, so that it is the record
// without a tail, as it encodes.
TEST(TlvFixture, DroppedTailLeavesNothing)
{
    std::vector<uint8_t> in = unhex("011400090A21");
    in.resize(in.size() + 33, 0x74);
    Context c;
    c.ctx->tlvOptions = 1;
    Scaled got;
    std::memset(&got, 0, sizeof got);
    AsnBitStream s{ (uint32_t)in.size(), in.data(), 0 };
    EXPECT_EQ(c.run(CODEC_IDX_TLV_FIXTURE_SCALED, desc(CODEC_IDX_TLV_FIXTURE_SCALED).dec, s, &got), 0u);
    Scaled want = list_record<Scaled>(false, 1, 0, -1);
    EXPECT_EQ(hex((const uint8_t *)&got, sizeof got), hex((const uint8_t *)&want, sizeof want));
}

namespace {

// Ambiguous: item i holds step * i, the inner record is absent (-1), empty
// (0) or holds 7 (1), a tail as in list_record.
Ambiguous ambiguous(unsigned count, int inner, unsigned items, unsigned scaled, int tail, uint16_t step = 0x0101)
{
    Ambiguous r;
    std::memset(&r, 0, sizeof r);
    r.count = (uint8_t)count;
    if (inner >= 0) {
        r.bitInnerPresent = 1;
        if (inner > 0) r.inner.bitAPresent = 1, r.inner.a = 7;
    }
    r.items.cnt = (uint16_t)items;
    for (unsigned i = 0; i < items; i++) r.items.item[i] = (uint16_t)(step * i);
    r.scaled.cnt = (uint16_t)scaled;
    for (unsigned i = 0; i < scaled; i++) r.scaled.item[i] = (uint16_t)(step * i);
    if (tail >= 0) {
        r.bitTailPresent = 1;
        r.tail.len = (uint16_t)tail;
        for (int i = 0; i < tail; i++) r.tail.item[i] = (uint8_t)('t' + i % 6);
    }
    return r;
}

}  // namespace

// The two layouts in which the bits after a member decide how it reads. An
// absent `inner` is read where its tag would be: when the list after it
// starts with the octet 09 (scaled's length of three items, items empty),
// the octets read as `inner` present, so the encoder refuses the value (13).
// The items, read up to n, end at the first octet that is not their tag, so
// a list shorter than n reads back. Octets from the element layout: version
// 01 01 vv, count 02 and 3 bits, items 14 and 16 bits each, scaled's length
// in octets and its items, tail 0A, length, octets.
TEST(TlvFixture, AmbiguousLayouts)
{
    struct Row {
        const char *name;
        Ambiguous value;
        const char *octets;  // as written (also when refused)
        uint32_t decoded;    // decoding the octets (0: they read back)
    };
    const Row rows[] = {
        { "absent_inner_then_length_09", ambiguous(0, -1, 0, 3, -1, 0), "010100020122800002800002800000", 22 },
        { "absent_inner_then_length_09_and_tail", ambiguous(0, -1, 0, 3, 0, 0), "0101000201228000028000028000014000",
          22 },
        { "short_items_then_tail", ambiguous(1, -1, 0, 0, 0, 0), "0101000220014000", 0 },
        { "short_items_then_scaled", ambiguous(1, -1, 0, 1, -1, 0), "010100022062800000", 0 },
        { "short_items_then_scaled_of_two", ambiguous(2, -1, 1, 2, -1, 0), "0101000242800000C2800002800000", 0 },
        // the neighbours that always read back: inner present, or items first
        { "inner_then_length_09", ambiguous(0, 0, 0, 3, -1, 0), "010100020120000122800002800002800000", 0 },
        { "items_then_length_09", ambiguous(1, -1, 1, 3, -1, 0), "010100022280000122800002800002800000", 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Context c;
        std::string octets;
        EXPECT_EQ(read_back(c, CODEC_IDX_TLV_FIXTURE_AMBIGUOUS, row.value, &octets),
                  row.decoded ? "refused" : "");
        EXPECT_EQ(octets, row.octets);
        std::vector<uint8_t> in = unhex(row.octets);
        Ambiguous got;
        std::memset(&got, 0, sizeof got);
        AsnBitStream s{ (uint32_t)in.size(), in.data(), 0 };
        EXPECT_EQ(c.run(CODEC_IDX_TLV_FIXTURE_AMBIGUOUS, desc(CODEC_IDX_TLV_FIXTURE_AMBIGUOUS).dec, s, &got),
                  row.decoded);
    }
}

// Every value of Ambiguous up to the bounds (count, inner, items up to the
// count, scaled, tail) either reads back whole or is refused over octets
// that do not; refused are exactly those whose absent `inner` the next
// octet, scaled's length of three items, takes for present.
TEST(TlvFixture, AmbiguousReadsBackOrIsRefused)
{
    const int tails[] = { -1, 0, 1, 5, 32 };
    std::vector<std::string> failed;
    unsigned values = 0, refused = 0;
    Context c;
    for (unsigned count = 0; count <= 7; count++)
        for (int inner = -1; inner <= 1; inner++)
            for (unsigned items = 0; items <= count; items++)
                for (unsigned scaled = 0; scaled <= 6; scaled++)
                    for (int tail : tails) {
                        values++;
                        std::string why = read_back(c, CODEC_IDX_TLV_FIXTURE_AMBIGUOUS,
                                                    ambiguous(count, inner, items, scaled, tail));
                        bool ambiguousValue = inner < 0 && items == 0 && scaled == 3;
                        refused += why == "refused";
                        if (why.empty() && !ambiguousValue) continue;
                        if (why == "refused" && ambiguousValue) continue;
                        failed.push_back("count " + std::to_string(count) + ", inner " + std::to_string(inner) +
                                         ", " + std::to_string(items) + " items, " + std::to_string(scaled) +
                                         " scaled, tail " + std::to_string(tail) + ": " +
                                         (why.empty() ? "written" : why));
                    }
    std::string first;
    for (size_t i = 0; i < failed.size() && i < 8; i++) first += "\n  " + failed[i];
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << values << " values:" << first;
    EXPECT_EQ(refused, 8u * 5u);
}
