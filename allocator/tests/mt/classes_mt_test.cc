// Multi-thread build: size classes, thread-cache slices, central lists and
// spans of the small classes.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "mt_state.h"

#include "prefixed_api.h"

namespace {

TEST(ClassesMt, RequestsMapToTheSmallestClassThatHoldsThem) {
  std::vector<uint8_t> table(wuq::kMtClassTableMask + 1);
  wuq::mt_build_class_index(table.data());
  const struct {
    uint32_t request, size;
  } cases[] = {{0, 8},       {1, 8},       {8, 8},       {9, 16},          {16, 16},
               {17, 32},     {208, 208},   {209, 256},   {3968, 3968},     {3969, 4480},
               {17281, 17408}, {2099200, 2099200}, {2099201, 2360448}, {4196352, 4196352}};
  for (const auto& c : cases)
    EXPECT_EQ(wuq::mt_class_size(table[(c.request + 3) >> 2]), c.size) << c.request;
}

TEST(ClassesMt, CacheSlicesFillTheObjectStacksExactly) {
  int total = 0;
  for (unsigned c = 0; c < wuq::kMtCachedClasses; c++) total += wuq::mt_class_capacity(c);
  EXPECT_EQ(total, (int)wuq::kStackSlots);
  EXPECT_EQ(wuq::mt_class_capacity(1), 752);
  EXPECT_EQ(wuq::mt_class_capacity(120), 4);
}

// Usable sizes are whole classes, runs of the large-run region, or the
// class an alignment rounds to.
TEST(ClassesMt, UsableSizesAreWholeClassesAndRuns) {
  const struct {
    size_t request, usable;
  } cases[] = {{40, 48},           {17, 32},          {209, 256},
               {2099200, 2099200}, {2099201, 2360448}, {4196353, 8 * 524672},
               {29381633, 64 * 524672}};
  for (const auto& c : cases) {
    void* p = wuq_malloc(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wuq_malloc_usable_size(p), c.usable) << c.request;
    wuq_free(p);
  }
  void* a = wuq_aligned_alloc(64, 40);
  EXPECT_EQ((uintptr_t)a % 64, 0u);
  EXPECT_EQ(wuq_malloc_usable_size(a), 64u);
  wuq_free(a);
}

// One thread allocates, another frees everything: the releases pass through
// the central lists, which never exceed their bound, and a third thread is
// served from the same memory.
TEST(ClassesMt, CentralListsStayBoundedAndServeOtherThreads) {
  constexpr int kN = 3000;
  for (size_t size : {5000u, 40000u, 300u}) {
    std::vector<void*> v(kN);
    std::thread([&] {
      for (auto& p : v) p = wuq_malloc(size);
    }).join();
    std::thread([&] {
      for (void* p : v) wuq_free(p);
    }).join();
    for (unsigned c = 0; c < wuq::kMtClassCount; c++) EXPECT_LE(wuq::g_mt.central[c].count, 174) << c;
    const std::set<void*> first(v.begin(), v.end());
    int reused = 0;
    std::thread([&] {
      for (auto& p : v) {
        p = wuq_malloc(size);
        reused += first.count(p) != 0;
      }
      for (void* p : v) wuq_free(p);
    }).join();
    EXPECT_GT(reused, kN / 2) << size;
  }
}

// Spans made by a thread whose objects are all freed go back to region 0.
TEST(ClassesMt, EmptiedSpansReturnTheirUnits) {
  wuq::AllocRegion* r0 = &wuq::g_mt.mem.regions[0];
  std::thread([] { wuq_free(wuq_malloc(24)); }).join();
  r0->bitmap_lock.lock();
  const uint32_t before = r0->free;
  r0->bitmap_lock.unlock();
  std::thread([] {
    std::vector<void*> v(20000);
    for (auto& p : v) p = wuq_malloc(24);
    for (void* p : v) wuq_free(p);
  }).join();
  r0->bitmap_lock.lock();
  const uint32_t after = r0->free;
  r0->bitmap_lock.unlock();
  EXPECT_GE(after, before);
}

}  // namespace
