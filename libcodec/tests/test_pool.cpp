// Buffer pool: class mapping, misses, overflow buffers and the sweep.
#include <gtest/gtest.h>
#include "test_support.h"

using namespace orvane_test;

class Pool : public ::testing::Test {
protected:
    void SetUp() override { install_hooks(); }
};

TEST_F(Pool, MapsRequestsToClassesAndRecordsMisses)
{
    CodecPoolClass classes[] = { { 64, 1 }, { 128, 2 }, { 256, 1 } };
    AsnBufferPool *pool = AsnCreateBufferPool(classes, 3);
    ASSERT_NE(pool, nullptr);
    void *a = AsnAllocBuffer(pool, 64);            // class 0
    ASSERT_NE(a, nullptr);
    void *b = AsnAllocBuffer(pool, 10);            // class 0 is empty: class 1
    ASSERT_NE(b, nullptr);
    AsnBufferStats *st = AsnGetBufferStats(pool);
    // A request that finds its class empty is a miss: missCount becomes 1, missRing records class
    // index 0, and missed is set until the next sweep clears it.
    EXPECT_EQ(st->missCount, 1);
    EXPECT_EQ(st->missRing[0], 0);
    EXPECT_EQ(st->missed, 1);
    // 65 bytes is over 64, so this maps straight to class 1, which still has a buffer free; no
    // miss is recorded and missCount stays 1.
    void *c = AsnAllocBuffer(pool, 65);            // class 1
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(st->missCount, 1);
    AsnScanBufferPool(pool);
    EXPECT_EQ(st->missed, 0);
    EXPECT_EQ(st->missCount, 1);
    // Buffers are usable over their full size and come back to their class.
    memset(a, 0xAA, 64);
    memset(c, 0xBB, 128);
    AsnFreeBuffer(pool, a);
    // The freed buffer goes back to class 0, so the next small request gets the same pointer.
    EXPECT_EQ(AsnAllocBuffer(pool, 1), a);
    AsnFreeBuffer(pool, b);
    AsnFreeBuffer(pool, c);
    AsnDestroyBufferPool(pool);
}

TEST_F(Pool, OverflowBuffersAreLimitedAndSweptTwice)
{
    CodecPoolClass classes[] = { { 64, 1 } };
    AsnBufferPool *pool = AsnCreateBufferPool(classes, 1);
    ASSERT_NE(pool, nullptr);
    std::vector<void *> big;
    // With a single 64-byte class, each 1000-byte request is served by an overflow buffer; fifteen
    // succeed and the sixteenth returns null.
    for (int i = 0; i < 15; i++) {
        big.push_back(AsnAllocBuffer(pool, 1000));
        ASSERT_NE(big.back(), nullptr);
    }
    EXPECT_EQ(AsnAllocBuffer(pool, 1000), nullptr);  // the sixteenth
    AsnFreeBuffer(pool, big[0]);
    int frees = g_frees;
    // Release takes two sweeps: the first only marks, and the second frees, which shows in both
    // released and g_frees.
    AsnScanBufferPool(pool);                          // marks 14
    EXPECT_EQ(AsnGetBufferStats(pool)->released, 0u);
    AsnScanBufferPool(pool);                          // releases them
    EXPECT_EQ(AsnGetBufferStats(pool)->released, 14u);
    EXPECT_EQ(g_frees - frees, 14);
    // Once the sweep has released them, overflow requests succeed again.
    EXPECT_NE(AsnAllocBuffer(pool, 1000), nullptr);
    AsnScanBufferPool(pool);
    AsnScanBufferPool(pool);
    AsnDestroyBufferPool(pool);
}

TEST_F(Pool, RefusesBadClasses)
{
    CodecPoolClass empty[] = { { 64, 0 } };
    EXPECT_EQ(AsnCreateBufferPool(empty, 1), nullptr);
    // Fault mend: class 1 must hold 128 bytes, or a 100-byte request would
    // get a 70-byte buffer.
    CodecPoolClass small[] = { { 64, 1 }, { 70, 1 } };
    EXPECT_EQ(AsnCreateBufferPool(small, 2), nullptr);
    // A pool with no classes is still created and serves every request from overflow, but a
    // zero-byte request returns null.
    AsnBufferPool *none = AsnCreateBufferPool(nullptr, 0);
    ASSERT_NE(none, nullptr);                          // every request from overflow
    void *p = AsnAllocBuffer(none, 8);
    EXPECT_NE(p, nullptr);
    AsnFreeBuffer(none, p);
    EXPECT_EQ(AsnAllocBuffer(none, 0), nullptr);
    AsnDestroyBufferPool(none);
    EXPECT_EQ(AsnAllocBuffer(nullptr, 8), nullptr);
    EXPECT_EQ(AsnGetBufferStats(nullptr), nullptr);
}

TEST(System, VersionAndHooks)
{
    AsnProductVersion v;
    EXPECT_EQ(Asn1GetProductVersion(nullptr), 1u);
    EXPECT_EQ(Asn1GetProductVersion(&v), 0u);
    EXPECT_STREQ(v.product, "Halvern Vortiq");
    EXPECT_STREQ(v.packageVersion, "2.3.1");
    EXPECT_EQ(AsnSystemImplement(nullptr), 0u);
    EXPECT_EQ(g_asnLocalPid, 386u);
    EXPECT_EQ(g_asn[0], 1);
    // g_asnBitsOfValue[n] is the bit width of n, with 0 still taking one bit: 2 needs 2, 127 needs
    // 7, 255 needs 8.
    EXPECT_EQ(g_asnBitsOfValue[0], 1);
    EXPECT_EQ(g_asnBitsOfValue[1], 1);
    EXPECT_EQ(g_asnBitsOfValue[2], 2);
    EXPECT_EQ(g_asnBitsOfValue[127], 7);
    EXPECT_EQ(g_asnBitsOfValue[255], 8);
}
