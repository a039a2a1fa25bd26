// PER whole numbers and lengths in both variants: the row table, then the
// failure codes.
#include <gtest/gtest.h>
#include "number_rows.h"
#include "test_support.h"

using namespace orvane_test;

// Calls the writer for the row's kind from r.startBit; most writers return the end position
// through p, but the length writer returns a bit count, which is added to p instead.
uint32_t put_number(AsnBitStream *s, const NumRow &r)
{
    uint32_t p = r.startBit, bits = 0, rc = 0;
    switch (r.kind) {
    case Num::Int: rc = AsnPerPutInt(s, p, &p, (uint32_t)r.value, (uint32_t)r.lb, (uint32_t)r.ub, r.aligned, r.ext); break;
    case Num::IntExt: rc = AsnPerPutIntExt(s, p, &p, (uint32_t)r.value, (uint32_t)r.lb, (uint32_t)r.ub, r.aligned, r.ext); break;
    case Num::Int64: rc = AsnPerPutInt64(s, p, &p, (uint64_t)r.value, (uint64_t)r.lb, r.ub, r.aligned, r.ext); break;
    case Num::Semi: rc = AsnPerPutInt64Sc(s, p, &p, (uint64_t)r.lb, r.value, r.aligned); break;
    case Num::Uncon: rc = AsnPerPutInt64Uc(s, p, &p, r.value, r.aligned); break;
    case Num::Len:
        rc = AsnPerPutLength(s, r.aligned, (uint32_t)r.value, (uint32_t)r.lb, (uint32_t)r.ub, p, &bits);
        p += bits;
        break;
    }
    // Storing the end in bitPos lets s.used() and the later decode-end check see exactly what was
    // written.
    s->bitPos = p;
    return rc;
}

// Each reader starts at r.startBit and moves s->bitPos itself; the unconstrained reader writes the
// signed value straight into *value.
uint32_t get_number(AsnBitStream *s, const NumRow &r, int64_t *value)
{
    uint32_t u = 0, rc = 0;
    uint64_t u64 = 0;
    s->bitPos = r.startBit;
    switch (r.kind) {
    case Num::Int: rc = AsnPerGetInt(s, &u, (uint32_t)r.lb, (uint32_t)r.ub, r.aligned, r.ext); *value = u; break;
    case Num::IntExt: rc = AsnPerGetIntExt(s, &u, (uint32_t)r.lb, (uint32_t)r.ub, r.aligned); *value = u; break;
    case Num::Int64: rc = AsnPerGetInt64(s, &u64, (uint64_t)r.lb, r.ub, r.aligned, r.ext); *value = (int64_t)u64; break;
    case Num::Semi: rc = AsnPerGetInt64Sc(s, (uint64_t)r.lb, &u64, r.aligned); *value = (int64_t)u64; break;
    case Num::Uncon: rc = AsnPerGetInt64Uc(s, value, r.aligned); break;
    case Num::Len: rc = AsnPerGetLength(s, r.aligned, &u, (uint32_t)r.lb, (uint32_t)r.ub); *value = u; break;
    }
    return rc;
}

TEST(Numbers, RowsEncodeAndDecode)
{
    for (const NumRow &r : kNumRows) {
        SCOPED_TRACE(std::string(r.name) + (r.x691 ? " (X.691)" : " (own form)"));
        Stream s(16);
        ASSERT_EQ(put_number(&s.s, r), 0u);
        EXPECT_EQ(s.used(), r.hex);
        uint32_t end = s.s.bitPos;
        int64_t v = 0;
        ASSERT_EQ(get_number(&s.s, r, &v), 0u);
        // A length of 16384 or more reads back as 16384, whatever value the row wrote.
        EXPECT_EQ(v, r.kind == Num::Len && r.value >= 16384 ? 16384 : r.value);
        // The reader must stop where the writer stopped.
        EXPECT_EQ(s.s.bitPos, end);
    }
}

TEST(Numbers, WriterFailuresLeaveThePosition)
{
    Stream s(1);
    uint32_t p = 0;
    // 9 lies above ub 7.
    EXPECT_EQ(AsnPerPutInt(&s.s, 0, &p, 9, 0, 7, 0, 0), ASN_ERR_ENC_RANGE);
    // 1 lies below lb 2, even with the extension bit allowed.
    EXPECT_EQ(AsnPerPutInt(&s.s, 0, &p, 1, 2, 7, 1, 0), ASN_ERR_ENC_RANGE);
    EXPECT_EQ(AsnPerPutIntExt(&s.s, 0, &p, 9, 0, 7, 1, 0), ASN_ERR_ENC_RANGE);
    // 9 lies below the semi-constrained lower bound 10.
    EXPECT_EQ(AsnPerPutInt64Sc(&s.s, 0, &p, 10, 9, 1), ASN_ERR_ENC_RANGE);
    // Starting at bit 4 of a one-octet buffer, the aligned two-octet field for 0..65535 pads to
    // the next octet and finds no room.
    EXPECT_EQ(AsnPerPutInt(&s.s, 4, &p, 1000, 0, 65535, 1, 0), ASN_ERR_BUF_FULL);
    // 1000 needs a length octet and two value octets, more than the single octet the buffer holds.
    EXPECT_EQ(AsnPerPutInt64Uc(&s.s, 0, &p, 1000, 1), ASN_ERR_BUF_FULL);
    // None of the failing writes above changed p.
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(AsnPerPutInt64(&s.s, 0, &p, 300, 0, 200, 0, 0), ASN_ERR_ENC_RANGE);
}

