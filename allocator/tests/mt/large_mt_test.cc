// Multi-thread build: own mappings kept by their length, realloc growth in
// place, and the page region that serves repeated large zeroed requests.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "mt_state.h"

#include "prefixed_api.h"

namespace {

constexpr size_t kMiB = 1 << 20;

int cached_total() {
  int n = 0;
  for (auto& lc : wuq::g_mt.large_classes) n += lc.cached;
  return n;
}

// Run in a child whose large-run region is full, so that large blocks are
// own mappings: a released mapping is kept under its own length and handed
// out again; one grown in place by realloc to a length of no class is
// unmapped on release, never filed under a longer class.
int own_mappings_scenario() {
  wuq_free(wuq_malloc(1));  // sets the allocator up
  wuq::AllocRegion* r = &wuq::g_mt.mem.regions[wuq::kLargeRunRegion];
  r->bitmap_lock.lock();
  r->free = 0;
  r->may_grow = 0;
  r->bitmap_lock.unlock();
  std::vector<void*> six, thirty_six;
  for (int i = 0; i < 24; i++) {
    six.push_back(wuq_malloc(5 * kMiB));
    thirty_six.push_back(wuq_malloc(35 * kMiB));
    if (wuq_malloc_usable_size(six.back()) != 6 * kMiB) return 1;
    if (wuq_malloc_usable_size(thirty_six.back()) != 36 * kMiB) return 2;
  }
  void* last = six.back();
  wuq_free(last);
  if (wuq_malloc(5 * kMiB) != last) return 3;
  void* g = wuq_malloc(31 * kMiB);
  if (wuq_malloc_usable_size(g) != 32 * kMiB) return 4;
  memset(g, 7, 31 * kMiB);
  void* h = wuq_realloc(g, 33 * kMiB);
  if (!h || ((char*)h)[31 * kMiB - 1] != 7) return 5;
  if (h != g) return 0;  // not grown in place: nothing more to check
  if (wuq_malloc_usable_size(h) != 34 * kMiB) return 6;
  const int before = cached_total();
  wuq_free(h);
  if (cached_total() != before) return 7;
  return 0;
}

TEST(LargeMt, OwnMappingsAreKeptByTheirOwnLength) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(own_mappings_scenario());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LargeMt, ReallocKeepsOrMovesByShareOfTheBlock) {
  void* p = wuq_malloc(1000);  // 1,024-byte class
  memset(p, 3, 1000);
  EXPECT_EQ(wuq_realloc(p, 800), p);
  void* q = wuq_realloc(p, 700);
  ASSERT_NE(q, p);
  for (int i = 0; i < 700; i++) ASSERT_EQ(((unsigned char*)q)[i], 3) << i;
  wuq_free(q);
  void* s = wuq_malloc(100);
  void* t = wuq_realloc(s, 200);  // rounded up to 256
  EXPECT_EQ(wuq_malloc_usable_size(t), 256u);
  wuq_free(t);
}

// After 255 slow-path callocs of one 64 KiB multiple a thread's requests of
// that size come from the page region, whose free units read as zero.
TEST(LargeMt, RepeatedLargeCallocsComeZeroedFromThePageRegion) {
  std::thread([] {
    constexpr size_t n = 600000;
    bool paged = false;
    for (int round = 0; round < 200 && !paged; round++) {
      unsigned char* v[8];
      for (auto& p : v) {
        p = (unsigned char*)wuq_calloc(n, 1);
        ASSERT_NE(p, nullptr);
        for (size_t k = 0; k < n; k += 509) ASSERT_EQ(p[k], 0) << round;
        ASSERT_EQ(p[n - 1], 0);
        paged |= (((uintptr_t)p >> 37) & 31) == wuq::kPageRegionMt;
        memset(p, 0xAB, n);
      }
      for (auto* p : v) wuq_free(p);
    }
    EXPECT_TRUE(paged);
  }).join();
}

}  // namespace
