// Traps, access points and watch points on private copies of the BER and
// PER hand tables (traps stay on their descriptors for the life of the
// process, so the shared tables are left alone).
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "asn_ber_dec.h"
#include "asn_ber_enc.h"
#include "ber_tables.h"
#include "routine_harness.h"

using namespace orvane_test;

namespace {

// The library keeps trap records and member copies for the life of the
// process; the private tables below live for one test and give them back.
void drop_trap(AsnDescriptor *d)
{
    std::free(d->trap);
    d->trap = nullptr;
}

void drop_copy(AsnDescriptor *member, const AsnDescriptor *original)
{
    if (member == original) return;
    drop_trap(member);
    std::free(member);
}

// An Item SEQUENCE and a list of Items with members of their own.
struct BerCopy {
    AsnDescriptor item, items;
    AsnBerMemberDesc itemMembers[3], itemsMember[1];
    BerCopy()
    {
        item = g_BtDescriptors[BT_ITEM];
        items = g_BtDescriptors[BT_ITEMS];
        memcpy(itemMembers, item.members.ber, sizeof itemMembers);
        memcpy(itemsMember, items.members.ber, sizeof itemsMember);
        item.members.ber = itemMembers;
        items.members.ber = itemsMember;
        itemsMember[0].desc = &item;
    }
    ~BerCopy()
    {
        for (int i = 0; i < 3; i++) drop_copy(itemMembers[i].desc, g_BtDescriptors[BT_ITEM].members.ber[i].desc);
        drop_trap(&item);
        drop_trap(&items);
    }
};

// SEQUENCE { a INTEGER (0..255) OPTIONAL, b BOOLEAN } in PER.
struct PerCopy {
    AsnDescriptor seq;
    AsnCmMemberDesc members[2];
    PerCopy()
    {
        seq = g_HtKDescriptors[K_SEQNOEXT];
        memcpy(members, seq.members.cm, sizeof members);
        seq.members.cm = members;
    }
    ~PerCopy()
    {
        for (int i = 0; i < 2; i++) drop_copy(members[i].desc, g_HtKDescriptors[K_SEQNOEXT].members.cm[i].desc);
        drop_trap(&seq);
    }
};

struct Calls {
    std::vector<std::string> log;
};

void on_enc(const AsnDescriptor *, void *, AsnCtx *, uint32_t start, void *arg)
{
    static_cast<Calls *>(arg)->log.push_back("enc@" + std::to_string(start));
}
void on_dec(const AsnDescriptor *, void *, AsnCtx *, uint32_t start, void *arg)
{
    static_cast<Calls *>(arg)->log.push_back("dec@" + std::to_string(start));
}
void other_dec(const AsnDescriptor *, void *, AsnCtx *, uint32_t, void *) {}

struct Traps : testing::Test {
    void SetUp() override
    {
        install_hooks();
        ASSERT_EQ(CodecTrapInit(), 0u);
    }
    static BtItem item(uint16_t tac)
    {
        return BtItem{ { 0 }, tac, { { 1, 2, 3 } }, 0 };
    }
};

TEST_F(Traps, ArgumentsAndInitialisation)
{
    Codec c;
    BerCopy t;
    CodecTrapSpec spec{ 0, on_enc, on_dec, nullptr };
    g_codecTrapModule.initialised = 0;
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, &spec, 0), ASN_ERR_FAIL);
    // without a semaphore hook the handle is 0 and installing goes on unguarded
    EXPECT_EQ(CodecTrapInit(), 0u);
    EXPECT_EQ(g_codecTrapModule.semaphore, 0u);
    EXPECT_EQ(CodecTrapInit(), 0u);
    EXPECT_EQ(CodecTrapType(nullptr, &t.item, &spec, 0), ASN_ERR_FAIL);
    EXPECT_EQ(CodecTrapType(c.ctx, nullptr, &spec, 0), ASN_ERR_FAIL);
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, nullptr, 0), ASN_ERR_FAIL);
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, &spec, 4), ASN_ERR_FAIL);
    EXPECT_EQ(CodecTrapMember(c.ctx, &t.item, 999, &spec, 0), ASN_ERR_DECODE);
    EXPECT_EQ(t.item.trap, nullptr);
    EXPECT_EQ(CodecCreateAccessPoint(nullptr, nullptr, 0), ASN_ERR_FAIL);
    EXPECT_EQ(CodecCreateWatchPoint(c.ctx, nullptr, 0), ASN_ERR_FAIL);
    EXPECT_EQ(CodecPopWpCache(nullptr), nullptr);
}

