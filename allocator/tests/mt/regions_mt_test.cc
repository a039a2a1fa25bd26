// Multi-thread build: region reservation and extension, span-record blocks,
// page states, the 2 GiB switch, shrinking, area release and record-pool batches.
#include <gtest/gtest.h>

#include <thread>

#include "growth.h"
#include "region_fixture.h"

namespace {

using wuq::AllocRegion;
constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kTiB4 = 1ull << 42;

// Builds the exact text expected on standard error for a refused mapping: the address as 16
// upper-case hex digits and the size in decimal.
std::string warning(uint64_t addr, uint64_t size) {
  char buf[160];
  snprintf(buf, sizeof buf, "WUQMalloc warning: Unable to map virtual memory (address=0x%016llX, size=%llu)\n",
           (unsigned long long)addr, (unsigned long long)size);
  return buf;
}

// With no mapping accepted, the first grow tries 63 candidates, m = 1 .. 63, each a 2 MiB request
// at slot_base + m * 4 TiB, and writes one warning per refusal before giving up.
TEST(RegionsMt, FirstReservationCandidatesAndSixtyThreeWarnings) {
  TestRegions t;
  FakeKernel k;
  AllocRegion* r = t.region(9);
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(k.maps.size(), 63u);
  ASSERT_EQ(k.writes.size(), 63u);
  for (unsigned m = 1; m <= 63; m++) {
    EXPECT_EQ(k.maps[m - 1].addr, r->slot_base + m * kTiB4);
    EXPECT_EQ(k.writes[m - 1], warning(r->slot_base + m * kTiB4, 2 * kMiB));
  }
  // Clearing the record shows that the second grow makes no attempt at all: a region whose
  // reservation failed is not tried again.
  k.maps.clear();
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  EXPECT_TRUE(k.maps.empty());
}

// With every mapping accepted, reservation lands on the first candidate, slot_base + 4 TiB, and
// its bounds are published in region_bounds.
TEST(RegionsMt, ReservationPublishesBoundsAndTakesTheStartOffset) {
  TestRegions t;
  FakeKernel k;
  k.accept_all = true;
  for (unsigned id : {7u, 9u, 2u, 19u, 20u}) {
    AllocRegion* r = t.region(id);
    ASSERT_TRUE(wuq::region_grow(&t.st, r, 1)) << id;
    EXPECT_EQ(r->base, r->slot_base + kTiB4);
    EXPECT_EQ(t.st.region_bounds[id].base, r->base);
    EXPECT_EQ(t.st.region_bounds[id].length, r->length);
    // Regions up to 18 with at least 8 units per granule begin at a start_offset below
    // min(per_granule, 1024); every other region begins at unit 0.
    const uint32_t per_granule = r->granule / r->unit_size;
    if (id <= 18 && per_granule >= 8) {
      EXPECT_LT(r->start_offset, std::min(per_granule, 1024u));
    } else {
      EXPECT_EQ(r->start_offset, 0u) << id;
    }
    // The units below start_offset are marked used and the 8 after them are free, so free and hint
    // both start past the offset.
    for (uint32_t u = 0; u < r->start_offset + 8; u++) EXPECT_EQ(t.bit(id, u), u < r->start_offset);
    EXPECT_EQ(r->free, r->total - r->start_offset);
    EXPECT_EQ(r->hint, r->start_offset);
    // region_of covers exactly [base, base + length): the last byte maps to the region and the
    // byte after it maps to none.
    EXPECT_EQ(wuq::region_of(&t.st, r->base + r->length - 1), r);
    EXPECT_EQ(wuq::region_of(&t.st, r->base + r->length), nullptr);
    EXPECT_EQ(r->release_page, id == 19 ? 4096u : 2 * kMiB);
  }
}

TEST(RegionsMt, SpanRecordBlocksFollowTheMappedUnits) {
  TestRegions t(65536);
  FakeKernel k;
  k.accept_all = true;
  std::vector<void*> records(65536, nullptr);
  AllocRegion* r = t.region(1);
  r->span_records = records.data();
  // Resetting the cursor makes record blocks start from the beginning of the metadata area.
  t.st.meta_cursor = wuq::kMetaCursorStart;
  // One 2 MiB block of 128-byte records covers 16,384 units at once.
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(r->spans_ready, 16384u);
  // Consecutive records lie 128 bytes apart, so one 2 MiB block holds 16,384 of them and the slot
  // after the block stays null.
  for (uint32_t i = 1; i < 16384; i++) ASSERT_EQ((char*)records[i] - (char*)records[i - 1], 128) << i;
  EXPECT_EQ(records[16384], nullptr);
  // An extension whose record mapping fails leaves spans_ready behind...
  k.accept_all = false;
  // Only the extension address is accepted, so the extension succeeds while the record-block
  // mapping is refused.
  k.accept.insert(r->base + r->length);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 20000));
  EXPECT_EQ(r->spans_ready, 16384u);
  EXPECT_GT(r->total, 20000u);
  EXPECT_EQ(records[16384], nullptr);
  // ...and the next one maps records from spans_ready up past the new total.
  k.accept_all = true;
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  EXPECT_GE(r->spans_ready, r->total);
  for (uint32_t i = 0; i < r->total; i++) ASSERT_NE(records[i], nullptr) << i;
}

