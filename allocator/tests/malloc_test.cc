// The single-thread allocator through its prefixed entry points: class
// mapping and usable sizes, alignment, calloc zeroing, realloc, sizes that
// cannot be served, foreign pointers, errno, overlapping calls.
#include <gtest/gtest.h>

#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "mapping.h"
#include "st_state.h"

#include "prefixed_api.h"

namespace {

wuq::Allocator& A() { return wuq::allocator(); }

TEST(Malloc, TheAllocatorObjectHasItsSizeAndAlignment) {
  EXPECT_EQ(sizeof(wuq::Allocator), 85983232u);
  EXPECT_EQ((uintptr_t)&wuq_the_allocator % (2 << 20), 0u);
}

TEST(Malloc, ClassTableAndCapacities) {
  EXPECT_EQ(wuq::class_size(1), 8u);
  EXPECT_EQ(wuq::class_size(63), 8320u);
  EXPECT_EQ(wuq::class_size(77), 66944u);
  EXPECT_EQ(wuq::class_size(78), 98688u);
  EXPECT_EQ(wuq::class_size(163), 31580160u);
  uint32_t total = 0;
  for (unsigned c = 0; c < wuq::kClassCount; c++) {
    total += (uint32_t)wuq::class_capacity(c);
    if (c >= 78) {
      EXPECT_EQ(wuq::class_size(c) % 32896, 0u) << c;
    }
    if (c >= 1) {
      EXPECT_GT(wuq::class_size(c), wuq::class_size(c - 1));
    }
  }
  EXPECT_EQ(total, 76658u);
}

// The set-up fills the class table for requests up to 512 KiB and the first
// larger request the rest: both steps together give the table built at once.
TEST(Malloc, ClassTableFilledInTwoStepsIsTheWholeTable) {
  std::vector<uint8_t> whole(wuq::kClassTableMask + 1), parts(wuq::kClassTableMask + 1);
  wuq::build_class_index(whole.data(), 0, wuq::kClassTableFilled);
  wuq::build_class_index(parts.data(), 0, wuq::kClassTableEager);
  EXPECT_EQ(parts[(wuq::kEagerRequestLimit + 3) >> 2], 91u);  // 512 KiB: the 526,336-byte class
  EXPECT_EQ(parts[wuq::kClassTableEager], 0u);
  wuq::build_class_index(parts.data(), wuq::kClassTableEager, wuq::kClassTableFilled);
  EXPECT_TRUE(whole == parts);
  EXPECT_EQ(whole[wuq::kClassTableFilled - 1], 163u);
  EXPECT_EQ(whole[wuq::kClassTableFilled], 0u);
}

// Usable sizes: whole classes, and never a class whose size is not a multiple
// of 8 (9 to 12 bytes get 16, 17 to 20 bytes get 24).
TEST(Malloc, UsableSizeTable) {
  const std::map<size_t, size_t> want = {
      {0, 8},       {1, 8},       {8, 8},           {9, 16},          {12, 16},        {13, 16},
      {17, 24},     {20, 24},     {21, 24},         {29, 32},         {37, 40},        {40, 40},
      {41, 48},     {45, 48},     {49, 64},         {100, 112},       {208, 208},      {209, 256},
      {3968, 3968}, {3969, 4224}, {8320, 8320},     {8321, 8832},     {66944, 66944},  {66945, 98688},
      {2099200, 2105344},         {31580160, 31580160}};
  for (auto [n, usable] : want) {
    void* p = wuq_malloc(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(wuq_malloc_usable_size(p), usable) << n;
    EXPECT_EQ((uintptr_t)p % 8, 0u) << n;
    std::memset(p, 0xAB, usable);
    wuq_free(p);
  }
  void* big = wuq_malloc(31580161);
  ASSERT_NE(big, nullptr);
  EXPECT_GE(wuq_malloc_usable_size(big), 31580161u);
  wuq_free(big);
}

TEST(Malloc, EveryBlockIsAlignedToEight) {
  std::vector<void*> blocks;
  for (size_t n = 0; n <= 400; n++)
    for (int i = 0; i < 3; i++) {
      void* p = wuq_malloc(n);
      ASSERT_EQ((uintptr_t)p % 8, 0u) << n;
      if (n % 16 == 0 && n >= 64) {
        EXPECT_EQ((uintptr_t)p % 16, 0u) << n;
      }
      blocks.push_back(p);
    }
  for (void* p : blocks) wuq_free(p);
}

// Random churn with a shadow copy of every live block: no overlap, no lost
// byte, across every kind of block (spans, runs, large runs, own mappings).
TEST(Malloc, RandomChurnKeepsContents) {
  std::mt19937_64 rng(5);
  struct Live {
    unsigned char* p;
    size_t n;
    unsigned char tag;
  };
  std::vector<Live> live;
  auto check = [](const Live& l) {
    for (size_t i = 0; i < l.n; i += 1 + l.n / 64) ASSERT_EQ(l.p[i], l.tag) << l.n;
    if (l.n) {
      ASSERT_EQ(l.p[l.n - 1], l.tag);
    }
  };
  for (int step = 0; step < 20000; step++) {
    const unsigned kind = rng() % 100;
    size_t n = kind < 70 ? rng() % 300 : kind < 95 ? rng() % 20000 : kind < 99 ? rng() % 3000000 : rng() % 40000000;
    if (live.size() > 300 || (!live.empty() && rng() % 3 == 0)) {
      const size_t i = rng() % live.size();
      check(live[i]);
      if (rng() % 4 == 0) {
        const size_t m = rng() % 50000;
        auto* q = (unsigned char*)wuq_realloc(live[i].p, m);
        ASSERT_NE(q, nullptr);
        const size_t keep = std::min(m, live[i].n);
        for (size_t j = 0; j < keep; j += 1 + keep / 64) ASSERT_EQ(q[j], live[i].tag);
        std::memset(q, live[i].tag, m);
        live[i].p = q;
        live[i].n = m;
        if (m == 0) live.erase(live.begin() + i);
      } else {
        wuq_free(live[i].p);
        live.erase(live.begin() + i);
      }
      continue;
    }
    const bool zeroed = rng() % 5 == 0;
    auto* p = (unsigned char*)(zeroed ? wuq_calloc(1, n) : wuq_malloc(n));
    ASSERT_NE(p, nullptr) << n;
    ASSERT_GE(wuq_malloc_usable_size(p), n);
    if (zeroed) {
      for (size_t j = 0; j < n; j += 1 + n / 128) ASSERT_EQ(p[j], 0) << n;
    }
    const unsigned char tag = (unsigned char)(1 + rng() % 250);
    std::memset(p, tag, n);
    live.push_back({p, n, tag});
  }
  for (auto& l : live) {
    check(l);
    wuq_free(l.p);
  }
}

TEST(Calloc, ZeroesAcrossReuseAndThePageRegion) {
  // 256 and more requests of one 64 KiB multiple between 512 KiB and 960 KiB
  // come from the page region, without a zero fill of their own.
  for (int round = 0; round < 300; round++) {
    auto* p = (unsigned char*)wuq_calloc(600000, 1);
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < 600000; i += 4093) ASSERT_EQ(p[i], 0) << round << ":" << i;
    ASSERT_EQ(p[599999], 0);
    std::memset(p, 0xEE, 600000);
    wuq_free(p);
  }
  const wuq::AllocRegion& pages = A().mem.regions[wuq::kPageRegion];
  EXPECT_GT(pages.length, 0u);
  // Small blocks: reused blocks are zeroed again.
  for (int round = 0; round < 100; round++) {
    auto* p = (unsigned char*)wuq_calloc(7, 13);
    for (int i = 0; i < 91; i++) ASSERT_EQ(p[i], 0);
    std::memset(p, 0x11, 91);
    wuq_free(p);
  }
}

// calloc of a reused block zeroes exactly the requested bytes, for every
// small size (the short in-place stores) and a few beyond. Enough blocks are
// held that the class is served from spans through its class stack.
TEST(Calloc, ReusedBlockZeroedExactlyToTheRequestedSize) {
  std::vector<void*> held;
  for (size_t n = 1; n <= 200; n++) {
    unsigned char* p = nullptr;
    for (int i = 0; i < 1100 && (!p || wuq::in_small_area(p)); i++) {
      p = (unsigned char*)wuq_malloc(n);
      held.push_back(p);
    }
    ASSERT_FALSE(wuq::in_small_area(p)) << n;
    held.pop_back();
    const size_t usable = wuq_malloc_usable_size(p);
    std::memset(p, 0xEE, usable);
    wuq_free(p);
    auto* q = (unsigned char*)wuq_calloc(n, 1);
    ASSERT_EQ(q, p) << n;  // the block just freed is on top of its class stack
    for (size_t i = 0; i < usable; i++) ASSERT_EQ(q[i], i < n ? 0 : 0xEE) << n << ":" << i;
    wuq_free(q);
  }
  for (void* b : held) wuq_free(b);
}

// The same for blocks of the small area, which calloc takes from the class's
// secondary list.
TEST(Calloc, ReusedSmallAreaBlockZeroedExactlyToTheRequestedSize) {
  std::vector<void*> held;
  for (size_t n : {1, 7, 8, 9, 16, 40, 63, 64, 65, 100, 200, 1000, 4000, 8320}) {
    const wuq::ClassCache& cc = A().caches[A().class_index[(n + 3) >> 2]];
    while (cc.count > 0) held.push_back(wuq_malloc(n));  // the class stack comes first
    auto* p = (unsigned char*)wuq::small_alloc_forced(n);
    ASSERT_TRUE(wuq::in_small_area(p)) << n;
    const size_t usable = wuq_malloc_usable_size(p);
    std::memset(p, 0xEE, usable);
    wuq_free(p);
    auto* q = (unsigned char*)wuq_calloc(1, n);
    ASSERT_EQ(q, p) << n;  // the block just freed heads its secondary list
    for (size_t i = 8; i < usable; i++) ASSERT_EQ(q[i], i < n ? 0 : 0xEE) << n << ":" << i;
    for (size_t i = 0; i < n && i < 8; i++) ASSERT_EQ(q[i], 0) << n << ":" << i;
    wuq_free(q);
  }
  for (void* b : held) wuq_free(b);
}

TEST(Realloc, InPlaceAndMoving) {
  auto* p = (unsigned char*)wuq_malloc(100);  // 112-byte class
  std::memset(p, 0x42, 100);
  EXPECT_EQ(wuq_realloc(p, 80), p);  // 3 * 80 >= 2 * 112
  auto* q = (unsigned char*)wuq_realloc(p, 20);
  ASSERT_NE(q, p);
  for (int i = 0; i < 20; i++) ASSERT_EQ(q[i], 0x42);
  auto* r = (unsigned char*)wuq_realloc(q, 5000);
  for (int i = 0; i < 20; i++) ASSERT_EQ(r[i], 0x42);
  EXPECT_GE(wuq_malloc_usable_size(r), 5000u);
  void* e = wuq_malloc(8);
  EXPECT_EQ(wuq_realloc(e, 1), e);  // usable size 8: never moved when shrunk
  EXPECT_EQ(wuq_realloc(e, 0), nullptr);
  wuq_free(r);
  void* fresh = wuq_realloc(nullptr, 33);
  EXPECT_GE(wuq_malloc_usable_size(fresh), 33u);
  wuq_free(fresh);
}

TEST(Realloc, OwnMappingGrowsInPlaceWhenThePagesBehindAreFree) {
  auto* p = (unsigned char*)wuq_realloc(nullptr, 300u << 20);
  ASSERT_NE(wuq::large_find(p), nullptr);
  p[0] = 1;
  p[(300u << 20) - 1] = 2;
  auto* q = (unsigned char*)wuq_realloc(p, 320u << 20);
  EXPECT_EQ(q, p);
  EXPECT_GE(wuq_malloc_usable_size(q), 320u << 20);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[(300u << 20) - 1], 2);
  q[(320u << 20) - 1] = 3;
  // When the pages behind are taken, the block moves with its contents.
  wuq::LargeBlock* b = wuq::large_find(q);
  void* blocker = mmap(b->mapping + b->length, 2 << 20, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  ASSERT_NE(blocker, MAP_FAILED);
  auto* r = (unsigned char*)wuq_realloc(q, 340u << 20);
  EXPECT_NE(r, q);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[(320u << 20) - 1], 3);
  munmap(blocker, 2 << 20);
  wuq_free(r);
}

