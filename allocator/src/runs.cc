// Run searches over a region's unit bitmap: one routine per run length 1 to
// 56, each testing a candidate window with a fixed chain of shifts, a
// population count and a mask, and one whole-byte search for longer runs.
// Searches are first fit upwards from the byte that holds `hint`.
//
// Multi-thread build: the scan is optimistic; a candidate is checked again
// under the region's bitmap lock, which is then kept until the call returns.
#include <utility>

#include "arch.h"
#include "copyfill.h"
#include "region.h"

namespace wuq {
namespace {

inline uint64_t word_at(const uint8_t* bm, uint64_t b) { return bm_word(bm, b); }

inline void raise_high_water(AllocRegion* r, uint32_t end) {
  if (r->high_water < end) r->high_water = end;
  if (r->peak_high_water < end) r->peak_high_water = end;
}

// Bit j of the result is 1 when bits j .. j + N - 1 of w are all zero
// (bits above 64 - N are meaningless and masked by the caller).
template <unsigned N>
inline uint64_t free_windows(uint64_t w) {
  uint64_t m = w;
  unsigned len = 1;
#pragma GCC unroll 8
  while (len * 2 <= N) {
    m |= m >> len;
    len *= 2;
  }
  if (len < N) m |= m >> (N - len);
  return ~m;
}

// In the multi-thread build the lock is taken at most once, on first use, and released when the
// search returns, so every take after the first happens under it.
class BitmapGuard {
 public:
  explicit BitmapGuard(AllocRegion* r) : r_(r) { (void)r_; }
#if WUQ_MT
  bool held() const { return held_; }
  void take() {
    if (!held_) {
      r_->bitmap_lock.lock();
      held_ = true;
    }
  }
  ~BitmapGuard() {
    if (held_) r_->bitmap_lock.unlock();
  }