TEST(RegionsMt, RunsMarkTheirGranules) {
  TestRegions t;
  AllocRegion* r = t.mapped(14, 2000);  // 65,664-byte units, 4 MiB granules
  uint32_t out[1];
  r->hint = 100;
  r->free = 2000;
  // Units 0 .. 103 are marked used and the hint is 100, so the first free 3-unit run starts at
  // unit 104.
  for (uint32_t u = 0; u < 104; u++) t.bitmaps[14][u >> 3] |= (uint8_t)(1u << (u & 7));
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 3, out, 1, false), 1);
  ASSERT_EQ(out[0], 104u);
  // Worked numbers: first = 104 * 65,664 / 4 MiB = 6,829,056 / 4,194,304 = 1, and last rounds the
  // end offset 107 * 65,664 = 7,026,048 up to granule 2; only granules 1 and 2 take state 3.
  const uint64_t first = 104ull * 65664 / (4 * kMiB), last = (107ull * 65664 + 4 * kMiB - 1) / (4 * kMiB);
  for (uint64_t g = 0; g < 8; g++) EXPECT_EQ(r->page_state[g], (g >= first && g <= last) ? 3 : 0) << g;
}

TEST(RegionsMt, TwoGibSwitchEnablesShrinkAndAreaRelease) {
  TestRegions t;
  // 0x7FFFFFFF is one byte short of 2 GiB, so no region switches on; the next single byte reaches
  // 2 GiB and switches every region on.
  wuq::count_mapped(&t.st, 0x7FFFFFFF);
  for (unsigned i = 0; i < wuq::kRegionCount; i++) {
    EXPECT_EQ(t.region(i)->shrink_enabled, 0);
    EXPECT_EQ(t.region(i)->area_release_enabled, 0);
  }
  wuq::count_mapped(&t.st, 1);
  for (unsigned i = 0; i < wuq::kRegionCount; i++) {
    EXPECT_EQ(t.region(i)->shrink_enabled, 1);
    EXPECT_EQ(t.region(i)->area_release_enabled, 1);
  }
}

// Another thread mapped and unmapped 8 MiB between this thread's addition
// and its read of the unmapped bytes: the process is no larger for that.
TEST(RegionsMt, MoreUnmappedThanMappedSeenRaisesNoPeak) {
  TestRegions t;
  // Unmapped bytes larger than the bytes just counted make the mapped total no larger, so the peak
  // stays 0 and nothing is enabled.
  t.st.unmapped_bytes = 8 * kMiB;
  wuq::count_mapped(&t.st, 4096);
  EXPECT_EQ(t.st.peak_bytes, 0u);
  for (unsigned i = 0; i < wuq::kRegionCount; i++) {
    EXPECT_EQ(t.region(i)->shrink_enabled, 0);
    EXPECT_EQ(t.region(i)->area_release_enabled, 0);
  }
}

TEST(RegionsMt, ShrinkOnlyAfterTheSwitchAndSlackGrows) {
  TestRegions t(16384);
  FakeKernel k;
  k.accept_all = true;
  AllocRegion* r = t.region(9);  // 2,176-byte units, 2 MiB granules
  // Region 9 starts with 4 MiB of minimum slack, while region 0 has none.
  EXPECT_EQ(r->min_slack, 4 * kMiB);
  EXPECT_EQ(t.region(0)->min_slack, 0u);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 16000));
  uint32_t out[1];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 40, out, 1, false), 1);
  const uint64_t before = r->length;
  // Before the switch, freeing with the shrink flag set leaves the mapped length unchanged.
  wuq::region_free_run(&t.st, r, out[0], 40, true, false);
  EXPECT_EQ(r->length, before);  // no shrink before the process was ever large
  // A 2 GiB peak followed by counting zero bytes is enough to trigger the switch.
  t.st.peak_bytes = 0x80000000;
  wuq::count_mapped(&t.st, 0);
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 40, out, 1, false), 1);
  wuq::region_free_run(&t.st, r, out[0], 40, true, false);
  EXPECT_LT(r->length, before);
  // The shrunk length is high_water units rounded up to whole 2 MiB granules; min_slack grows from
  // 4 to 6 MiB, and the last munmap releases the difference.
  EXPECT_EQ(r->length, (r->high_water * 2176ull + 2 * kMiB - 1) / (2 * kMiB) * (2 * kMiB));
  EXPECT_EQ(r->min_slack, 6 * kMiB);
  EXPECT_EQ(t.st.region_bounds[9].length, r->length);
  EXPECT_EQ(k.unmaps.back().second, before - r->length);
}

