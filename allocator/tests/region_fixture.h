// Test helpers: regions on synthetic bitmaps, and a scripted kernel that
// records mappings, advice and writes instead of performing them.
#pragma once

#include <errno.h>
#include <sys/mman.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapping.h"
#include "region.h"

// Gives each region its own zeroed bitmap sized for `capacity` units and a 65,536-byte buffer; the
// vectors own that memory for as long as `st` uses it.
struct TestRegions {
  wuq::MemState st{};
  std::vector<std::vector<uint8_t>> bitmaps, huge;

  TestRegions(uint32_t capacity = 4096) {
    bitmaps.resize(wuq::kRegionCount);
    huge.resize(wuq::kRegionCount);
    for (unsigned id = 0; id < wuq::kRegionCount; id++) {
      bitmaps[id].assign(wuq::bitmap_bytes(capacity), 0);
      huge[id].assign(65536, 0);
      wuq::region_init(&st, id, bitmaps[id].data(), huge[id].data(), nullptr, capacity, 4096);
    }
    wuq::fill_run_dispatch(st.run_dispatch);
  }
  wuq::AllocRegion* region(unsigned id) { return &st.regions[id]; }
  // Pretends that `total` units are mapped (no memory behind them).
  wuq::AllocRegion* mapped(unsigned id, uint32_t total) {
    wuq::AllocRegion* r = region(id);
    r->base = r->slot_base + (1ull << wuq::kWindowShift);
    // free equals total, but the bitmap is not touched, so bits set earlier stay set.
    r->total = r->free = total;
    r->length = (uint64_t)total * r->unit_size;
    return r;
  }
  bool bit(unsigned id, uint32_t u) { return (bitmaps[id][u >> 3] >> (u & 7)) & 1; }
  void set_bits(unsigned id, uint32_t u, uint32_t n) {
    // Also lowers the region's free count by n; setting bits that are already set counts them
    // twice.
    for (uint32_t i = u; i < u + n; i++) bitmaps[id][i >> 3] |= (uint8_t)(1u << (i & 7));
    st.regions[id].free -= n;
  }
};

// A scripted kernel. Mappings at addresses in `accept` succeed at that address;
// other hinted mappings come back at `elsewhere` (or fail when it is 0).
struct FakeKernel {
  struct Map {
    uint64_t addr, len;
    int flags;
  };
  std::set<uint64_t> accept;
  bool accept_all = false;
  bool refuse_huge = false;
  bool fail_plain = false;
  uint64_t elsewhere = 0;
  std::vector<Map> maps;
  std::vector<std::pair<uint64_t, uint64_t>> unmaps;
  std::vector<std::tuple<uint64_t, uint64_t, int>> advice;
  std::vector<std::string> writes;
  int madvise_result = 0;
  int madvise_errno = 0;

  // A function-local static lets the capture-free lambdas, stored as g_os function pointers, reach
  // the live instance, so only one FakeKernel works at a time.
  static FakeKernel*& current() {
    static FakeKernel* k = nullptr;
    return k;
  }

  FakeKernel() {
    current() = this;
    wuq::g_os.mmap = [](void* a, size_t len, int, int flags, int, long) -> void* {
      FakeKernel* k = current();
      // Every call is recorded before it is decided; huge-page refusal and plain failure are
      // checked ahead of `accept`.
      k->maps.push_back({(uint64_t)a, len, flags});
      if ((flags & MAP_HUGETLB) && k->refuse_huge) return MAP_FAILED;
      if (!(flags & MAP_HUGETLB) && k->fail_plain) return MAP_FAILED;
      if (k->accept_all || k->accept.count((uint64_t)a)) return a;
      return k->elsewhere ? (void*)k->elsewhere : MAP_FAILED;
    };
    wuq::g_os.munmap = [](void* a, size_t len) {
      current()->unmaps.push_back({(uint64_t)a, len});
      return 0;
    };
    wuq::g_os.madvise = [](void* a, size_t len, int adv) {
      FakeKernel* k = current();
      k->advice.emplace_back((uint64_t)a, len, adv);
      // The scripted result is returned as is, and errno is set only when that result is nonzero.
      if (k->madvise_result != 0) errno = k->madvise_errno;
      return k->madvise_result;
    };
    wuq::g_os.write = [](int fd, const void* buf, size_t len) -> long {
      // Only writes to standard error are recorded, and every write reports full success.
      if (fd == 2) current()->writes.emplace_back((const char*)buf, len);
      return (long)len;
    };
    wuq::g_os.getcpu = [](unsigned* cpu, unsigned* node) {
      *cpu = 3;
      *node = 0;
      return 0;
    };
  }
  // Restores the real OS operations and clears the current pointer, so later tests do not reach a
  // destroyed instance.
  ~FakeKernel() {
    wuq::os_ops_reset();
    current() = nullptr;
  }
};
