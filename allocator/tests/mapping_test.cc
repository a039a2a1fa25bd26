// Mapping warning, madvise retries and the return of runs to a region.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "region_fixture.h"

namespace {

using wuq::AllocRegion;

// Each call must produce one complete line in a single write. The address is always 16 zero-padded
// uppercase hex digits and the size is decimal, so the all-ones address and a zero size check the
// width and padding limits.
TEST(MapWarning, ExactLineInOneWrite) {
  FakeKernel k;
  wuq::map_warning(0x10000000000ull, 8388608);
  wuq::map_warning(0x40000000000ull, 8388608);
  wuq::map_warning(0xFFFFFFFFFFFFFFFFull, 0);
  ASSERT_EQ(k.writes.size(), 3u);
  EXPECT_EQ(k.writes[0],
            "WUQMalloc warning: Unable to map virtual memory (address=0x0000010000000000, size=8388608)\n");
  EXPECT_EQ(k.writes[1],
            "WUQMalloc warning: Unable to map virtual memory (address=0x0000040000000000, size=8388608)\n");
  EXPECT_EQ(k.writes[2],
            "WUQMalloc warning: Unable to map virtual memory (address=0xFFFFFFFFFFFFFFFF, size=0)\n");
}

// Success makes one call. EAGAIN is retried up to three calls in total. Any other errno, here
// EINVAL, returns after the first call; in every case the last result is passed back.
TEST(AdviseRetry, RetriesOnlyEagainAndAtMostThreeCalls) {
  struct Case {
    int result, err;
    size_t calls;
  } cases[] = {{0, 0, 1}, {-1, EAGAIN, 3}, {-1, EINVAL, 1}};
  for (const Case& c : cases) {
    FakeKernel k;
    k.madvise_result = c.result;
    k.madvise_errno = c.err;
    EXPECT_EQ(wuq::advise_retry((void*)0x1000, 4096, MADV_FREE), c.result);
    EXPECT_EQ(k.advice.size(), c.calls);
  }
}

// The four 10-unit runs are taken from the top down. High water is the end of the highest busy
// unit rounded up to a multiple of 16 (30→32, 10→16), while peak_high_water keeps the maximum.
TEST(ReleaseRun, HintFreeBitsAndHighWater) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 1024);
  uint32_t out[4];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 10, out, 4, false), 4);  // 30, 20, 10, 0
  ASSERT_EQ(r->high_water, 40u);
  r->hint = 25;
  wuq::region_release_run(&t.st, r, 30, 10, 0);  // topmost run: high water drops to 32
  // The hint only moves down to a released start that lies below it, and 30 is above 25.
  EXPECT_EQ(r->hint, 25u);
  EXPECT_EQ(r->high_water, 32u);
  EXPECT_EQ(r->peak_high_water, 40u);
  wuq::region_release_run(&t.st, r, 10, 10, 0);  // below the top: high water stays
  EXPECT_EQ(r->hint, 10u);
  EXPECT_EQ(r->high_water, 32u);
  EXPECT_EQ(r->free, 1024u - 20);
  // Only units 0–9 and 20–29 stay marked.
  for (uint32_t u = 0; u < 48; u++) EXPECT_EQ(t.bit(2, u), u < 10 || (u >= 20 && u < 30)) << u;
  wuq::region_release_run(&t.st, r, 20, 10, 0);
  // Unit 9 is now the highest busy one, and 10 rounds up to 16.
  EXPECT_EQ(r->high_water, 16u);
  wuq::region_release_run(&t.st, r, 0, 10, 0);
  EXPECT_EQ(r->high_water, 0u);
  EXPECT_EQ(r->free, 1024u);
}