void fill(unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; i++) p[i] = (unsigned char)(i * 7 + 3);
}
bool holds(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (p[i] != (unsigned char)(i * 7 + 3)) return false;
  return true;
}

// A block that realloc moves into a run class gets free units behind it;
// growth then takes them in place (the class and the usable size follow)
// until a taken unit makes the block move again, with its contents.
TEST(Realloc, RunsGrowInPlaceWhileTheUnitsBehindAreFree) {
  wuq::AllocRegion& r = A().mem.regions[2];
  auto* p = (unsigned char*)wuq_realloc(wuq_malloc(1000), 70000);
  ASSERT_EQ(((uintptr_t)p >> 37) & 7, 2u);
  ASSERT_EQ(wuq_malloc_usable_size(p), 98688u);  // 3 units
  fill(p, 70000);
  const uint32_t free0 = r.free;
  const struct {
    size_t n, usable;
  } steps[] = {{100000, 131584}, {130000, 131584}, {160000, 164480}, {190000, 197376}};
  size_t len = 70000;
  for (const auto& s : steps) {
    ASSERT_EQ(wuq_realloc(p, s.n), p) << s.n;
    EXPECT_EQ(wuq_malloc_usable_size(p), s.usable) << s.n;
    fill(p, s.n);
    len = s.n;
  }
  EXPECT_EQ(r.free, free0 - 3);
  const uint32_t behind = (uint32_t)(((uintptr_t)p - r.base) / 32896) + 6;
  const bool blocked_here = wuq::region_take_units(&r, behind, 1);
  auto* q = (unsigned char*)wuq_realloc(p, 230000);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  EXPECT_TRUE(holds(q, len));
  EXPECT_GE(wuq_malloc_usable_size(q), 230000u);
  if (blocked_here) wuq::region_release_run(&A().mem, &r, behind, 1, 0);
  // Runs longer than 56 units grow in their whole-byte form.
  auto* big = (unsigned char*)wuq_realloc(q, 1900000);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(holds(big, len));
  fill(big, 1900000);
  auto* bigger = (unsigned char*)wuq_realloc(big, 2200000);
  ASSERT_NE(bigger, nullptr);
  if (((uintptr_t)big >> 37 & 7) == 2) {
    EXPECT_EQ(bigger, big);
  }
  EXPECT_TRUE(holds(bigger, 1900000));
  EXPECT_GE(wuq_malloc_usable_size(bigger), 2200000u);
  wuq_free(bigger);
}

