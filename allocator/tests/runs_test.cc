// Run searches over synthetic bitmaps, cross-checked against a plain
// first-fit search: every run length 1 to 56, the `total` bound, runs across
// byte boundaries, long runs.
#include <gtest/gtest.h>

#include <random>

#include "mapping.h"
#include "region_fixture.h"

namespace {

using wuq::AllocRegion;

// First unit u >= 8 * (hint / 8) with units u .. u + n - 1 free and u + n <= total.
int64_t reference_first_fit(const std::vector<uint8_t>& bm, uint32_t hint, uint32_t total, uint32_t n) {
  for (uint64_t u = 8 * (hint / 8); u + n <= total; u++) {
    bool ok = true;
    for (uint64_t i = u; i < u + n && ok; i++) ok = !((bm[i >> 3] >> (i & 7)) & 1);
    if (ok) return (int64_t)u;
  }
  return -1;
}

TEST(Runs, EmptyRegionYieldsConsecutiveRunsForEveryLength) {
  for (uint32_t n = 1; n <= 56; n++) {
    TestRegions t;
    AllocRegion* r = t.mapped(2, 1000);
    uint32_t out[5];
    ASSERT_EQ(wuq::run_allocator(n)(r, out, 5), 5) << n;
    for (uint32_t j = 0; j < 5; j++) EXPECT_EQ(out[j], j * n) << "n=" << n;
    EXPECT_EQ(r->free, 1000 - 5 * n);
    EXPECT_EQ(r->high_water, 5 * n);
    EXPECT_EQ(r->peak_high_water, 5 * n);
    for (uint32_t u = 0; u < 6 * n; u++) ASSERT_EQ(t.bit(2, u), u < 5 * n) << "n=" << n << " u=" << u;
    EXPECT_EQ(r->hint, n == 1 ? 4u : 0u);  // only the single-unit search moves the hint
  }
}

TEST(Runs, RandomBitmapsMatchFirstFit) {
  std::mt19937 rng(11);
  for (uint32_t n = 1; n <= 56; n++) {
    for (int trial = 0; trial < 12; trial++) {
      TestRegions t(2048);
      const uint32_t total = 1500 + rng() % 500;
      AllocRegion* r = t.mapped(2, total);
      // Clusters of used units with free gaps of varying length.
      const unsigned density = 1 + trial % 4;
      for (uint32_t u = 0; u < total;) {
        const uint32_t used = rng() % (8 * density);
        const uint32_t gap = rng() % (n + 8);
        t.set_bits(2, u, std::min(used, total - u));
        u += used + gap;
      }
      r->hint = (trial & 1) ? 0 : rng() % 64;
      for (uint32_t u = 0; u < 8 * (r->hint / 8); u++)  // nothing free below the hint
        if (!t.bit(2, u)) t.set_bits(2, u, 1);
      std::vector<uint8_t> model = t.bitmaps[2];
      uint32_t out[8];
      const uint32_t hint = r->hint;
      const int got = wuq::run_allocator(n)(r, out, 8);
      int want = 0;
      for (; want < 8; want++) {
        const int64_t u = reference_first_fit(model, hint, total, n);
        if (u < 0) break;
        ASSERT_LT(want, got) << "n=" << n << " trial=" << trial << " missed run at " << u;
        ASSERT_EQ(out[want], (uint32_t)u) << "n=" << n << " trial=" << trial << " run " << want;
        for (uint32_t i = 0; i < n; i++) model[(u + i) >> 3] |= (uint8_t)(1u << ((u + i) & 7));
      }
      ASSERT_EQ(got, want) << "n=" << n << " trial=" << trial;
      ASSERT_EQ(t.bitmaps[2], model);
    }
  }
}

TEST(Runs, RunEndingExactlyAtTotalIsTakenOneFurtherIsNot) {
  for (uint32_t n : {1u, 2u, 7u, 9u, 23u, 24u, 31u, 40u, 56u}) {
    TestRegions t;
    AllocRegion* r = t.mapped(2, 640);
    t.set_bits(2, 0, 640 - n);
    uint32_t out[2];
    ASSERT_EQ(wuq::run_allocator(n)(r, out, 2), 1) << n;
    EXPECT_EQ(out[0], 640 - n);
    TestRegions t2;
    AllocRegion* r2 = t2.mapped(2, 640);
    t2.set_bits(2, 0, 641 - n);
    EXPECT_EQ(wuq::run_allocator(n)(r2, out, 2), 0) << n;
  }
}

TEST(Runs, FullBitmapYieldsNothing) {
  for (uint32_t n : {1u, 2u, 30u, 56u}) {
    TestRegions t;
    AllocRegion* r = t.mapped(2, 777);
    t.set_bits(2, 0, 777);
    r->free = 100;  // stale counter: the bitmap alone must stop the search
    uint32_t out[1];
    EXPECT_EQ(wuq::run_allocator(n)(r, out, 1), 0) << n;
  }
}

TEST(Runs, TwoUnitRunAcrossAByteBoundary) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 64);
  t.set_bits(2, 0, 64);
  t.bitmaps[2][0] &= 0x7F;  // unit 7
  t.bitmaps[2][1] &= 0xFE;  // unit 8
  r->free = 2;
  uint32_t out[1];
  ASSERT_EQ(wuq::run_allocator(2)(r, out, 1), 1);
  EXPECT_EQ(out[0], 7u);
  EXPECT_EQ(r->free, 0u);
}

