// Quicksort with a middle pivot (recursing on the left part, looping on the
// right one) and an exchange sort for ranges of up to 8 elements.
#include "sort.h"

namespace wuq {
namespace {

template <typename T>
inline void exchange_sort(T* v, int32_t lo, int32_t hi) {
  for (int32_t a = lo; a < hi; a++) {
    T best = v[a];
#pragma GCC unroll 8
    for (int32_t b = a + 1; b <= hi; b++) {
      if (best < v[b]) {
        T t = v[b];
        v[b] = best;
        best = t;
      }
    }
    v[a] = best;
  }
}

template <typename T>
void sort_desc(T* v, int32_t lo, int32_t hi) {
  while (hi - lo > 7) {
    const T pivot = v[(lo + hi) / 2];
    int32_t i = lo, j = hi;
    for (;;) {
      while (v[i] > pivot) i++;
      while (v[j] < pivot) j--;
      if (i > j) break;
      T t = v[i];
      v[i] = v[j];
      v[j] = t;
      i++;
      j--;
      if (i > j) break;
    }
    if (lo < j) sort_desc(v, lo, j);
    if (i >= hi) return;
    lo = i;
  }
  if (hi > lo) exchange_sort(v, lo, hi);
}

}  // namespace

void sort_u32_desc(uint32_t* values, int32_t lo, int32_t hi) { sort_desc(values, lo, hi); }
void sort_u64_desc(uint64_t* values, int32_t lo, int32_t hi) { sort_desc(values, lo, hi); }

}  // namespace wuq