TEST(RegionsMt, LargeFreeAreaGoesBackOnceWithMadvFree) {
  TestRegions t(16384);
  FakeKernel k;
  // 16,384 * 16,512 = 270,532,608 bytes, exactly 129 granules of 2 MiB.
  AllocRegion* r = t.mapped(12, 16384);  // 16,512-byte units: 258 MiB
  r->area_release_enabled = 1;
  uint32_t out[1];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 8, out, 1, false), 1);
  wuq::region_free_run(&t.st, r, out[0], 8, false, true);
  ASSERT_EQ(k.advice.size(), 1u);
  EXPECT_EQ(std::get<2>(k.advice[0]), MADV_FREE);
  EXPECT_EQ(std::get<0>(k.advice[0]), r->base);
  const uint64_t g2 = 16384ull * 16512 / (2 * kMiB);
  // One MADV_FREE from base covers all g2 = 129 granules, and granule 0 is then marked state 2.
  EXPECT_EQ(std::get<1>(k.advice[0]), g2 * 2 * kMiB);
  EXPECT_EQ(r->page_state[0], 2);
  // Already returned: a second release in the same stretch advises nothing.
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 8, out, 1, false), 1);
  // With every granule already in state 2, the second free finds nothing left to advise.
  for (uint64_t g = 0; g < g2; g++) r->page_state[g] = 2;
  wuq::region_free_run(&t.st, r, out[0], 8, false, true);
  EXPECT_EQ(k.advice.size(), 1u);
}

TEST(RegionsMt, BatchOfFiveReturnsTheTwoHighest) {
  TestRegions t(65536);
  AllocRegion* r = t.mapped(20, 65536);
  std::vector<uint32_t> slots(64);
  std::vector<wuq::RunCacheEntry> entries(57);
  // Entry 3, which the batch call below names, starts with a count of 5 and its runs in slots 8 ..
  // 12.
  entries[3] = {8, 16, 5};
  uint32_t runs[5];
  // region_alloc_runs returns runs highest first, so runs[0] and runs[1] are the two highest.
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 3, runs, 5, false), 5);
  const uint32_t shuffled[5] = {runs[2], runs[4], runs[0], runs[3], runs[1]};
  for (int i = 0; i < 5; i++) slots[8 + i] = shuffled[i];
  // Freeing the batch returns runs[0] and runs[1] to the region and keeps the other three in slots
  // 8 .. 10 in descending order; 3 runs of 3 units stay used, leaving free at 65,536 - 9.
  wuq::region_free_batch(entries.data(), slots.data(), &t.st, 3);
  EXPECT_EQ(entries[3].count, 3);
  EXPECT_EQ(std::vector<uint32_t>(slots.begin() + 8, slots.begin() + 11),
            (std::vector<uint32_t>{runs[2], runs[3], runs[4]}));
  EXPECT_EQ(r->free, 65536u - 9);
  EXPECT_FALSE(t.bit(20, runs[0]));
  EXPECT_TRUE(t.bit(20, runs[4]));
  // Releasing every batch empties each entry and returns the region to fully free.
  wuq::region_free_all_batches(entries.data(), slots.data(), &t.st);
  EXPECT_EQ(entries[3].count, 0);
  EXPECT_EQ(r->free, 65536u);
}

// Three threads take 3-, 5- and 1-unit runs, up to 8 per round, and release the oldest 20 whenever
// they hold more than 40. Once everything is released, a full free count and an all-zero bitmap
// show that no concurrent update was lost or doubled.
TEST(RegionsMt, ConcurrentTakesAndReleasesStayConsistent) {
  TestRegions t(65536);
  AllocRegion* r = t.mapped(20, 65536);
  auto worker = [&](uint32_t n) {
    std::vector<uint32_t> held;
    uint32_t out[8];
    for (int round = 0; round < 300; round++) {
      const int got = wuq::region_alloc_runs(&t.st, r, n, out, 8, false);
      held.insert(held.end(), out, out + got);
      if (held.size() > 40) {
        for (size_t i = 0; i < 20; i++) wuq::region_free_run(&t.st, r, held[i], n, false, false);
        held.erase(held.begin(), held.begin() + 20);
      }
    }
    for (uint32_t u : held) wuq::region_free_run(&t.st, r, u, n, false, false);
  };
  std::thread a(worker, 3), b(worker, 5), c(worker, 1);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(r->free, 65536u);
  for (size_t i = 0; i < 65536 / 8; i++) ASSERT_EQ(t.bitmaps[20][i], 0) << i;
}

}  // namespace
