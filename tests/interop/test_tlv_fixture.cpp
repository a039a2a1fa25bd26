// The TLV fixture module (tlv_fixture.asn), compiled by tessar-cli at build
// time: its generated tables encode and decode through liborvane, byte-exact
// against octets computed by hand from the element layout. Forms the
// compiler does not write into tables (a length offset and multiplier, BCD
// digits) are set in the tables at run time, as an application may, and
// read from octets computed by hand.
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
        const AsnDescriptor *d = &desc(CODEC_IDX_TLV_FIXTURE_RECORD);
        ctx->stream = &s;
        ctx->ret = 0;
        routine(d, &r, ctx);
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
