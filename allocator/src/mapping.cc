// The allocator's contact with the kernel and the return of runs to regions.
#include "mapping.h"

#include <errno.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "copyfill.h"
#include "growth.h"

namespace wuq {
namespace {

void* sys_mmap(void* addr, size_t len, int prot, int flags, int fd, long off) {
  return mmap(addr, len, prot, flags, fd, (off_t)off);
}
long sys_write(int fd, const void* buf, size_t len) { return (long)write(fd, buf, len); }
int sys_getcpu(unsigned* cpu, unsigned* node) {
  return (int)syscall(SYS_getcpu, cpu, node, nullptr);
}

constexpr OsOps kRealOs = {&sys_mmap, &munmap, &madvise, &sys_write, &sys_getcpu};

}  // namespace

OsOps g_os = kRealOs;
void os_ops_reset() { g_os = kRealOs; }

void* map_pages(void* addr, size_t len) {
  void* p = g_os.mmap(addr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void* map_huge_pages(void* addr, size_t len) {
  void* p = g_os.mmap(addr, len, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

int unmap_pages(void* addr, size_t len) { return g_os.munmap(addr, len); }

void map_warning(uint64_t addr, uint64_t len) {
  static const char kHead[] = "WUQMalloc warning: Unable to map virtual memory (address=0x";
  static const char kHex[] = "0123456789ABCDEF";
  char buf[128];
  size_t at = 0;
  for (size_t i = 0; i + 1 < sizeof kHead; i++) buf[at++] = kHead[i];
  for (int shift = 60; shift >= 0; shift -= 4) buf[at++] = kHex[(addr >> shift) & 15];
  for (const char* s = ", size="; *s; s++) buf[at++] = *s;
  char digits[20];
  int nd = 0;
  do {
    digits[nd++] = (char)('0' + len % 10);
    len /= 10;
  } while (len != 0);
  while (nd > 0) buf[at++] = digits[--nd];
  buf[at++] = ')';
  buf[at++] = '\n';
  (void)g_os.write(2, buf, at);
}

int advise_retry(void* addr, size_t len, int advice) {
  int r = 0;
  for (int i = 0; i < 3; i++) {
    r = g_os.madvise(addr, len, advice);
    if (r == 0 || errno != EAGAIN) break;
  }
  return r;
}

void count_mapped(MemState* st, uint64_t len) {
#if WUQ_MT
  const uint64_t mapped = __atomic_add_fetch(&st->mapped_bytes, len, __ATOMIC_RELAXED);
  const uint64_t now = mapped - __atomic_load_n(&st->unmapped_bytes, __ATOMIC_RELAXED);
  if (now > st->peak_bytes) st->peak_bytes = now;
#else
  st->mapped_bytes += len;
  st->current_bytes = st->mapped_bytes - st->unmapped_bytes;
  if (st->current_bytes > st->peak_bytes) st->peak_bytes = st->current_bytes;
#endif
}

void count_unmapped(MemState* st, uint64_t len) {
#if WUQ_MT
  __atomic_add_fetch(&st->unmapped_bytes, len, __ATOMIC_RELAXED);
#else
  st->unmapped_bytes += len;
  st->current_bytes = st->mapped_bytes - st->unmapped_bytes;
#endif
}

namespace {

inline uint64_t round_up(uint64_t x, uint64_t a) { return (x + a - 1) & ~(a - 1); }
inline uint64_t round_down(uint64_t x, uint64_t a) { return x & ~(a - 1); }

// Lowers high_water to just above the highest bitmap byte that is not zero.
// Returns true when it moved.
bool lower_high_water(AllocRegion* r) {
  const uint8_t* bm = r->bitmap;
  int64_t h = r->high_water >> 3;
  if (bm[h] != 0) return false;
  int64_t i = h - 1;
  while (i >= 8 && *(const u64u*)(bm + i - 7) == 0) i -= 8;
  while (i >= 0 && bm[i] == 0) i--;
  const uint32_t v = (uint32_t)(8 * (i + 1));
  if (v < r->high_water) {
    r->high_water = v;
    return true;
  }
  return false;
}

}  // namespace

void region_release_run(MemState* st, AllocRegion* r, uint32_t u, uint32_t n, unsigned flags) {
  (void)st;
  (void)flags;
  if (r->hint > u) r->hint = u;
  r->free += n;
#if WUQ_MT
  const bool page_region = r->id == 19;
#else
  const bool page_region = r->id == kPageRegion;
#endif
  if (page_region) {
    const uint64_t start = round_up(r->base + (uint64_t)u * r->unit_size, r->release_page);
    uint64_t end = round_down(r->base + (uint64_t)(u + n) * r->unit_size, r->release_page);
#if WUQ_MT
    if (end > r->base + r->length) end = r->base + r->length;
#endif
    if (start < end && advise_retry((void*)start, end - start, MADV_DONTNEED) != 0)
      zero_fill((void*)start, end - start);
  }
  if (n <= 56) {
    u64u* wp = (u64u*)(r->bitmap + (u >> 3));
    *wp &= ~(((1ull << n) - 1) << (u & 7));
  } else {
    zero_fill(r->bitmap + (u >> 3), (n + 7) / 8);
  }
  if (r->peak_high_water < r->high_water) r->peak_high_water = r->high_water;
  const bool lowered = lower_high_water(r);
#if WUQ_MT
  (void)lowered;
  // Large free areas go back to the system in release_free_area (multi-thread build).
#else
  if ((flags & kReleaseShrink) && st->current_bytes > 0x60000000 && lowered) {
    if (region_shrink(st, r)) return;
  }
  if ((flags & kReleaseGroup) && r->id != kPageRegion) {
    const uint64_t group = r->release_group_mask + 1;
    const uint64_t lo = u & ~r->release_group_mask;
    const uint64_t hi = round_up((uint64_t)u + n, group);
    if (hi > r->total) return;
    const uint8_t* bm = r->bitmap;
    uint64_t i = lo >> 3;
    const uint64_t last = hi >> 3;
    for (; i + 8 <= last; i += 8)
      if (*(const u64u*)(bm + i) != 0) return;
    for (; i < last; i++)
      if (bm[i] != 0) return;
    const uint64_t start = round_up(r->base + lo * r->unit_size, r->release_page);
    const uint64_t end = round_down(r->base + hi * r->unit_size, r->release_page);
    if (start < end) advise_retry((void*)start, end - start, MADV_FREE);
  }
#endif
}

}  // namespace wuq
