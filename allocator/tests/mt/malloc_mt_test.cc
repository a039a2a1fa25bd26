// Multi-thread allocator entry points: pattern-checked blocks freed by other
// threads, short-lived threads, alignment, errors and fork.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "mt_state.h"

#include "prefixed_api.h"

namespace {

// Fills a block with a pattern derived from its address and a tag.
void fill(void* p, size_t n, uint32_t tag) {
  auto* b = (uint8_t*)p;
  for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(tag * 131 + i * 7);
}
bool check(const void* p, size_t n, uint32_t tag) {
  auto* b = (const uint8_t*)p;
  for (size_t i = 0; i < n; i++)
    if (b[i] != (uint8_t)(tag * 131 + i * 7)) return false;
  return true;
}

struct Block {
  void* p;
  size_t n;
  uint32_t tag;
};

// Every thread allocates pattern-filled blocks into a shared slot ring and
// frees (after checking) whatever another thread left in the slot.
TEST(MallocMt, CrossThreadFreesKeepContents) {
  constexpr int kThreads = 8, kSlots = 4096, kRounds = 6000;
  std::vector<std::atomic<Block*>> slots(kSlots);
  std::atomic<int> bad{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; t++) {
    ts.emplace_back([&, t] {
      std::mt19937 rng(t + 1);
      for (int r = 0; r < kRounds; r++) {
        const size_t n = rng() % 32 == 0 ? rng() % 100000 : rng() % 600;
        auto* b = (Block*)wuq_malloc(sizeof(Block));
        b->n = n;
        b->tag = (uint32_t)(t * kRounds + r);
        b->p = wuq_malloc(n);
        if (!b->p || (uintptr_t)b->p % (n <= 8 ? 8 : 16) || wuq_malloc_usable_size(b->p) < n) bad++;
        fill(b->p, n, b->tag);
        Block* old = slots[rng() % kSlots].exchange(b);
        if (old) {
          if (!check(old->p, old->n, old->tag)) bad++;
          wuq_free(old->p);
          wuq_free(old);
        }
      }
    });
  }
  for (auto& t : ts) t.join();
  for (auto& s : slots) {
    if (Block* b = s.load()) {
      if (!check(b->p, b->n, b->tag)) bad++;
      wuq_free(b->p);
      wuq_free(b);
    }
  }
  EXPECT_EQ(bad.load(), 0);
}

// Short-lived threads hand their caches back at exit: the blocks they freed
// and the spans they held serve later threads instead of new memory.
TEST(MallocMt, ShortLivedThreadsReturnTheirCaches) {
  auto round = [] {
    for (int i = 0; i < 250; i++) {
      std::thread([] {
        void* v[64];
        for (int k = 0; k < 64; k++) v[k] = wuq_malloc(16 + k * 40);
        for (int k = 0; k < 64; k++) wuq_free(v[k]);
      }).join();
    }
  };
  auto held = [] {
    return __atomic_load_n(&wuq::g_mt.mem.mapped_bytes, __ATOMIC_RELAXED) -
           __atomic_load_n(&wuq::g_mt.mem.unmapped_bytes, __ATOMIC_RELAXED);
  };
  round();
  // A fresh block of the 30,464-byte class lies past the used part of its
  // region when no free one exists.
  std::vector<void*> first;
  for (int i = 0; i < 4; i++) first.push_back(wuq_malloc(30000));
  const uint64_t before = held();
  for (int j = 0; j < 7; j++) round();
  std::vector<void*> after;
  for (int i = 0; i < 4; i++) after.push_back(wuq_malloc(30000));
  // 1,750 more threads reused what the first ones returned: at most one
  // growth step of memory was added.
  EXPECT_LE(held() - before, uint64_t{8} << 20);
  EXPECT_LT((intptr_t)after[0] - (intptr_t)first[0], intptr_t{8} << 20);
  for (void* p : first) wuq_free(p);
  for (void* p : after) wuq_free(p);
}

TEST(MallocMt, AlignedAllocAlignments) {
  // Blocks of malloc(0) freed first: the cache of the 8-byte class then hands
  // out neighbours at every multiple of 8, and no zero-byte aligned request
  // may come from there.
  std::vector<void*> zeros;
  for (int i = 0; i < 16; i++) zeros.push_back(wuq_malloc(0));
  for (void* p : zeros) wuq_free(p);
  for (size_t align = 1; align <= (1u << 22); align *= 2) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{24}, size_t{100}, size_t{4096}, size_t{40000}, size_t{300000}}) {
      void* held[4];
      for (void*& p : held) {
        p = wuq_aligned_alloc(align, n);
        ASSERT_NE(p, nullptr) << align << " " << n;
        EXPECT_EQ((uintptr_t)p % align, 0u) << align << " " << n;
        EXPECT_GE(wuq_malloc_usable_size(p), n);
        memset(p, 0x5a, n);
      }
      for (void* p : held) wuq_free(p);
    }
  }
}

