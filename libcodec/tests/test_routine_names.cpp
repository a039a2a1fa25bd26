// The routines of the routine-name tree (asn_routines.def): every path of
// every rule word is declared from the list, links and is exported under its
// name, and the lookup tables by name hold exactly the list's PER and TLV
// routines in its order. The compiler's tree is held against the same list
// in tessar-ercfg.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "asn_ber_dec.h"
#include "asn_ber_enc.h"
#include "test_support.h"

namespace {
struct Named {
    std::string rule, path;
    AsnTypeRoutine enc, dec;
};
// Taking the address of each routine through the headers the generated
// tables include: a name on the list that no header declares, or that the
// library does not define, stops this test from building.
const Named kListed[] = {
#define ASN_ROUTINE(rule, path) { #rule, #path, Asn##rule##Encode##path, Asn##rule##Decode##path },
#include "asn_routines.def"
#undef ASN_ROUTINE
};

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

TEST(RoutineNames, EveryListedRoutineIsExportedUnderItsName)
{
    void *lib = library();
    for (const Named &n : kListed) {
        SCOPED_TRACE(n.rule + n.path);
        const std::pair<std::string, AsnTypeRoutine> both[] = { { "Encode", n.enc }, { "Decode", n.dec } };
        for (const auto &[word, routine] : both) {
            const std::string name = "Asn" + n.rule + word + n.path;
            void *sym = dlsym(lib, name.c_str());
            EXPECT_NE(sym, nullptr) << name;
            EXPECT_EQ(sym, (void *)routine) << name;
        }
    }
    dlclose(lib);
}

TEST(RoutineNames, LookupTablesFollowTheList)
{
    uint32_t perCount = 0, tlvCount = 0;
    const AsnErCfgEntry *per = AsnErCfgFetchPer(&perCount), *tlv = AsnErCfgFetchTlv(&tlvCount);
    ASSERT_EQ(perCount, 96u);
    ASSERT_EQ(tlvCount, 32u);
    std::vector<const AsnErCfgEntry *> entries;
    for (uint32_t i = 0; i < perCount; i++) entries.push_back(&per[i]);
    for (uint32_t i = 0; i < tlvCount; i++) entries.push_back(&tlv[i]);
    std::vector<const Named *> looked;
    for (const Named &n : kListed) {
        if (n.rule == "Per" || n.rule == "Tlv") looked.push_back(&n);
    }
    ASSERT_EQ(entries.size(), 2 * looked.size());
    for (size_t i = 0; i < looked.size(); i++) {
        const Named &n = *looked[i];
        SCOPED_TRACE(n.rule + n.path);
        const AsnErCfgEntry *e = entries[2 * i], *d = entries[2 * i + 1];
        EXPECT_EQ(e->name, "Asn" + n.rule + "Encode" + n.path);
        EXPECT_EQ(d->name, "Asn" + n.rule + "Decode" + n.path);
        EXPECT_EQ(e->routine, n.enc);
        EXPECT_EQ(d->routine, n.dec);
    }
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
