// Descending sorts: shapes and lengths that exercise both the quicksort and
// the short exchange sort, unsigned ordering, and ranges that must stay put.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "sort.h"

namespace {

template <typename T>
std::vector<T> shaped(int shape, int n, std::mt19937_64& rng) {
  std::vector<T> v(n);
  for (int i = 0; i < n; i++) {
    switch (shape) {
      case 0: v[i] = (T)(n - i); break;                    // already non-increasing
      case 1: v[i] = (T)i; break;                          // reversed
      case 2: v[i] = (T)42; break;                         // all equal
      case 3: v[i] = (T)rng(); break;                      // random, high bits set
      case 4: v[i] = (T)(rng() % 5); break;                // many duplicates
      default: v[i] = (T)(~(T)0 - (T)(rng() % 3)); break;  // near the top of the range
    }
  }
  return v;
}

template <typename T, typename Sort>
void check_all(Sort sort) {
  std::mt19937_64 rng(7);
  for (int shape = 0; shape < 6; shape++) {
    for (int n = 1; n <= 200; n++) {
      std::vector<T> v = shaped<T>(shape, n, rng);
      std::vector<T> want = v;
      std::sort(want.begin(), want.end(), std::greater<T>());
      sort(v.data(), 0, n - 1);
      ASSERT_EQ(v, want) << "shape " << shape << " n " << n;
    }
  }
}

TEST(Sort, U32TableOfShapesAndLengths) { check_all<uint32_t>(wuq::sort_u32_desc); }
TEST(Sort, U64TableOfShapesAndLengths) { check_all<uint64_t>(wuq::sort_u64_desc); }

TEST(Sort, LargeValuesSortAsUnsigned) {
  std::vector<uint32_t> a = {1, 0x80000000u, 5, 0xFFFFFFFFu, 0x7FFFFFFFu};
  wuq::sort_u32_desc(a.data(), 0, 4);
  EXPECT_EQ(a, (std::vector<uint32_t>{0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 5, 1}));
  std::vector<uint64_t> b = {3, 1ull << 63, 9, ~0ull, 0};
  wuq::sort_u64_desc(b.data(), 0, 4);
  EXPECT_EQ(b, (std::vector<uint64_t>{~0ull, 1ull << 63, 9, 3, 0}));
}

TEST(Sort, EmptyAndSingleRangesAndSubranges) {
  std::vector<uint32_t> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint32_t> orig = v;
  wuq::sort_u32_desc(v.data(), 3, 3);
  wuq::sort_u32_desc(v.data(), 5, 2);
  EXPECT_EQ(v, orig);
  wuq::sort_u32_desc(v.data(), 2, 10);  // only [2..10] moves
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 12}));
}

}  // namespace
