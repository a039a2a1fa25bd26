// Multi-thread allocation workloads over the process's malloc (preload an
// allocator to measure it). Each iteration starts its threads, runs a fixed
// amount of work and joins them; times are wall-clock.
//   larson/T        churn of 1,000 slots per thread (16..1,024 B); the slot
//                   arrays rotate between threads every iteration, so most
//                   frees are of blocks another thread allocated
//   prodcons/8      4 producers hand every block to a consumer that frees it
//   cache-scratch/8 each thread frees one neighbouring block the main thread
//                   allocated, then allocates, writes and frees 8-byte blocks
//   mixed/8         per-thread churn of 8 B..64 KiB blocks
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

inline uint32_t next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

constexpr int kSlots = 1000;
constexpr int kLarsonOps = 20000;

void BM_larson(benchmark::State& state) {
  const int threads = (int)state.range(0);
  std::vector<std::vector<void*>> arrays(threads, std::vector<void*>(kSlots, nullptr));
  int shift = 0;
  for (auto _ : state) {
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; t++) {
      ts.emplace_back([&, t] {
        std::vector<void*>& a = arrays[(t + shift) % threads];
        uint32_t s = 2463534242u + t;
        for (int i = 0; i < kLarsonOps; i++) {
          const uint32_t r = next(s);
          void*& slot = a[r % kSlots];
          free(slot);
          slot = malloc(16 + (r >> 16) % 1009);
          *(volatile char*)slot = 1;
        }
      });
    }
    for (auto& t : ts) t.join();
    shift++;
  }
  for (auto& a : arrays)
    for (void* p : a) free(p);
  state.SetItemsProcessed(state.iterations() * threads * kLarsonOps);
}

// Single-producer single-consumer ring of block pointers.
struct Ring {
  static constexpr unsigned kSize = 1024;
  std::atomic<unsigned> head{0}, tail{0};
  void* items[kSize];
  bool push(void* p) {
    const unsigned h = head.load(std::memory_order_relaxed);
    if (h - tail.load(std::memory_order_acquire) == kSize) return false;
    items[h % kSize] = p;
    head.store(h + 1, std::memory_order_release);
    return true;
  }
  void* pop() {
    const unsigned t = tail.load(std::memory_order_relaxed);
    if (t == head.load(std::memory_order_acquire)) return nullptr;
    void* p = items[t % kSize];
    tail.store(t + 1, std::memory_order_release);
    return p;
  }
};

constexpr int kProdOps = 50000;

void BM_prodcons(benchmark::State& state) {
  const int pairs = (int)state.range(0) / 2;
  for (auto _ : state) {
    std::vector<Ring> rings(pairs);
    std::vector<std::thread> ts;
    for (int i = 0; i < pairs; i++) {
      ts.emplace_back([&, i] {
        uint32_t s = 88172645u + i;
        for (int k = 0; k < kProdOps; k++) {
          void* p = malloc(16 + next(s) % 500);
          *(volatile char*)p = 1;
          while (!rings[i].push(p)) std::this_thread::yield();
        }
      });
      ts.emplace_back([&, i] {
        for (int k = 0; k < kProdOps;) {
          if (void* p = rings[i].pop()) {
            free(p);
            k++;
          } else {
            std::this_thread::yield();
          }
        }
      });
    }
    for (auto& t : ts) t.join();
  }
  state.SetItemsProcessed(state.iterations() * pairs * kProdOps);
}

constexpr int kScratchOps = 20000;
constexpr int kScratchWrites = 200;

void BM_cache_scratch(benchmark::State& state) {
  const int threads = (int)state.range(0);
  for (auto _ : state) {
    std::vector<void*> first(threads);
    for (auto& p : first) p = malloc(8);  // neighbours in one cache line
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; t++) {
      ts.emplace_back([&, t] {
        free(first[t]);
        for (int i = 0; i < kScratchOps; i++) {
          auto* p = (volatile char*)malloc(8);
          for (int w = 0; w < kScratchWrites; w++) p[w & 7] = (char)(p[w & 7] + 1);
          free((void*)p);
        }
      });
    }
    for (auto& t : ts) t.join();
  }
  state.SetItemsProcessed(state.iterations() * threads * kScratchOps);
}

void BM_mixed(benchmark::State& state) {
  const int threads = (int)state.range(0);
  for (auto _ : state) {
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; t++) {
      ts.emplace_back([t] {
        std::vector<void*> a(500, nullptr);
        uint32_t s = 521288629u + t;
        for (int i = 0; i < 20000; i++) {
          const uint32_t r = next(s);
          void*& slot = a[r % a.size()];
          free(slot);
          const uint32_t k = (r >> 12) % 100;
          const size_t n = k < 80 ? 8 + (r >> 20) % 256 : k < 97 ? 256 + (r >> 16) % 8000 : 8192 + (r >> 8) % 57344;
          slot = malloc(n);
          memset(slot, 1, n < 64 ? n : 64);
        }
        for (void* p : a) free(p);
      });
    }
    for (auto& t : ts) t.join();
  }
  state.SetItemsProcessed(state.iterations() * threads * 20000);
}

BENCHMARK(BM_larson)->Name("larson")->Arg(1)->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_prodcons)->Name("prodcons")->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cache_scratch)->Name("cache-scratch")->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mixed)->Name("mixed")->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