 private:
  bool held_ = false;
#endif
 private:
  AllocRegion* r_;
};

template <unsigned N>
int alloc_run_n(AllocRegion* r, uint32_t* out, int count) {
  static_assert(N >= 2 && N <= 56, "run length");
  if (count <= 0) return 0;
  // A word read at byte b tests run starts at bits 0 to 64-N, which kKeep keeps. Advancing
  // (64-N)/8 bytes keeps the next word overlapping, so no start is skipped: N = 10 tests starts 0
  // to 54 and moves 48 bits.
  constexpr unsigned kAdvance = (64 - N) / 8;
  constexpr uint64_t kKeep = (1ull << (65 - N)) - 1;
  constexpr uint64_t kRun = (N == 64) ? ~0ull : ((1ull << N) - 1);
  const uint8_t* bm = r->bitmap;
  uint64_t b = ld_shared(r->hint) >> 3;
  BitmapGuard guard(r);
  int got = 0;
  while (got < count) {
    if (ld_shared(r->free) < N) break;
    uint64_t u;
    for (;;) {
      if constexpr (N <= 23) {
        while (word_at(bm, b) == ~0ull) b += 8;
      } else {
        // A run of 24 or more bits starting in bytes b to b+K-1 would cover all of byte b+K, so a
        // busy byte there skips K bytes.
        constexpr unsigned K = N / 8 - 1;
        while (bm_byte(bm, b + K) != 0) b += K;
      }
      const uint64_t w = word_at(bm, b);
      // Fewer than N zero bits in the whole word means no run fits.
      if (popcount64(w) > 64 - N) {
        b += kAdvance;
        continue;
      }
      const uint64_t f = free_windows<N>(w) & kKeep;
      if (f == 0) {
        b += kAdvance;
        continue;
      }
      u = 8 * b + (unsigned)__builtin_ctzll(f);
      break;
    }
    // The zeroed pad behind the bitmap makes the scan stop at such a candidate instead of running
    // off the array.
    if (u + N > ld_shared(r->total)) break;
#if WUQ_MT
    if (!guard.held()) {
      guard.take();
      // free and total were read without the lock, so they are checked again once it is held.
      if (r->free < N || u + N > r->total) break;
    }
    // b is unchanged, so the scan resumes at the same byte and sees the new bits.
    if (word_at(bm, u >> 3) & (kRun << (u & 7))) continue;  // taken meanwhile
#endif
    bm_or_word(r->bitmap, u >> 3, kRun << (u & 7));
    raise_high_water(r, (uint32_t)(u + N));
    st_shared(r->free, r->free - N);
    out[got++] = (uint32_t)u;
  }
  return got;
}

template <unsigned... Ns>
struct RunTable {
  static constexpr RunAllocFn fns[sizeof...(Ns)] = {&alloc_run_n<Ns>...};
};

template <unsigned First, unsigned... Rest>
constexpr auto make_table(std::integer_sequence<unsigned, Rest...>) {
  return RunTable<(First + Rest)...>{};
}

}  // namespace

int alloc_run_1(AllocRegion* r, uint32_t* out, int count) {
  if (count <= 0) return 0;
  const uint8_t* bm = r->bitmap;
  uint64_t b = ld_shared(r->hint) >> 3;
  BitmapGuard guard(r);
  int got = 0;
  while (got < count) {
    if (ld_shared(r->free) == 0) break;
    uint64_t w = word_at(bm, b);
    while (w == ~0ull) {
      b += 8;
      w = word_at(bm, b);
    }
    // The lowest zero bit of the first word that is not all ones is the unit; hint then moves to
    // it, so the next call starts at its byte.
    const uint64_t u = 8 * b + (unsigned)__builtin_ctzll(~w);
    if (u + 1 > ld_shared(r->total)) break;
#if WUQ_MT
    if (!guard.held()) {
      guard.take();
      if (u + 1 > r->total || r->free == 0) break;
    }
    if (bm[u >> 3] & (1u << (u & 7))) continue;
#endif
    bm_set_byte(r->bitmap, u >> 3, (uint8_t)(bm[u >> 3] | (1u << (u & 7))));
    st_shared(r->hint, (uint32_t)u);
    raise_high_water(r, (uint32_t)(u + 1));
    st_shared(r->free, r->free - 1);
    out[got++] = (uint32_t)u;
  }
  return got;
}

int64_t alloc_run_long(AllocRegion* r, uint32_t n) {
  // Runs take whole bytes: n = 100 gives k = 13, so 104 bits are marked while free drops by 100.
  const int64_t k = (n + 7) / 8;
  const uint8_t* bm = r->bitmap;
#if WUQ_MT
restart:
  if (ld_shared(r->free) < n) return -1;
#endif
  int64_t b = ld_shared(r->hint) >> 3;
  const int64_t limit = (int64_t)(ld_shared(r->total) >> 3) - k;
  if (b >= limit) return -1;
  for (;;) {
    // A busy last byte rules out every start in the k bytes from b. Otherwise the highest busy
    // byte below it is found and the search restarts just past it, unless all k bytes are free.
    while (bm_byte(bm, b + k - 1) != 0) {
      b += k;
      if (b >= limit) return -1;  // stay inside the bitmap
    }
    int64_t i = k - 2;
    while (i >= 0 && bm_byte(bm, b + i) == 0) i--;
    if (i < 0) break;
    b += i + 1;
    if (b >= limit) return -1;
  }
  const uint64_t u = 8 * (uint64_t)b;
  if (u + n > ld_shared(r->total)) return -1;
#if WUQ_MT
  r->bitmap_lock.lock();
  bool clear = r->free >= n && u + n <= r->total;
  int64_t j = 0;
  // Whole words are checked while 8 bytes remain, then single bytes. On a conflict the search
  // restarts if enough units are still free.
  for (; clear && j + 8 <= k; j += 8) clear = word_at(bm, b + j) == 0;
  for (; clear && j < k; j++) clear = bm[b + j] == 0;
  if (!clear) {
    const bool again = r->free >= n;
    r->bitmap_lock.unlock();
    if (again) goto restart;
    return -1;
  }
#endif
  bm_fill(r->bitmap, (uint64_t)b, (uint64_t)k, 0xFF);
  raise_high_water(r, (uint32_t)(u + n));
  st_shared(r->free, r->free - n);
#if WUQ_MT
  r->bitmap_lock.unlock();
#endif
  return (int64_t)u;
}

#if !(WUQ_MT && defined(__SANITIZE_THREAD__))
void bm_fill(uint8_t* bm, uint64_t b, uint64_t n, uint8_t v) {
  if (v)
    fill_ones(bm + b, n);
  else
    zero_fill(bm + b, n);
}
#endif

bool region_take_units(AllocRegion* r, uint32_t u, uint32_t n) {
  // Takes no lock itself. A run of up to 56 units fits one word, since a shift of at most 7 keeps
  // the mask within 63 bits.
  if (n == 0 || (uint64_t)u + n > r->total || r->free < n) return false;
  if (n <= 56) {
    const uint64_t run = ((1ull << n) - 1) << (u & 7);
    if (bm_word(r->bitmap, u >> 3) & run) return false;
    bm_or_word(r->bitmap, u >> 3, run);
  } else {
    // Longer runs must start on a byte boundary so that whole bytes can be filled.
    if (u & 7) return false;
    const uint32_t k = (n + 7) / 8;
    for (uint32_t i = 0; i < k; i++)
      if (r->bitmap[(u >> 3) + i] != 0) return false;
    bm_fill(r->bitmap, u >> 3, k, 0xFF);
  }
  st_shared(r->free, r->free - n);
  raise_high_water(r, u + n);
  return true;
}

RunAllocFn run_allocator(unsigned n) {
  // make_table<2> over 0 to 54 builds alloc_run_n<2> to alloc_run_n<56>, indexed by n - 2.
  static constexpr auto table = make_table<2>(std::make_integer_sequence<unsigned, 55>{});
  if (n <= 1) return &alloc_run_1;
  return table.fns[n - 2];
}

void fill_run_dispatch(RunAllocFn t[57]) {
  for (unsigned n = 0; n <= 56; n++) t[n] = run_allocator(n);
}

}  // namespace wuq
