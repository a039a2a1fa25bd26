// Region growth and shrinking against a scripted kernel: candidate order,
// misplaced mappings, warning lines, growth sizes, huge pages, start offsets.
#include <gtest/gtest.h>

#include "growth.h"
#include "region_fixture.h"

namespace {

using wuq::AllocRegion;
constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kTiB = 1ull << 40;

// The exact line expected for one refused address. The address is printed as 16 upper-case hex
// digits and the size in decimal; tests compare the recorded writes with it byte for byte.
std::string warning(uint64_t addr, uint64_t size) {
  char buf[160];
  snprintf(buf, sizeof buf, "WUQMalloc warning: Unable to map virtual memory (address=0x%016llX, size=%llu)\n",
           (unsigned long long)addr, (unsigned long long)size);
  return buf;
}

// The fake kernel accepts only slot_base + 1 TiB, so a single mapping proves that this is the
// first address tried.
TEST(Growth, FirstReservationTriesOneTebibyteAboveTheSlotFirst) {
  TestRegions t;
  FakeKernel k;
  AllocRegion* r = t.region(2);
  k.accept.insert(r->slot_base + kTiB);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(k.maps.size(), 1u);
  EXPECT_EQ(k.maps[0].addr, r->slot_base + kTiB);
  EXPECT_EQ(r->base, r->slot_base + kTiB);
  EXPECT_EQ(r->length, 2 * kMiB);  // 8 units of 32,896 bytes, rounded up to 2 MiB
  // 2,097,152 / 32,896 is 63.75, so 63 whole units; free equals total because nothing has been
  // taken yet.
  EXPECT_EQ(r->total, (uint32_t)(2 * kMiB / 32896));
  EXPECT_EQ(r->free, r->total);
  EXPECT_EQ(r->release_page, 2 * kMiB);
  EXPECT_EQ(t.st.mapped_bytes - t.st.unmapped_bytes, 2 * kMiB);
  // Success writes no warning line.
  EXPECT_TRUE(k.writes.empty());
}

// Candidates at 1, 2 and 3 TiB land at the foreign address and are unmapped. The fourth fits, and
// no line is written because a later candidate succeeded.
TEST(Growth, MisplacedMappingsAreUnmappedUntilACandidateFits) {
  TestRegions t;
  FakeKernel k;
  AllocRegion* r = t.region(3);
  k.elsewhere = 0x7F0000000000ull;
  k.accept.insert(r->slot_base + 4 * kTiB);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(k.maps.size(), 4u);
  for (unsigned m = 1; m <= 4; m++) EXPECT_EQ(k.maps[m - 1].addr, r->slot_base + m * kTiB);
  ASSERT_EQ(k.unmaps.size(), 3u);
  for (auto& u : k.unmaps) EXPECT_EQ(u.first, 0x7F0000000000ull);
  EXPECT_EQ(t.st.mapped_bytes - t.st.unmapped_bytes, r->length);
  EXPECT_EQ(t.st.current_bytes, r->length);
  EXPECT_TRUE(k.writes.empty());
}

// With nothing accepted, all 255 candidates (m TiB above slot_base, m = 1 to 255) are tried, each
// with one line carrying the first mapping's size. may_grow is cleared, so the second call neither
// maps nor writes.
TEST(Growth, AllCandidatesRefusedWritesOneLineEachThenStops) {
  TestRegions t;
  FakeKernel k;
  AllocRegion* r = t.region(1);
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(k.writes.size(), 255u);
  const uint64_t size = k.maps[0].len;
  for (unsigned m = 1; m <= 255; m++) EXPECT_EQ(k.writes[m - 1], warning(r->slot_base + m * kTiB, size));
  EXPECT_EQ(r->may_grow, 0);
  k.maps.clear();
  k.writes.clear();
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  EXPECT_TRUE(k.maps.empty());
  EXPECT_TRUE(k.writes.empty());
}

// A request for 65 units from a fixture built with 64 fails before any mapping, and growth stays
// allowed.
TEST(Growth, MoreUnitsThanCapacityFailsQuietly) {
  TestRegions t(64);
  FakeKernel k;
  AllocRegion* r = t.region(2);
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 65));
  EXPECT_TRUE(k.maps.empty());
  EXPECT_TRUE(k.writes.empty());
  EXPECT_EQ(r->may_grow, 1);
}