TEST(Numbers, ReaderFailureCodes)
{
    struct Case { const char *name; std::string in; uint32_t code; };
    uint32_t u;
    uint64_t u64;
    int64_t i64;
    auto S = [](const std::string &h) { return Stream(unhex(h)); };
    {   // extension bit 1: 14 in APER, 15 in UPER
        Stream a = S("80"), b = S("80");
        EXPECT_EQ(AsnPerGetInt(&a.s, &u, 0, 7, 1, 1), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetInt(&b.s, &u, 0, 7, 0, 1), ASN_ERR_DEC_RANGE);
    }
    {   // value above ub
        Stream a = S("E0");
        // UPER 0..5 takes 3 bits; E0 gives 111, that is 7, above 5.
        EXPECT_EQ(AsnPerGetInt(&a.s, &u, 0, 5, 0, 0), ASN_ERR_DEC_RANGE);
        Stream b = S("FF");
        // APER 1..255 is one octet; FF gives 255 + 1 = 256, above 255.
        EXPECT_EQ(AsnPerGetInt(&b.s, &u, 1, 255, 1, 0), ASN_ERR_DEC_RANGE);
    }
    {   // normally small number of 64 or more
        Stream a = S("80");
        EXPECT_EQ(AsnPerGetNormalSmallInt(&a.s, &u, 1), ASN_ERR_UNSUPPORTED);
    }
    {   // extensible INTEGER lengths: 5 needs a leading zero, above 4 refused
        Stream a = S("80050100000000"), b = S("8006"), c = S("8005000000002A");
        // A five-octet length is allowed only when the first content octet is zero; here it is 01.
        EXPECT_EQ(AsnPerGetIntExt(&a.s, &u, 0, 7, 1), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetIntExt(&b.s, &u, 0, 7, 1), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetIntExt(&c.s, &u, 0, 7, 1), 0u);
        EXPECT_EQ(u, 0x2Au);
        // a negative value (X.691's signed form) and a length of 0 have no
        // non-negative number to hand out
        Stream d = S("8001FF"), e = S("8000"), f = S("800480000000");
        // FF with its top bit set, like 80000000 in f, is negative in the signed form.
        EXPECT_EQ(AsnPerGetIntExt(&d.s, &u, 0, 7, 1), ASN_ERR_DEC_RANGE);
        EXPECT_EQ(AsnPerGetIntExt(&e.s, &u, 0, 7, 1), ASN_ERR_DEC_RANGE);
        EXPECT_EQ(AsnPerGetIntExt(&f.s, &u, 0, 7, 1), ASN_ERR_DEC_RANGE);
    }
    {   // general lengths: fragment counts 0 and above 4
        Stream a = S("C0"), b = S("C5"), c = S("C4");
        // C0 carries a fragment count of 0 and C5 a count of 5; only counts 1 to 4 are accepted.
        EXPECT_EQ(AsnPerGetGeneralLength(&a.s, 1, &u), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetGeneralLength(&b.s, 1, &u), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetGeneralLength(&c.s, 1, &u), 0u);
        // C4 gives a count of 4, and 4 × 16384 = 65536.
        EXPECT_EQ(u, 65536u);
    }
    {   // counts above 8 and data past the end
        Stream a = S("09"), b = S("0201"), c = S("09"), d = S("0400");
        // A count of 9 octets is more than a 64-bit value can hold.
        EXPECT_EQ(AsnPerGetInt64Uc(&a.s, &i64, 1), ASN_ERR_DEC_RANGE);
        // 02 announces two value octets, but only one follows.
        EXPECT_EQ(AsnPerGetInt64Uc(&b.s, &i64, 1), ASN_ERR_BUF_END);
        EXPECT_EQ(AsnPerGetInt64Sc(&c.s, 0, &u64, 1), ASN_ERR_DEC_RANGE);
        // Count 4 needs four octets after the count, but only 00 remains.
        EXPECT_EQ(AsnPerGetInt64Sc(&d.s, 0, &u64, 0), ASN_ERR_BUF_END);
    }
    {   // 64-bit APER above ub: 14; UPER: 15
        Stream a = S("00FF"), b = S("FF");
        EXPECT_EQ(AsnPerGetInt64(&a.s, &u64, 0, 200, 1, 0), ASN_ERR_UNSUPPORTED);
        EXPECT_EQ(AsnPerGetInt64(&b.s, &u64, 0, 200, 0, 0), ASN_ERR_DEC_RANGE);
    }
    {   // the length field of the 64-bit APER form past the end
        Stream a = S("");
        // The input is empty, so not even the length field can be read.
        EXPECT_EQ(AsnPerGetInt64(&a.s, &u64, 0, kU64Max, 1, 0), ASN_ERR_BUF_END);
    }
}