TEST_F(Traps, ASlotTakesOnlyItsFirstCallbacks)
{
    Codec c;
    BerCopy t;
    CodecTrapSpec first{ 0x1234567800000000ull, on_enc, on_dec, nullptr }, other{ 0, on_enc, other_dec, nullptr };
    ASSERT_EQ(CodecTrapType(c.ctx, &t.item, &first, 0), 0u);
    uint32_t id = t.item.trap->slots[0].id, next = g_codecTrapModule.nextTrapId;
    EXPECT_EQ(next, id + 1);
    EXPECT_EQ(t.item.trap->slots[0].specHigh, 0x12345678u);
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, &other, 0), ASN_ERR_PARAM);
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, &first, 0), 0u);
    EXPECT_EQ(t.item.trap->slots[0].id, id);
    EXPECT_EQ(g_codecTrapModule.nextTrapId, next);
    EXPECT_EQ(CodecTrapType(c.ctx, &t.item, &other, 3), 0u);
    EXPECT_EQ(t.item.trap->slots[3].id, next);
}

TEST_F(Traps, FireOnlyInContextsThatRegisteredThem)
{
    Codec one, two;
    BerCopy t;
    Calls a, b;
    CodecTrapSpec spec{ 0, on_enc, on_dec, &a };
    ASSERT_EQ(CodecTrapType(one.ctx, &t.item, &spec, 0), 0u);
    BtItem v = item(0x0102);
    // the encode callback runs first and sees where the value starts
    std::string hex = two.enc(&t.item, &v, 1);
    EXPECT_EQ(hex, "300980020102810301020" "3");
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(one.enc(&t.item, &v, 1), hex);
    EXPECT_EQ(a.log, (std::vector<std::string>{ "enc@0" }));
    BtItem back;
    EXPECT_EQ(two.dec(&t.item, hex, &back, 1), 0u);
    EXPECT_EQ(a.log.size(), 1u);
    EXPECT_EQ(one.dec(&t.item, hex, &back, 1), 0u);
    EXPECT_EQ(a.log.back(), "dec@0");
    // the second context registers the same trap with its own argument
    spec.arg = &b;
    ASSERT_EQ(CodecTrapType(two.ctx, &t.item, &spec, 0), 0u);
    EXPECT_EQ(two.dec(&t.item, hex, &back, 1), 0u);
    EXPECT_EQ(b.log, (std::vector<std::string>{ "dec@0" }));
    EXPECT_EQ(a.log.size(), 2u);
}

TEST_F(Traps, AFailingDecodeCallsNoDecodeCallback)
{
    Codec c;
    BerCopy t;
    Calls calls;
    CodecTrapSpec spec{ 0, on_enc, on_dec, &calls };
    ASSERT_EQ(CodecTrapType(c.ctx, &t.item, &spec, 1), 0u);
    BtItem back;
    EXPECT_EQ(c.dec(&t.item, "30098002010281030102", &back, 1), ASN_ERR_BER_END);
    EXPECT_TRUE(calls.log.empty());
    // items of a list: each callback sees its item's start
    BtItems list{};
    list.count = 2;
    list.item[0] = item(0x0101);
    list.item[1] = item(0x0202);
    std::string hex = c.enc(&t.items, &list, 1);
    EXPECT_EQ(calls.log, (std::vector<std::string>{ "enc@16", "enc@104" }));
    calls.log.clear();
    EXPECT_EQ(c.dec(&t.items, hex, &list, 1), 0u);
    EXPECT_EQ(calls.log, (std::vector<std::string>{ "dec@16", "dec@104" }));
}

