// Every PER path of the routine-name tree links as an encoder and a decoder
// (the TLV, EPER and BER names are declared for the tables; their routines
// belong to a later step).
#include <gtest/gtest.h>
#include "test_support.h"

namespace {
struct Named {
    const char *path;
    AsnTypeRoutine enc, dec;
};
#define ASN_ROUTINE(rule, path) ASN_ROUTINE_##rule(path)
#define ASN_ROUTINE_Per(path) { #path, AsnPerEncode##path, AsnPerDecode##path },
#define ASN_ROUTINE_Tlv(path)
#define ASN_ROUTINE_Eper(path)
#define ASN_ROUTINE_Ber(path)
const Named kPer[] = {
#include "asn_routines.def"
};
}  // namespace

TEST(RoutineNames, EveryPerPathLinks)
{
    EXPECT_EQ(std::size(kPer), 48u);
    for (const Named &n : kPer) {
        EXPECT_NE(n.enc, nullptr) << n.path;
        EXPECT_NE(n.dec, nullptr) << n.path;
    }
}