TEST(Growth, ExtensionAtTheEndAndItsFailures) {
  TestRegions t(100000);
  FakeKernel k;
  k.accept_all = true;
  AllocRegion* r = t.region(2);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  // The extension is expected to be mapped exactly at this end address.
  const uint64_t end = r->base + r->length;
  const uint32_t total0 = r->total;
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 200));  // 200 units: 6,579,200 bytes -> 8 MiB
  EXPECT_EQ(k.maps.back().addr, end);
  EXPECT_EQ(k.maps.back().len, 8 * kMiB);
  // 2 MiB from the first reservation plus the 8 MiB extension; total becomes 10,485,760 / 32,896 =
  // 318 units.
  EXPECT_EQ(r->length, 10 * kMiB);
  EXPECT_EQ(r->grow_count, 1);
  EXPECT_EQ(r->total, (uint32_t)(10 * kMiB / 32896));
  EXPECT_EQ(r->free, r->total);
  EXPECT_GT(r->total, total0);

  // The plain mapping returning null: false, no line, growth still allowed.
  k.accept_all = false;
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  EXPECT_TRUE(k.writes.empty());
  EXPECT_EQ(r->may_grow, 1);

  // Placed elsewhere: unmapped, one line for the asked address, growth stops.
  k.elsewhere = 0x7E0000000000ull;
  // The warning carries this end address and one unit rounded up to 2 MiB.
  const uint64_t asked = r->base + r->length;
  EXPECT_FALSE(wuq::region_grow(&t.st, r, 1));
  ASSERT_EQ(k.writes.size(), 1u);
  EXPECT_EQ(k.writes[0], warning(asked, 2 * kMiB));
  EXPECT_EQ(k.unmaps.back().first, 0x7E0000000000ull);
  EXPECT_EQ(r->may_grow, 0);
}

TEST(Growth, StepFollowsPeakUse) {
  // size = max(8 units, n units, unit * peak >> s), each rounded up to 2 MiB;
  // s = 4 when peak >= 2 * high water, 6 when 3 * peak >= 4 * high water, else 7.
  struct Case {
    uint32_t peak, high;
    uint64_t want;
  } cases[] = {
      {8000, 4000, (8000ull * 32896 >> 4) + 2 * kMiB - 1},
      {8000, 6000, (8000ull * 32896 >> 6) + 2 * kMiB - 1},
      {8000, 7000, (8000ull * 32896 >> 7) + 2 * kMiB - 1},
  };
  // Worked steps: with peak 8000 and high water 4000, s = 4 gives 16,448,000 bytes, or 16 MiB.
  // With 6000, s = 6 gives 4,112,000 bytes, or 4 MiB. With 7000, s = 7 gives 2,056,000 bytes, or 2
  // MiB. The max keeps the 2 MiB floor.
  for (const Case& c : cases) {
    TestRegions t(100000);
    FakeKernel k;
    k.accept_all = true;
    AllocRegion* r = t.region(2);
    ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
    // Set after the first reservation so that only the extension takes its step from them.
    r->peak_high_water = c.peak;
    r->high_water = c.high;
    ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
    EXPECT_EQ(k.maps.back().len, std::max<uint64_t>(2 * kMiB, c.want & ~(2 * kMiB - 1)))
        << c.peak << "/" << c.high;
  }
}

TEST(Growth, StartOffsetUnitsAreTakenAtTheFirstReservation) {
  TestRegions t(100000);
  FakeKernel k;
  k.accept_all = true;
  AllocRegion* r = t.region(2);
  r->start_offset = 130;  // two runs of 56, then 18
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  // 2,097,152 + 130 * 32,896 = 6,373,632 bytes, rounded up to 8 MiB.
  EXPECT_EQ(r->length, (2 * kMiB + 130ull * 32896 + 2 * kMiB - 1) & ~(2 * kMiB - 1));
  // Units 0 to 129 are marked taken; units 130 to 139 stay free.
  for (uint32_t u = 0; u < 140; u++) EXPECT_EQ(t.bit(2, u), u < 130) << u;
  EXPECT_EQ(r->free, r->total - 130);
  uint32_t out[1];
  // The first run handed out starts right after the offset units.
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 1, out, 1, false), 1);
  EXPECT_EQ(out[0], 130u);
}

TEST(Growth, StartOffsetFormula) {
  for (unsigned cpu : {0u, 1u, 7u, 63u})
    for (unsigned k = 0; k < 4; k++) {
      const uint32_t unit = wuq::kRegionSpecs[k].unit_size;
      const uint64_t v = cpu * 0x1833B263ull + 0x295C1941ull + k * 0x231B9921ull;
      EXPECT_EQ(wuq::start_offset_for(cpu, k, unit), v % ((16 << 20) / unit));
      // Region 2's 32,896-byte unit fits 510 positions into 16 MiB, so its offset stays below 510.
      EXPECT_LT(wuq::start_offset_for(cpu, k, unit), k == 2 ? 510u : (k == 3 ? 63u : 124u));
    }
}