// Runs of the large-run region grow in place when the units behind are free.
TEST(Realloc, LargeRunsGrowInPlaceWhenTheUnitsBehindAreFree) {
  wuq::AllocRegion& r = A().mem.regions[3];
  auto* p = (unsigned char*)wuq_malloc(33u << 20);
  ASSERT_NE(p, nullptr);
  if ((((uintptr_t)p >> 37) & 7) != 3) GTEST_SKIP() << "33 MiB did not come from the large-run region";
  fill(p, 33u << 20);
  const uint32_t u = (uint32_t)(((uintptr_t)p - r.base) / 264064);
  const uint32_t have = A().run_len3[u];
  bool free_behind = u + 160 <= r.total;
  for (uint32_t i = u + 8 * ((have + 7) / 8); free_behind && i < u + 160; i++)
    free_behind = !((r.bitmap[i >> 3] >> (i & 7)) & 1);
  auto* q = (unsigned char*)wuq_realloc(p, 40u << 20);
  ASSERT_NE(q, nullptr);
  if (free_behind) {
    EXPECT_EQ(q, p);
    EXPECT_EQ(wuq_malloc_usable_size(q), 160u * 264064);
  }
  EXPECT_TRUE(holds(q, 33u << 20));
  wuq_free(q);
}

TEST(Malloc, SizesThatCannotBeServedFailWithEnomem) {
  errno = 0;
  EXPECT_EQ(wuq_malloc(SIZE_MAX), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(wuq_malloc((size_t)PTRDIFF_MAX + 1), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(wuq_calloc(SIZE_MAX, 2), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(wuq_calloc(SIZE_MAX - 3, 1), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  auto* p = (unsigned char*)wuq_malloc(64);
  std::memset(p, 0x5C, 64);
  errno = 0;
  EXPECT_EQ(wuq_realloc(p, SIZE_MAX), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  for (int i = 0; i < 64; i++) ASSERT_EQ(p[i], 0x5C);
  wuq_free(p);
}

TEST(Free, LeavesErrnoAlone) {
  std::vector<void*> blocks;
  for (size_t n : {8, 100, 5000, 70000, 3000000, 40000000}) blocks.push_back(wuq_malloc(n));
  blocks.push_back(malloc(77));  // the next allocator's
  for (void* p : blocks) {
    errno = 4321;
    wuq_free(p);
    EXPECT_EQ(errno, 4321);
  }
  errno = 99;
  wuq_free(nullptr);
  EXPECT_EQ(errno, 99);
}

TEST(Free, ForeignPointersGoToTheNextAllocator) {
  void* volatile p = malloc(300);  // glibc
  void* volatile q = aligned_alloc(4096, 4096);
  EXPECT_EQ(wuq::usable_size(p), 0u);
  EXPECT_EQ(wuq_malloc_usable_size(p), malloc_usable_size(p));
  wuq_free(p);
  wuq_free(q);
  // Addresses whose region bits name a region but that lie beyond its mapping
  // are not the allocator's: no table is indexed by them.
  for (unsigned id = 0; id < 6; id++) {
    const wuq::AllocRegion& r = A().mem.regions[id];
    const uint64_t beyond = r.base ? r.base + r.length + 4096 : ((uint64_t)id << 37) + (0x1FFFFFFFF0ull);
    EXPECT_EQ(wuq::usable_size((void*)beyond), 0u) << id;
  }
}

TEST(SmallArea, SetUpAllocationsAreReleasedToTheirLists) {
  void* p = wuq::small_alloc_forced(24);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(wuq::in_small_area(p));
  EXPECT_EQ(wuq_malloc_usable_size(p), 24u);
  const uint8_t c = A().class_index[(24 + 3) >> 2];
  wuq_free(p);
  EXPECT_EQ(A().caches[c].list_head, p);
  void* z = wuq::small_calloc_forced(3, 40);
  for (int i = 0; i < 120; i++) ASSERT_EQ(((unsigned char*)z)[i], 0);
  wuq_free(z);
  // Unforced carving stops at its limits; forced carving goes on.
  EXPECT_EQ(wuq::small_alloc(8321, true), nullptr);
}

TEST(Setup, ThpModeAndBudgetParsing) {
  char path[] = "/tmp/wuq-thp-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const char* saved = wuq::g_thp_path;
  wuq::g_thp_path = path;
  const std::pair<const char*, int> cases[] = {{"[always] madvise never\n", 0},
                                               {"always [madvise] never\n", 1},
                                               {"always madvise [never]\n", 2},
                                               {"", 2}};
  for (auto [text, mode] : cases) {
    std::ofstream(path) << text;
    EXPECT_EQ(wuq::read_thp_mode(), mode) << text;
  }
  unlink(path);
  EXPECT_EQ(wuq::read_thp_mode(), 2);  // unreadable
  wuq::g_thp_path = saved;
  EXPECT_EQ(wuq::parse_huge_budget(nullptr), 0u);
  EXPECT_EQ(wuq::parse_huge_budget("abc"), 0u);
  EXPECT_EQ(wuq::parse_huge_budget("0"), 0u);
  EXPECT_EQ(wuq::parse_huge_budget("-4"), 0u);
  EXPECT_EQ(wuq::parse_huge_budget("16"), 16u);
}

TEST(Large, OwnMappingOffsetAndHugeBudget) {
  void* p = wuq_malloc(150000000);  // above the large-run bound
  ASSERT_NE(p, nullptr);
  wuq::LargeBlock* b = wuq::large_find(p);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->length, 153092096u);
  const uint64_t off = (uint64_t)((uint8_t*)p - b->mapping);
  EXPECT_EQ(off % 128, 0u);
  EXPECT_LT(off, 1048448u + 128);
  EXPECT_GE(wuq_malloc_usable_size(p), 150000000u);
  // An address inside the block is no block of its own.
  EXPECT_EQ(wuq::usable_size((char*)p + 128), 0u);
  wuq_free(p);
  EXPECT_EQ(wuq::large_find(p), nullptr);

  // Budget path: huge mappings are simulated by plain ones here.
  wuq::g_os.mmap = [](void* a, size_t len, int prot, int flags, int fd, long off) -> void* {
    return mmap(a, len, prot, flags & ~MAP_HUGETLB, fd, off);
  };
  A().mem.huge_page_budget = 80;
  void* h1 = wuq_malloc(150000000);
  void* h2 = wuq_malloc(150000000);
  EXPECT_EQ(wuq::large_find(h1)->huge_pages, 73u);
  EXPECT_EQ(wuq::large_find(h2)->huge_pages, 0u);
  EXPECT_EQ(A().mem.huge_page_budget, 7u);
  wuq_free(h1);
  EXPECT_EQ(A().mem.huge_page_budget, 80u);
  wuq_free(h2);
  wuq::os_ops_reset();
  // Fall-back: with no reserved huge pages the kernel refuses MAP_HUGETLB and
  // the block is mapped with ordinary pages; the budget is untouched.
  A().mem.huge_page_budget = 80;
  wuq::g_os.mmap = [](void* a, size_t len, int prot, int flags, int fd, long off) -> void* {
    if (flags & MAP_HUGETLB) return MAP_FAILED;
    return mmap(a, len, prot, flags, fd, off);
  };
  void* h3 = wuq_malloc(150000000);
  EXPECT_EQ(wuq::large_find(h3)->huge_pages, 0u);
  EXPECT_EQ(A().mem.huge_page_budget, 80u);
  wuq_free(h3);
  wuq::os_ops_reset();
  A().mem.huge_page_budget = 0;
}

// A thread that enters while a call is inside takes the owner word, and the
// call that was inside stops the process on its way out. Here the other
// thread's entry is played from the mapping hook of a large request.
TEST(ThreadGuard, ACallEnteredMeanwhileByAnotherThreadStops) {
  EXPECT_DEATH(
      {
        wuq::g_os.mmap = [](void* a, size_t len, int prot, int flags, int fd, long off) -> void* {
          __atomic_store_n(&A().owner_thread, (uint64_t)0x5EC0'0D00, __ATOMIC_RELAXED);
          return mmap(a, len, prot, flags, fd, off);
        };
        wuq_free(wuq_malloc(150000000));
      },
      "called from two threads at once");
}

// Two real threads calling at the same time, each on its own size classes so
// that only the guard can notice.
TEST(ThreadGuard, TwoThreadsCallingAtOnceStop) {
  EXPECT_DEATH(
      {
        auto churn = [](size_t size) {
          for (int i = 0; i < 50000000; i++) wuq_free(wuq_malloc(size));
        };
        std::thread other(churn, 1000);
        churn(24);
        other.join();
      },
      "called from two threads at once");
}

// Calls from a second thread one at a time, as under a lock, are fine.
TEST(ThreadGuard, CallsFromAnotherThreadInTurnPass) {
  void* p = wuq_malloc(100);
  std::thread other([&] {
    wuq_free(p);
    p = wuq_malloc(200);
  });
  other.join();
  EXPECT_EQ(wuq_malloc_usable_size(p), 208u);
  wuq_free(p);
}

}  // namespace
