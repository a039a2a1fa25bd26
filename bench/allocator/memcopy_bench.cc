// memcpy and memset of the allocator library against the C library's, 8 B to 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "copyfill.h"

namespace {

typedef void* (*CopyFn)(void*, const void*, size_t);
typedef void* (*SetFn)(void*, int, size_t);

// Called through volatile pointers so that the compiler cannot inline either side.
CopyFn volatile glibc_copy = &std::memcpy;
CopyFn volatile wuq_copy = &wuq_memcpy;
SetFn volatile glibc_set = &std::memset;
SetFn volatile wuq_set = &wuq_memset;

struct Buffers {
  unsigned char* src;
  unsigned char* dst;
  explicit Buffers(size_t n) {
    // This rounds n + 4096 up to a multiple of 4096, because aligned_alloc needs a size that is a
    // multiple of the alignment. For example, n = 100 gives 8291 & ~4095 = 8192. The spare 4096
    // bytes or more leave room for the offsets added below.
    const size_t len = (n + 8191) & ~(size_t)4095;  // a multiple of the alignment
    src = (unsigned char*)std::aligned_alloc(4096, len);
    dst = (unsigned char*)std::aligned_alloc(4096, len);
    // Both buffers are written, with different byte values, over n + 4096 bytes before any timed
    // call, so every page the copies reach has already been touched.
    std::memset(src, 1, n + 4096);
    std::memset(dst, 2, n + 4096);
  }
  ~Buffers() {
    std::free(src);
    std::free(dst);
  }
};

template <bool kOurs>
void BM_memcpy(benchmark::State& state) {
  const size_t n = (size_t)state.range(0);
  const size_t misalign = (size_t)state.range(1);
  Buffers b(n);
  CopyFn f = kOurs ? wuq_copy : glibc_copy;
  for (auto _ : state) {
    // With misalign 5 the destination sits 5 bytes and the source 10 bytes past a page boundary,
    // so the two have different alignments. With misalign 0 both are page-aligned. ClobberMemory
    // keeps the stores from being treated as dead.
    f(b.dst + misalign, b.src + 2 * misalign, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

template <bool kOurs>
void BM_memset(benchmark::State& state) {
  const size_t n = (size_t)state.range(0);
  const int c = (int)state.range(1);
  Buffers b(n);
  SetFn f = kOurs ? wuq_set : glibc_set;
  for (auto _ : state) {
    // The fixed offset of 3 makes every fill start unaligned, whatever the length.
    f(b.dst + 3, c, n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

void copy_args(benchmark::internal::Benchmark* b) {
  // Each length is run twice, once aligned and once with offset 5. The memset table below pairs
  // each length with a zero and a non-zero fill byte instead.
  for (int64_t n : {8, 32, 100, 256, 1024, 4096, 16384, 65536, 262144, 1 << 20})
    for (int64_t mis : {0, 5}) b->Args({n, mis});
}
void set_args(benchmark::internal::Benchmark* b) {
  for (int64_t n : {8, 32, 100, 256, 1024, 4096, 16384, 65536, 262144, 1 << 20})
    for (int64_t c : {0, 0x5A}) b->Args({n, c});
}

BENCHMARK(BM_memcpy<true>)->Name("memcpy/wuq")->Apply(copy_args);
BENCHMARK(BM_memcpy<false>)->Name("memcpy/glibc")->Apply(copy_args);
BENCHMARK(BM_memset<true>)->Name("memset/wuq")->Apply(set_args);
BENCHMARK(BM_memset<false>)->Name("memset/glibc")->Apply(set_args);

}  // namespace