TEST(Growth, HugePagesWithinTheBudgetAndBackOnShrink) {
  TestRegions t(100000);
  FakeKernel k;
  k.accept_all = true;
  t.st.huge_page_budget = 3;
  AllocRegion* r = t.region(2);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));  // 2 MiB: one huge page
  EXPECT_TRUE(k.maps.back().flags & MAP_HUGETLB);
  EXPECT_EQ(t.st.huge_page_budget, 2u);
  EXPECT_EQ(t.st.huge_pages_in_use, 1u);
  EXPECT_EQ(t.huge[2][0] & 1, 1);
  // 500 units need 16 MiB, which is eight huge pages; the budget holds only two, so plain pages
  // are used and the budget stays as it is.
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 500));  // 16 MiB: beyond the budget -> plain pages
  EXPECT_FALSE(k.maps.back().flags & MAP_HUGETLB);
  EXPECT_EQ(t.st.huge_page_budget, 2u);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 70));  // 4 MiB: two huge pages
  EXPECT_TRUE(k.maps.back().flags & MAP_HUGETLB);
  EXPECT_EQ(t.st.huge_page_budget, 0u);
  // Page 0 comes from the first reservation and pages 1 to 8 from the 16 MiB growth. The 4 MiB
  // growth is pages 9 and 10, which are bits 1 and 2 of the second byte.
  EXPECT_EQ(t.huge[2][1], 0x06);  // pages 9 and 10 of the region
  // Refused huge pages fall back to plain ones at the same address.
  t.st.huge_page_budget = 1;
  k.refuse_huge = true;
  const uint64_t at = r->base + r->length;
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1));
  EXPECT_EQ(k.maps.back().addr, at);
  EXPECT_FALSE(k.maps.back().flags & MAP_HUGETLB);
  t.st.huge_page_budget = 0;
  // Nothing in use: the shrink cuts the tail and returns its huge pages.
  r->high_water = r->peak_high_water = 0;
  ASSERT_TRUE(wuq::region_shrink(&t.st, r));
  EXPECT_EQ(r->length, 2 * kMiB);  // nothing used: only the slack of 8 units (2 MiB) stays
  // The budget was zero before the shrink, so the two returned pages are those of the cut 4 MiB
  // growth; page 0 stays in use.
  EXPECT_EQ(t.st.huge_page_budget, 2u);
  EXPECT_EQ(t.st.huge_pages_in_use, 1u);
  EXPECT_EQ(t.huge[2][1], 0);
  EXPECT_EQ(t.huge[2][0], 1);
}

TEST(Shrink, LeavesUsedExtentPlusSlackAndNeverTouchesSmallRegions) {
  TestRegions t(100000);
  FakeKernel k;
  k.accept_all = true;
  AllocRegion* r = t.region(2);
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 300));  // 10,027,008 bytes -> 10 MiB
  ASSERT_EQ(r->length, 10 * kMiB);
  EXPECT_FALSE(wuq::region_shrink(&t.st, r));  // 10 MiB or less: untouched
  ASSERT_TRUE(wuq::region_grow(&t.st, r, 1000));
  const uint64_t before = r->length;
  r->high_water = 100;
  r->peak_high_water = 1000;  // s = 4: slack = 1000 * 32896 >> 4 -> 2 MiB
  // 100 * 32,896 = 3,289,600 bytes, rounded up to 4 MiB. The slack, 2,056,000 bytes, rounds up to
  // 2 MiB, so 6 MiB remain.
  const uint64_t used = (100ull * 32896 + 2 * kMiB - 1) & ~(2 * kMiB - 1);
  const uint64_t slack = ((1000ull * 32896 >> 4) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
  ASSERT_TRUE(wuq::region_shrink(&t.st, r));
  EXPECT_EQ(r->length, used + slack);
  // The cut starts at the new end and covers everything behind it.
  EXPECT_EQ(k.unmaps.back().first, r->base + r->length);
  EXPECT_EQ(k.unmaps.back().second, before - r->length);
  EXPECT_EQ(r->shrink_count, 1);
  // 6,291,456 / 32,896 gives 191 whole units.
  EXPECT_EQ(r->total, (uint32_t)(r->length / 32896));
  EXPECT_EQ(r->free, r->total);
  EXPECT_EQ(r->may_grow, 1);
  EXPECT_EQ(t.st.current_bytes, r->length);
}

}  // namespace