// A long run of 57 units covers bytes 0–7 of the bitmap, and its release must clear exactly those
// bytes without touching the next one.
TEST(ReleaseRun, LongRunClearsWholeBytes) {
  TestRegions t;
  AllocRegion* r = t.mapped(2, 1024);
  ASSERT_EQ(wuq::alloc_run_long(r, 57), 0);
  t.bitmaps[2][8] = 0x01;  // a neighbour right after the run's bytes
  // The neighbour was marked by hand, so free and high_water are adjusted by hand to match it.
  t.st.regions[2].free -= 1;
  r->high_water = 65;
  wuq::region_release_run(&t.st, r, 0, 57, 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(t.bitmaps[2][i], 0) << i;
  EXPECT_EQ(t.bitmaps[2][8], 0x01);
  EXPECT_EQ(r->free, 1023u);
  EXPECT_EQ(r->high_water, 65u);  // the neighbour in byte 8 keeps it up
}

// The page region returns whole release pages; a failed MADV_DONTNEED is
// replaced by zero-filling, so the range always reads as zero.
TEST(ReleaseRun, PageRegionRangeReadsZeroEvenWhenAdviceFails) {
  // Runs once with the real madvise and once with a fake one that fails with EINVAL.
  for (bool fail : {false, true}) {
    TestRegions t;
    const size_t len = 8 * 65536;
    void* mem = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    AllocRegion* r = t.region(wuq::kPageRegion);
    r->base = (uint64_t)mem;
    r->length = len;
    // Eight units of 64 KiB back the mapping; the 4096-byte release page fits the run exactly.
    r->total = r->free = 8;
    r->release_page = 4096;
    uint32_t out[1];
    ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 2, out, 1, false), 1);
    // The nonzero fill proves that the zeros checked afterwards come from the release.
    std::memset((char*)mem + out[0] * 65536, 0x6B, 2 * 65536);
    {
      FakeKernel k;
      k.madvise_result = fail ? -1 : 0;
      k.madvise_errno = EINVAL;
      if (!fail) wuq::g_os.madvise = &madvise;  // the real call clears the pages
      wuq::region_release_run(&t.st, r, out[0], 2, 0);
    }
    const unsigned char* p = (const unsigned char*)mem + out[0] * 65536;
    for (size_t i = 0; i < 2 * 65536; i++) ASSERT_EQ(p[i], 0) << "fail=" << fail << " i=" << i;
    EXPECT_FALSE(t.bit(wuq::kPageRegion, out[0]));
    munmap(mem, len);
  }
}

TEST(ReleaseRun, ShortPageRegionRunReturnsNothingToTheSystem) {
  TestRegions t;
  FakeKernel k;
  AllocRegion* r = t.mapped(wuq::kPageRegion, 64);
  // No whole 2 MiB page fits inside the one-unit run, so there is nothing to advise; only the
  // bitmap bit is cleared.
  r->release_page = 2 << 20;  // a release page larger than the run
  uint32_t out[1];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 1, out, 1, false), 1);
  wuq::region_release_run(&t.st, r, out[0], 1, 0);
  EXPECT_TRUE(k.advice.empty());
  EXPECT_FALSE(t.bit(wuq::kPageRegion, out[0]));
}

TEST(ReleaseRun, WhollyFreeReleaseGroupGoesBackWithMadvFree) {
  TestRegions t(20000);
  FakeKernel k;
  AllocRegion* r = t.mapped(2, 20000);  // region 2: groups of 8,192 units
  r->release_page = 2 << 20;
  uint32_t out[1];
  ASSERT_EQ(wuq::region_alloc_runs(&t.st, r, 5, out, 1, false), 1);
  t.set_bits(2, 9000, 1);  // keeps the second group busy
  wuq::region_release_run(&t.st, r, out[0], 5, wuq::kReleaseGroup);
  ASSERT_EQ(k.advice.size(), 1u);
  // Start rounds the group's first byte up to a 2 MiB boundary and end rounds its end offset down,
  // so only whole pages inside the group are advised.
  const uint64_t start = (r->base + 2097151) & ~2097151ull;
  const uint64_t end = (r->base + 8192ull * 32896) & ~2097151ull;
  EXPECT_EQ(std::get<0>(k.advice[0]), start);
  EXPECT_EQ(std::get<1>(k.advice[0]), end - start);
  EXPECT_EQ(std::get<2>(k.advice[0]), MADV_FREE);
  k.advice.clear();
  // Unit 9000's group is now empty, but without kReleaseGroup no advice is given.
  wuq::region_release_run(&t.st, r, 9000, 1, 0);  // without the flag: no advice
  EXPECT_TRUE(k.advice.empty());
  t.set_bits(2, 9000, 1);
  t.set_bits(2, 16384, 1);  // the group above stays busy, this one empties
  wuq::region_release_run(&t.st, r, 9000, 1, wuq::kReleaseGroup);
  ASSERT_EQ(k.advice.size(), 1u);
  EXPECT_EQ(std::get<0>(k.advice[0]), (r->base + 8192ull * 32896 + 2097151) & ~2097151ull);
  k.advice.clear();
  // The group starting at 16384 would end at 24576, past the 20000 units in total, so it is never
  // advised.
  wuq::region_release_run(&t.st, r, 16384, 1, wuq::kReleaseGroup);  // group end beyond total
  EXPECT_TRUE(k.advice.empty());
}

}  // namespace