TEST(MallocMt, SizeErrors) {
  struct Case {
    const char* what;
    void* (*call)();
  } cases[] = {
      {"malloc above PTRDIFF_MAX", [] { return wuq_malloc((size_t)PTRDIFF_MAX + 1); }},
      {"malloc SIZE_MAX", [] { return wuq_malloc(SIZE_MAX); }},
      {"calloc product overflows", [] { return wuq_calloc(SIZE_MAX / 2, 3); }},
      {"aligned_alloc size wraps when rounded", [] { return wuq_aligned_alloc(4096, SIZE_MAX - 100); }},
      {"aligned_alloc just above PTRDIFF_MAX", [] { return wuq_aligned_alloc(64, (size_t)PTRDIFF_MAX); }},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(c.call(), nullptr) << c.what;
    EXPECT_EQ(errno, ENOMEM) << c.what;
  }
  errno = 0;
  EXPECT_EQ(wuq_aligned_alloc(24, 10), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // realloc refusing a size leaves the block as it was.
  void* p = wuq_malloc(100);
  fill(p, 100, 9);
  errno = 0;
  EXPECT_EQ(wuq_realloc(p, SIZE_MAX), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_TRUE(check(p, 100, 9));
  // free keeps errno.
  errno = 1234;
  wuq_free(p);
  wuq_free(wuq_malloc(1 << 20));
  EXPECT_EQ(errno, 1234);
}

// Blocks of the 8-byte class are aligned to 8, all others to at least 16.
TEST(MallocMt, EveryBlockIsAlignedAndUsableSizeCovers) {
  for (size_t n = 0; n < 70000; n += (n < 1100 ? 1 : 97)) {
    void* p = wuq_malloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % (n <= 8 ? 8 : 16), 0u) << n;
    EXPECT_GE(wuq_malloc_usable_size(p), n);
    wuq_free(p);
  }
}

TEST(MallocMt, ForeignPointersGoToTheNextAllocator) {
  void* p = malloc(77);  // the process's own allocator
  EXPECT_GE(wuq_malloc_usable_size(p), 77u);
  p = wuq_realloc(p, 5000);
  ASSERT_NE(p, nullptr);
  wuq_free(p);
}

TEST(MallocMt, ReallocKeepsContentsAcrossEveryKind) {
  void* p = wuq_malloc(10);
  fill(p, 10, 3);
  size_t have = 10;
  for (size_t n : {size_t{100}, size_t{5000}, size_t{40000}, size_t{1} << 20, size_t{3} << 20,
                   size_t{50000}, size_t{700}, size_t{5}}) {
    p = wuq_realloc(p, n);
    ASSERT_NE(p, nullptr);
    const size_t keep = have < n ? have : n;
    EXPECT_TRUE(check(p, keep, 3)) << n;
    fill(p, n, 3);
    have = n;
  }
  wuq_free(p);
  // Mappings grown or moved by realloc go back under their own length only:
  // every later block offers its whole usable size (a shorter mapping filed
  // under a longer length would fault here).
  for (size_t grow : {size_t{150000}, size_t{163840}, size_t{600000}, size_t{1} << 20}) {
    void* g = wuq_malloc(100000);
    g = wuq_realloc(g, grow);
    ASSERT_NE(g, nullptr);
    ASSERT_GE(wuq_malloc_usable_size(g), grow);
    memset(g, 1, wuq_malloc_usable_size(g));
    wuq_free(g);
    for (size_t n = 40000; n <= (1u << 20) + 4096; n += 16384) {
      void* h = wuq_malloc(n);
      ASSERT_NE(h, nullptr);
      ASSERT_GE(wuq_malloc_usable_size(h), n);
      memset(h, 2, wuq_malloc_usable_size(h));
      wuq_free(h);
    }
  }
}

TEST(MallocMt, CallocZeroesReusedBlocks) {
  for (size_t n : {size_t{24}, size_t{1000}, size_t{32768}, size_t{200000}, size_t{1} << 20}) {
    void* p = wuq_malloc(n);
    memset(p, 0xff, n);
    wuq_free(p);
    auto* q = (uint8_t*)wuq_calloc(1, n);
    ASSERT_NE(q, nullptr);
    for (size_t i = 0; i < n; i++) ASSERT_EQ(q[i], 0) << n << " " << i;
    wuq_free(q);
  }
}

// A fork while other threads allocate leaves the child able to allocate.
TEST(MallocMt, ForkFromAThreadedProcess) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; t++)
    ts.emplace_back([&] {
      while (!stop.load()) {
        void* v[32];
        for (auto& p : v) p = wuq_malloc(48);
        for (auto& p : v) wuq_free(p);
        wuq_free(wuq_malloc(70000));
      }
    });
  for (int i = 0; i < 20; i++) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int k = 0; k < 1000; k++) wuq_free(wuq_malloc((size_t)k * 37 % 50000));
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  stop = true;
  for (auto& t : ts) t.join();
}

}  // namespace