TEST_F(Traps, TheContextTableGrowsInBlocksOf64)
{
    Codec c;
    BerCopy t;
    CodecTrapSpec spec{ 0, on_enc, on_dec, nullptr };
    uint32_t saved = g_codecTrapModule.nextTrapId;
    g_codecTrapModule.nextTrapId = 100;
    ASSERT_EQ(CodecTrapType(c.ctx, &t.item, &spec, 0), 0u);
    EXPECT_EQ(c.ctx->trapCount, 128u);
    EXPECT_NE(c.ctx->traps[100], nullptr);
    EXPECT_EQ(c.ctx->traps[100]->desc, &t.item);
    g_codecTrapModule.nextTrapId = 130;
    ASSERT_EQ(CodecTrapType(c.ctx, &t.items, &spec, 0), 0u);
    EXPECT_EQ(c.ctx->trapCount, 192u);
    EXPECT_NE(c.ctx->traps[100], nullptr);
    g_codecTrapModule.nextTrapId = std::max(saved, 131u);
}

TEST_F(Traps, AccessPointsHandBackDecodedAddresses)
{
    Codec c;
    BerCopy t;
    void *last = nullptr, *none = nullptr;
    const CodecAccessPoint points[] = { { &last, &t.item }, { &none, nullptr } };
    ASSERT_EQ(CodecCreateAccessPoint(c.ctx, points, 2), 0u);
    BtItems list{};
    list.count = 2;
    list.item[0] = item(1);
    list.item[1] = item(2);
    std::string hex = c.enc(&t.items, &list, 1);
    EXPECT_EQ(last, nullptr);
    BtItems back;
    ASSERT_EQ(c.dec(&t.items, hex, &back, 1), 0u);
    EXPECT_EQ(last, &back.item[1]);
}

TEST_F(Traps, WatchPointsRecordStartBits)
{
    Codec c;
    BerCopy ber;
    PerCopy per;
    AsnDescriptor *plmn = ber.itemMembers[1].desc;
    const CodecWatchPoint points[] = {
        { 0x105, &ber.item, offsetof(BtItem, plmn) },  // index: the low byte, 5
        { 7, &per.seq, offsetof(HtPair, b) },
        { 9, nullptr, 0 },
    };
    ASSERT_EQ(CodecCreateWatchPoint(c.ctx, points, 3), 0u);
    // the member now points at a copy that codes like the descriptor
    AsnDescriptor *copy = ber.itemMembers[1].desc;
    ASSERT_NE(copy, plmn);
    EXPECT_EQ(copy->trap->origin, plmn);
    EXPECT_EQ(copy->csize, plmn->csize);
    EXPECT_EQ(plmn->trap, nullptr);
    // a second install does not copy again
    ASSERT_EQ(CodecCreateWatchPoint(c.ctx, points, 1), 0u);
    EXPECT_EQ(ber.itemMembers[1].desc, copy);

    std::vector<uint16_t> watch(CODEC_WATCH_ENTRIES, 0xFFFF);
    uint16_t *array = watch.data();
    CodecPushWpCache(c.ctx, &array);
    BtItem v = item(0x0102), back;
    std::string hex = c.enc(&ber.item, &v, 1);
    EXPECT_EQ(hex, "300980020102810301020" "3");
    ASSERT_EQ(c.dec(&ber.item, hex, &back, 1), 0u);
    EXPECT_EQ(watch[5], 48u);  // 30 09 80 02 01 02 | 81 ...
    EXPECT_EQ(memcmp(&back.plmn, &v.plmn, sizeof v.plmn), 0);
    HtPair p{ { 1 }, 7, 1 }, pb;
    std::string phex = c.enc(&per.seq, &p, 0);
    ASSERT_EQ(c.dec(&per.seq, phex, &pb, 0), 0u);
    EXPECT_EQ(watch[7], 9u);  // presence bit, then the 8-bit a
    EXPECT_EQ(CodecPopWpCache(c.ctx), array);
    EXPECT_EQ(c.ctx->wpCache, nullptr);
    // without a watch array nothing is recorded
    watch[5] = 0;
    ASSERT_EQ(c.dec(&ber.item, hex, &back, 1), 0u);
    EXPECT_EQ(watch[5], 0u);
}

}  // namespace
