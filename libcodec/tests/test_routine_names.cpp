// The routines of the routine-name tree (asn_routines.def): every PER and
// TLV path links, the lookup tables by name hold exactly the list's PER and
// TLV routines in its order, and each entry is the exported symbol of its
// name. The compiler's tree is held against the same list in tessar-ercfg.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "test_support.h"

namespace {
struct Named {
    std::string rule, path;
    AsnTypeRoutine enc, dec;
};
#define ASN_ROUTINE(rule, path) ASN_ROUTINE_##rule(path)
#define ASN_ROUTINE_Per(path) { "Per", #path, AsnPerEncode##path, AsnPerDecode##path },
#define ASN_ROUTINE_Tlv(path) { "Tlv", #path, AsnTlvEncode##path, AsnTlvDecode##path },
#define ASN_ROUTINE_Eper(path)
#define ASN_ROUTINE_Ber(path)
const Named kLinked[] = {
#include "asn_routines.def"
};
#undef ASN_ROUTINE

// liborvane itself, to look its symbols up in.
void *library()
{
    Dl_info info{};
    EXPECT_NE(dladdr((void *)&AsnErCfgSearchAction, &info), 0);
    void *h = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr) << info.dli_fname;
    return h;
}
}  // namespace

TEST(RoutineNames, LookupTablesFollowTheList)
{
    uint32_t perCount = 0, tlvCount = 0;
    const AsnErCfgEntry *per = AsnErCfgFetchPer(&perCount), *tlv = AsnErCfgFetchTlv(&tlvCount);
    ASSERT_EQ(perCount, 96u);
    ASSERT_EQ(tlvCount, 32u);
    std::vector<const AsnErCfgEntry *> entries;
    for (uint32_t i = 0; i < perCount; i++) entries.push_back(&per[i]);
    for (uint32_t i = 0; i < tlvCount; i++) entries.push_back(&tlv[i]);
    ASSERT_EQ(entries.size(), 2 * std::size(kLinked));
    void *lib = library();
    for (size_t i = 0; i < std::size(kLinked); i++) {
        const Named &n = kLinked[i];
        SCOPED_TRACE(n.rule + n.path);
        const AsnErCfgEntry *e = entries[2 * i], *d = entries[2 * i + 1];
        EXPECT_EQ(e->name, "Asn" + n.rule + "Encode" + n.path);
        EXPECT_EQ(d->name, "Asn" + n.rule + "Decode" + n.path);
        EXPECT_EQ(e->routine, n.enc);
        EXPECT_EQ(d->routine, n.dec);
        for (const AsnErCfgEntry *x : { e, d }) {
            void *sym = dlsym(lib, x->name);
            EXPECT_NE(sym, nullptr) << x->name;
            EXPECT_EQ(sym, (void *)x->routine) << x->name;
        }
    }
    dlclose(lib);
}

TEST(RoutineNames, Search)
{
    struct Row {
        const char *name;
        AsnTypeRoutine want;
    };
    const Row rows[] = {
        { "AsnPerDecodeSequence", AsnPerDecodeSequence },    // not SequenceKey or SequenceBald
        { "AsnPerEncodeIntAperFixed", AsnPerEncodeIntAperFixed },
        { "AsnPerDecodeSlcStru", AsnPerDecodeSlcStru },
        { "AsnTlvDecodeNull", AsnTlvDecodeNull },            // after the PER table
        { "AsnTlvEncodeSequenceTaggedWhen", AsnTlvEncodeSequenceTaggedWhen },
        { "AsnBerDecodeBool", nullptr },                      // exported, but BER is not looked up
        { "AsnEperDecodeIntU8", nullptr },
        { "AsnPerDecodeSet", nullptr },                       // PER routines outside the tree
        { "AsnPerDecodeNullPdu", nullptr },
        { "AsnPerDecodeIntDummy", nullptr },
        { "AsnTlvDecodeCharStringBcd", nullptr },
        { "asnperdecodesequence", nullptr },
        { "", nullptr },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AsnErCfgSearchAction(r.name), r.want);
    }
    EXPECT_EQ(AsnErCfgSearchAction(nullptr), nullptr);
    uint32_t n = 0;
    const AsnErCfgEntry *tlv = AsnErCfgFetchTlv(&n);
    EXPECT_EQ(AsnErCfgSearchInConfig(tlv, n, "AsnTlvDecodeNull"), AsnTlvDecodeNull);
    EXPECT_EQ(AsnErCfgSearchInConfig(tlv, n, "AsnPerDecodeNull"), nullptr);
    EXPECT_EQ(AsnErCfgSearchInConfig(tlv, 0, "AsnTlvDecodeNull"), nullptr);
    EXPECT_EQ(AsnErCfgSearchInConfig(tlv, n - 1, "AsnTlvDecodeNull"), nullptr);  // the last entry
    EXPECT_EQ(AsnErCfgFetchPer(nullptr), AsnErCfgFetchPer(&n));
}
