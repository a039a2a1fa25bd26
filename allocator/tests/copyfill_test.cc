// Copy and fill: every byte inside the target is written with the right value
// and nothing outside it is touched, over a table of sizes and alignments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arch.h"
#include "copyfill.h"
#include "guarded.h"

namespace {

bool sampled() { return std::getenv("WUQ_COPY_TABLE_SAMPLE") != nullptr; }

// Fills [p, p + n) with a pattern that differs for every offset and seed.
void pattern(unsigned char* p, size_t n, unsigned seed) {
  for (size_t i = 0; i < n; i++) p[i] = (unsigned char)((i * 131 + seed * 7 + (i >> 8)) | 1);
}

// Copies n bytes from a source that ends right before a guard page to a
// destination at dst_align inside a sentinel-filled window, then checks
// the window byte by byte. Returns an empty string or a description.
std::string check_copy(Guarded& src_area, Guarded& dst_area, size_t n, size_t dst_align,
                       size_t src_align) {
  // Source: as close to the guard page as the alignment allows.
  // The area ends on a page boundary, so this keeps src at src_align (mod 128).
  unsigned char* src = src_area.end() - n - ((0 - n - src_align) & 127);
  unsigned char* window = dst_area.begin();
  const size_t window_len = dst_align + n + 64;
  std::memset(window, 0xA5, window_len);
  pattern(src, n, (unsigned)(n + dst_align));
  unsigned char* dst = window + dst_align;
  void* r = wuq_memcpy(dst, src, n);
  if (r != dst) return "wrong return value";
  for (size_t i = 0; i < dst_align; i++)
    if (window[i] != 0xA5) return "byte before dst written";
  for (size_t i = 0; i < n; i++)
    if (dst[i] != src[i]) return "byte " + std::to_string(i) + " not copied";
  for (size_t i = dst_align + n; i < window_len; i++)
    if (window[i] != 0xA5) return "byte after dst written";
  return "";
}

TEST(Memcpy, EverySizeUpTo1100AtEveryAlignment) {
  Guarded src_area(8192), dst_area(8192);
  const size_t step = sampled() ? 13 : 1;
  for (size_t n = 0; n <= 1100; n++) {
    for (size_t a = 0; a < 128; a += (n % step == 0 ? 1 : step)) {
      for (size_t sa : {a, (a * 37 + n) & 127}) {
        const std::string err = check_copy(src_area, dst_area, n, a, sa);
        ASSERT_EQ(err, "") << "n=" << n << " dst align=" << a << " src align=" << sa;
      }
    }
  }
}

// Both ways of copying the middle of a large copy: the processor's string move
// where set-up chose it, and the aligned loops (the only way on aarch64).
class MemcpyLarge : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    saved_ = wuq::g_arch.string_copy;
    wuq::g_arch.string_copy = GetParam() && saved_;
  }
  void TearDown() override { wuq::g_arch.string_copy = saved_; }
  bool saved_ = false;
};
INSTANTIATE_TEST_SUITE_P(Middle, MemcpyLarge, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StringMove" : "Loops"; });

TEST_P(MemcpyLarge, LargeSizesBetweenGuardPages) {
  // Sizes around each loop choice: the 64-byte loop (<= 4096, or <= 64 KiB with a
  // 16-byte aligned source), the two-ended streaming loop and the forward one.
  const std::vector<size_t> sizes = {1025,  1100,  2047,   4095,   4096,   4097,   5000,
                                     8191,  12345, 65535,  65536,  65537,  70000,  106497,
                                     213000, 213001, 300000, 1 << 20};
  Guarded src_area((1 << 20) + 8192), dst_area((1 << 20) + 8192);
  const std::vector<size_t> aligns = sampled() ? std::vector<size_t>{0, 1, 16, 63, 64, 127}
                                               : std::vector<size_t>{0, 1, 7, 15, 16, 17, 31, 32, 48,
                                                                     63, 64, 65, 96, 112, 127};
  for (size_t n : sizes)
    for (size_t a : aligns)
      for (size_t sa : {(size_t)0, (size_t)16, a, (a * 5 + 3) & 127}) {
        const std::string err = check_copy(src_area, dst_area, n, a, sa);
        ASSERT_EQ(err, "") << "n=" << n << " dst align=" << a << " src align=" << sa;
      }
}

TEST(Memcpy, SamePointerAndZeroBytesTouchNothing) {
  Guarded area(4096);
  // A read-only page proves that nothing is written.
  std::memset(area.begin(), 7, 4096);
  mprotect(area.begin(), 4096, PROT_READ);
  EXPECT_EQ(wuq_memcpy(area.begin(), area.begin(), 4096), area.begin());
  EXPECT_EQ(wuq_memcpy(area.begin(), area.begin() + 1, 0), area.begin());
  mprotect(area.begin(), 4096, PROT_NONE);
  // Neither reads: the page is now inaccessible.
  EXPECT_EQ(wuq_memcpy(area.begin(), area.begin(), 100), area.begin());
  mprotect(area.begin(), 4096, PROT_READ | PROT_WRITE);
}

enum class Fill { Memset, MemsetWide, Zero, Ones };

void check_fill(Fill kind, unsigned char* window, size_t align, size_t n) {
  const size_t len = align + n + 80;
  std::memset(window, 0x5A, len);
  unsigned char* p = window + align;
  unsigned char want = 0;
  switch (kind) {
    case Fill::Memset:
      ASSERT_EQ(wuq_memset(p, 0xC3, n), p);
      want = 0xC3;
      break;
    case Fill::MemsetWide:
      ASSERT_EQ(wuq_memset(p, 0x1FF, n), p);
      want = 0xFF;
      break;
    case Fill::Zero:
      wuq::zero_fill(p, n);
      want = 0;
      break;
    case Fill::Ones:
      wuq::fill_ones(p, n);
      want = 0xFF;
      break;
  }
  for (size_t i = 0; i < align; i++) ASSERT_EQ(window[i], 0x5A) << "before, n=" << n;
  for (size_t i = 0; i < n; i++) ASSERT_EQ(p[i], want) << "i=" << i << " n=" << n << " align=" << align;
  for (size_t i = align + n; i < len; i++) ASSERT_EQ(window[i], 0x5A) << "after, n=" << n;
}

TEST(Memset, FillsExactlyTheRangeForEveryKind) {
  Guarded area(40000);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 300; n++) sizes.push_back(n);
  for (size_t n : {1000, 2815, 2816, 2817, 3000, 4096, 8191, 12345, 30000}) sizes.push_back(n);
  const size_t step = sampled() ? 9 : 1;
  for (Fill kind : {Fill::Memset, Fill::MemsetWide, Fill::Zero, Fill::Ones})
    for (size_t n : sizes)
      for (size_t a = 0; a < 128; a += step) {
        check_fill(kind, area.begin(), a, n);
        if (HasFatalFailure()) return;
      }
}

