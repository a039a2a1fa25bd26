// Allocation workloads of the project's own, run against whatever allocator
// the process uses (compare-allocators.sh preloads each one in turn):
//   churn     larson-like server churn: random slots freed and refilled
//   trees     mixed sizes shaped like decoded message trees, built and dropped
//   realloc   buffers grown by appends through realloc
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Small deterministic generator (no allocation, same sequence everywhere).
struct Rng {
  uint64_t s;
  // This is a xorshift step with shifts 13, 7 and 17 that returns the low 32 bits. A zero state
  // would stay zero forever, and every seed used here is non-zero.
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (uint32_t)s;
  }
};

void BM_churn(benchmark::State& state) {
  const size_t slots = (size_t)state.range(0);
  const uint32_t max_size = (uint32_t)state.range(1);
  std::vector<void*> live(slots, nullptr);
  // A fixed seed gives every run, and every preloaded allocator, the same sequence of slots and
  // sizes.
  Rng rng{0x9E3779B97F4A7C15ull};
  for (auto _ : state) {
    for (int i = 0; i < 1000; i++) {
      const size_t k = rng.next() % slots;
      // A slot visited for the first time still holds nullptr, and freeing it does nothing.
      free(live[k]);
      const uint32_t r = rng.next();
      // When r % 100 is below 90, n falls in 8..263. Otherwise n falls in 8..max_size + 7. For
      // example, with max_size 65536 and r % 100 = 95, n = 8 + r % 65536.
      const size_t n = 8 + (r % 100 < 90 ? r % 256 : r % max_size);
      auto* p = (unsigned char*)malloc(n);
      // Writing one byte touches each new block.
      p[0] = (unsigned char)n;
      live[k] = p;
    }
  }
  // Blocks still live after the timed loop are released, so the held set does not carry over to
  // the next benchmark.
  for (void* p : live) free(p);
  state.SetItemsProcessed((int64_t)state.iterations() * 1000);
}

struct Node {
  Node** children;
  uint32_t count;
  char* text;
  size_t text_len;
};

Node* build(Rng& rng, int depth) {
  auto* n = (Node*)malloc(sizeof(Node));
  const uint32_t r = rng.next();
  // 80% of nodes get 4..43 bytes of text, 18% get 64..2063, and 2% get 16384..81919.
  n->text_len = r % 100 < 80 ? 4 + r % 40 : r % 100 < 98 ? 64 + r % 2000 : 16384 + r % 65536;
  n->text = (char*)malloc(n->text_len);
  std::memset(n->text, 'a', n->text_len < 64 ? n->text_len : 64);
  // Each node below the depth limit gets 0..5 children. At depth 5 a tree can reach 1 + 5 + 25 +
  // 125 + 625 + 3125 = 3906 nodes.
  n->count = depth > 0 ? (rng.next() % 6) : 0;
  n->children = n->count ? (Node**)calloc(n->count, sizeof(Node*)) : nullptr;
  for (uint32_t i = 0; i < n->count; i++) n->children[i] = build(rng, depth - 1);
  return n;
}

void drop(Node* n) {
  // Children go first, while the array that points to them is still allocated. A leaf's nullptr
  // array is freed as a no-op.
  for (uint32_t i = 0; i < n->count; i++) drop(n->children[i]);
  free(n->children);
  free(n->text);
  free(n);
}

void BM_trees(benchmark::State& state) {
  Rng rng{12345};
  const int depth = (int)state.range(0);
  // This is a ring of 8 trees. Each iteration drops the tree built 8 iterations earlier before
  // building a new one, so up to 8 trees are live at once and frees interleave with allocations.
  std::vector<Node*> window(8, nullptr);
  size_t k = 0;
  for (auto _ : state) {
    if (window[k]) drop(window[k]);
    window[k] = build(rng, depth);
    k = (k + 1) % window.size();
  }
  for (Node* n : window)
    if (n) drop(n);
}

void BM_realloc(benchmark::State& state) {
  const size_t target = (size_t)state.range(0);
  const uint32_t step = (uint32_t)state.range(1);
  Rng rng{777};
  for (auto _ : state) {
    char* bufs[4] = {nullptr, nullptr, nullptr, nullptr};
    size_t len[4] = {0, 0, 0, 0};
    bool growing = true;
    // The four buffers grow in turn, each by 1..step bytes per pass, until every one reaches
    // target. Their reallocs therefore interleave, and each final length can pass target by up to
    // step − 1.
    while (growing) {
      growing = false;
      for (int b = 0; b < 4; b++) {
        if (len[b] >= target) continue;
        const size_t add = 1 + rng.next() % step;
        bufs[b] = (char*)realloc(bufs[b], len[b] + add);
        // Only the first byte of each new extent is written.
        bufs[b][len[b]] = 'x';
        len[b] += add;
        growing = true;
      }
    }
    for (char* p : bufs) free(p);
  }
}

BENCHMARK(BM_churn)->Name("churn/small")->Args({10000, 1024});
BENCHMARK(BM_churn)->Name("churn/mixed")->Args({4000, 65536});
BENCHMARK(BM_trees)->Name("trees")->Arg(5);
BENCHMARK(BM_realloc)->Name("realloc/64KiB")->Args({65536, 200});
BENCHMARK(BM_realloc)->Name("realloc/1MiB")->Args({1 << 20, 4096});

}  // namespace