TEST(Runs, CountZeroOrLessTakesNothing) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 64);
  uint32_t out[1];
  for (uint32_t n : {1u, 5u, 56u}) {
    EXPECT_EQ(wuq::run_allocator(n)(r, out, 0), 0);
    EXPECT_EQ(wuq::run_allocator(n)(r, out, -3), 0);
  }
  EXPECT_EQ(r->free, 64u);
}

TEST(Runs, LongRunTakesWholeBytes) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 1024);
  EXPECT_EQ(wuq::alloc_run_long(r, 57), 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(t.bitmaps[2][i], 0xFF);
  EXPECT_EQ(t.bitmaps[2][8], 0);
  EXPECT_EQ(r->free, 1024u - 57);
  EXPECT_EQ(r->high_water, 57u);
  // The next one starts at the next free byte: a set bit in byte 9 pushes it to byte 10.
  t.bitmaps[2][9] = 0x10;
  EXPECT_EQ(wuq::alloc_run_long(r, 64), 80);
  // Beyond the mapped units nothing is found.
  EXPECT_EQ(wuq::alloc_run_long(r, 1024), -1);
}

// Taking a given run: only when every unit is free and below `total`; long
// runs only on a whole byte, marked in whole bytes like the search's runs.
TEST(Runs, TakeUnitsAtAPlace) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 256);
  t.bitmaps[2][2] = 0x01;  // unit 16 taken
  r->free -= 1;
  struct Case {
    uint32_t u, n;
    bool taken;
  };
  const Case cases[] = {
      {3, 13, true},     // units 3 .. 15, just below the taken unit
      {15, 2, false},    // overlaps unit 15 (now taken) and 16
      {17, 56, true},    // a 56-unit run across byte boundaries
      {73, 57, false},   // long runs must start on a byte
      {80, 57, true},    // whole bytes: units 80 .. 143 marked
      {140, 4, false},   // inside those whole bytes
      {144, 113, false}, // beyond `total`
      {144, 112, true},  // up to `total`
      {0, 0, false},
  };
  uint32_t free = r->free;
  for (const Case& c : cases) {
    EXPECT_EQ(wuq::region_take_units(r, c.u, c.n), c.taken) << c.u << "+" << c.n;
    if (c.taken) free -= c.n;
    EXPECT_EQ(r->free, free) << c.u << "+" << c.n;
  }
  for (uint32_t u = 0; u < 256; u++) EXPECT_EQ(t.bit(2, u), u >= 3 && (u < 73 || u >= 80)) << u;
  EXPECT_EQ(r->high_water, 256u);
  // Given back as the release path does, the long run leaves no bit behind.
  wuq::region_release_run(&t.st, r, 80, 57, 0);
  for (uint32_t u = 80; u < 144; u++) EXPECT_FALSE(t.bit(2, u)) << u;
}

TEST(Runs, RegionAllocRunsReturnsHighestFirst) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 512);
  uint32_t out[6];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 3, out, 6, false), 6);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 6), (std::vector<uint32_t>{15, 12, 9, 6, 3, 0}));
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 64, out, 1, false), 1);
  EXPECT_EQ(out[0], 24u);  // whole bytes: starts at the next free byte
}

}  // namespace