TEST(Memset, ZeroingThreeThousandUnalignedBytes) {
  Guarded area(8192);
  check_fill(Fill::Memset, area.begin(), 37, 3000);  // non-zero first, then zero
  check_fill(Fill::Zero, area.begin(), 37, 3000);
  std::memset(area.begin(), 0x77, 4000);
  EXPECT_EQ(wuq_memset(area.begin() + 3, 0, 3000), area.begin() + 3);
  for (size_t i = 0; i < 4000; i++)
    ASSERT_EQ(area.begin()[i], (i >= 3 && i < 3003) ? 0 : 0x77) << i;
}

TEST(Arch, FeaturesReadAtLoad) {
#if defined(__aarch64__)
  EXPECT_GT(wuq::g_arch.zero_block, 0u);  // qemu's neoverse-n1 and real cores allow DC ZVA
#endif
  EXPECT_EQ(wuq::popcount64(0xF0F0F0F000000001ull), 17u);
}

TEST(Memset, FillOnesOf57Bytes) {
  Guarded area(4096);
  std::memset(area.begin(), 0, 200);
  wuq::fill_ones(area.begin() + 8, 57);
  for (size_t i = 0; i < 200; i++) EXPECT_EQ(area.begin()[i], (i >= 8 && i < 65) ? 0xFF : 0) << i;
}

}  // namespace
