// ThreadSanitizer run over the multi-thread entry points (prefixed build):
// cross-thread frees of checked blocks, short-lived threads, large blocks,
// realloc and aligned_alloc. Exits non-zero on a wrong block; ThreadSanitizer
// fails the run on any data race.
//
// ThreadSanitizer keeps the address ranges of some regions for itself, so
// those regions cannot be placed and their requests go to the next allocator
// while the threads start up. Each failed address is reported once: a line
// written twice means a region was tried again after it had failed. The
// misplaced mappings of those tries, mapped and unmapped at once next to
// other threads' mappings, must not make the process look large.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../prefixed_api.h"
#include "mt_state.h"

namespace {

std::atomic<int> g_bad{0};

constexpr int kMaxWarnings = 2048;
char g_warnings[kMaxWarnings][128];
std::atomic<int> g_warning_count{0};

long keep_warning(int, const void* buf, size_t len) {
  const int i = g_warning_count.fetch_add(1);
  if (i < kMaxWarnings && len < sizeof g_warnings[i]) memcpy(g_warnings[i], buf, len);
  return (long)len;
}

struct Block {
  uint8_t* p;
  size_t n;
  uint8_t tag;
};

void churn(int seed, std::vector<std::atomic<Block*>>& slots, int rounds) {
  std::mt19937 rng(seed);
  for (int r = 0; r < rounds; r++) {
    const unsigned kind = rng() % 16;
    const size_t n = kind == 0 ? 40000 + rng() % 200000 : 1 + rng() % 2000;
    auto* b = (Block*)wuq_malloc(sizeof(Block));
    b->tag = (uint8_t)rng();
    if (kind == 1) {
      b->p = (uint8_t*)wuq_aligned_alloc((size_t)64 << (rng() % 8), n);
    } else if (kind == 2) {
      b->p = (uint8_t*)wuq_calloc(1, n);
    } else {
      b->p = (uint8_t*)wuq_malloc(n / 2 + 1);
      b->p = (uint8_t*)wuq_realloc(b->p, n);
    }
    b->n = n;
    if (!b->p || wuq_malloc_usable_size(b->p) < n) g_bad++;
    memset(b->p, b->tag, n);
    Block* old = slots[rng() % slots.size()].exchange(b, std::memory_order_acq_rel);
    if (old) {
      for (size_t i = 0; i < old->n; i += 61)
        if (old->p[i] != old->tag) g_bad++;
      wuq_free(old->p);
      wuq_free(old);
    }
  }
}

}  // namespace

int main() {
  wuq::g_os.write = keep_warning;
  std::vector<std::atomic<Block*>> slots(512);
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; t++) ts.emplace_back(churn, t + 1, std::ref(slots), 3000);
  // Short-lived threads next to the churn: their caches go back at exit.
  for (int i = 0; i < 200; i++) std::thread(churn, 100 + i, std::ref(slots), 20).join();
  for (auto& t : ts) t.join();
  for (auto& s : slots)
    if (Block* b = s.load()) {
      wuq_free(b->p);
      wuq_free(b);
    }
  const int warnings = g_warning_count.load();
  std::set<std::string> distinct;
  for (int i = 0; i < warnings && i < kMaxWarnings; i++) distinct.insert(g_warnings[i]);
  printf("tsan stress: %d mapping warnings\n", warnings);
  if ((int)distinct.size() != warnings) {
    fprintf(stderr, "%d of %d mapping warnings repeat an earlier one\n", warnings - (int)distinct.size(),
            warnings);
    return 1;
  }
  // The churn holds a few MiB at a time: the switch to shrinking and area
  // release that follows 2 GiB held must not have happened.
  if (wuq::g_mt.mem.shrink_switched || wuq::g_mt.mem.area_switched) {
    fprintf(stderr, "the 2 GiB switch happened (peak %llu bytes)\n",
            (unsigned long long)wuq::g_mt.mem.peak_bytes);
    return 1;
  }
  if (g_bad.load()) {
    fprintf(stderr, "%d wrong blocks\n", g_bad.load());
    return 1;
  }
  puts("tsan stress: clean");
  return 0;
}