// Constrained whole numbers are read in one go when the input goes on well past
// them and bit by bit near its end: both must agree on every outcome.
TEST(Numbers, ConstrainedReadsAgreeNearTheEndOfInput)
{
    struct Form { uint32_t lb, ub; };
    // The ranges span a 1-bit field, a 3-bit field, just under and exactly one octet, 256 values
    // offset by 1, two octets, and a range wider than two octets.
    const Form forms[] = { { 0, 1 }, { 0, 7 }, { 3, 200 }, { 0, 254 }, { 0, 255 }, { 1, 256 },
                           { 0, 65535 }, { 100, 70000 } };
    const uint8_t patterns[] = { 0x00, 0x5A, 0x7F, 0xA5, 0xFF };
    for (const Form &f : forms)
        for (uint8_t aligned = 0; aligned < 2; aligned++)
            for (uint8_t ext = 0; ext < 2; ext++)
                for (uint32_t at = 0; at < 8; at++)
                    for (uint8_t fill : patterns) {
                        SCOPED_TRACE(testing::Message() << f.lb << ".." << f.ub << " aligned " << int(aligned)
                                                        << " ext " << int(ext) << " at " << at << " fill "
                                                        << int(fill));
                        // Sixteen octets leave ample input for every form, so this read is the
                        // reference outcome.
                        Stream longIn(16, fill);
                        longIn.s.bitPos = at;
                        uint32_t lv = 0, lrc = AsnPerGetInt(&longIn.s, &lv, f.lb, f.ub, aligned, ext);
                        // Inputs of 0 to 5 octets end close to the field, forcing reads near the
                        // end of input.
                        for (uint32_t size = 0; size <= 5; size++) {
                            Stream shortIn(size, fill);
                            shortIn.s.bitPos = at;
                            uint32_t sv = 0, src = AsnPerGetInt(&shortIn.s, &sv, f.lb, f.ub, aligned, ext);
                            // Running out of input is an allowed answer for a short buffer; any
                            // other result must match the long read.
                            if (src == ASN_ERR_BUF_END) continue;
                            EXPECT_EQ(src, lrc) << size;
                            EXPECT_EQ(sv, lv) << size;
                            if (src == 0) EXPECT_EQ(shortIn.s.bitPos, longIn.s.bitPos) << size;
                        }
                    }
}

// Writes at every bit offset read back, and leave the bits before them alone.
TEST(Numbers, ConstrainedWritesAtEveryOffset)
{
    struct Form { uint32_t lb, ub; };
    const Form forms[] = { { 0, 1 }, { 3, 200 }, { 0, 255 }, { 1, 256 }, { 0, 65535 }, { 100, 70000 } };
    for (const Form &f : forms)
        for (uint8_t aligned = 0; aligned < 2; aligned++)
            for (uint8_t ext = 0; ext < 2; ext++)
                for (uint32_t at = 0; at < 8; at++)
                    for (uint32_t value : { f.lb, (f.lb + f.ub) / 2, f.ub }) {
                        SCOPED_TRACE(testing::Message() << f.lb << ".." << f.ub << " aligned " << int(aligned)
                                                        << " ext " << int(ext) << " at " << at << " value " << value);
                        // Prefilling with 0xFF makes any write into the bits before the start
                        // offset visible.
                        Stream out(16, 0xFF);
                        uint32_t end = 0;
                        ASSERT_EQ(AsnPerPutInt(&out.s, at, &end, value, f.lb, f.ub, aligned, ext), 0u);
                        // The top `at` bits of the first octet must still be ones; for example, at
                        // 3, bytes[0] >> 5 must be 7.
                        EXPECT_EQ(out.bytes[0] >> (8 - at), 0xFFu >> (8 - at));
                        // Keeps only the octets the write touched, (end + 7) / 8, so the read must
                        // also succeed without extra input.
                        Stream in(std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + (end + 7) / 8));
                        in.s.bitPos = at;
                        uint32_t v = 0;
                        ASSERT_EQ(AsnPerGetInt(&in.s, &v, f.lb, f.ub, aligned, ext), 0u);
                        EXPECT_EQ(v, value);
                        EXPECT_EQ(in.s.bitPos, end);
                    }
}
