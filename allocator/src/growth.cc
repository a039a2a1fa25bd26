// Region growth and shrinking (single-thread build): the first reservation at
// one of the region's candidate addresses, extensions at the end of the
// mapping, explicit huge pages within the budget, and the cut of an unused tail.
#include "growth.h"

#include <sys/mman.h>

#include "arch.h"
#include "mapping.h"

namespace wuq {

#if !WUQ_MT

namespace {

constexpr uint64_t kMiB = 1ull << 20;

// Rounds up to the next multiple of kHugePage by masking, so it is only correct while kHugePage is
// a power of two.
inline uint64_t round_huge(uint64_t x) { return (x + kHugePage - 1) & ~(kHugePage - 1); }

// One bit per huge page of the region, counted from base: page 10 sets bit 2 of byte 1.
inline void huge_bit_set(AllocRegion* r, uint64_t page) {
  r->huge_bitmap[page >> 3] |= (uint8_t)(1u << (page & 7));
}

// Maps `size` bytes at `addr` for region r: explicit huge pages first when the
// region allows them and the budget covers the mapping, else plain pages.
// Returns the mapping (possibly at another address) or null. `huge` tells
// whether the result came from the huge-page pool.
void* map_for_region(MemState* st, AllocRegion* r, uint64_t addr, uint64_t size, bool* huge) {
  *huge = false;
  // A size under one huge page gives 0 pages and goes straight to plain pages, as does a region
  // without a huge bitmap or a budget too small for the whole mapping.
  const uint64_t pages = size / kHugePage;
  if (r->huge_bitmap && pages > 0 && pages <= st->huge_page_budget) {
    void* p = map_huge_pages((void*)addr, size);
    // When the huge-page mapping fails, the same address is tried again with plain pages.
    if (p) {
      *huge = true;
      return p;
    }
  }
  return map_pages((void*)addr, size);
}

// Drops a mapping that the kernel placed elsewhere.
void drop_misplaced(MemState* st, void* p, uint64_t size) {
  // Counting both directions leaves the current total as it was, though the brief mapping can
  // still raise the recorded peak.
  count_mapped(st, size);
  unmap_pages(p, size);
  count_unmapped(st, size);
}

void advise_new_mapping(MemState* st, AllocRegion* r, void* p, uint64_t size) {
  // The page region gets MADV_NOHUGEPAGE unless thp_mode is 2; other regions with 4 KiB system
  // pages get MADV_HUGEPAGE only in thp_mode 1, larger system pages get MADV_NOHUGEPAGE unless
  // thp_mode is 2, and every other case gets no advice.
  if (r->id == kPageRegion) {
    if (st->thp_mode != 2) advise_retry(p, size, MADV_NOHUGEPAGE);
    return;
  }
  if (r->sys_page == 4096 && st->thp_mode == 1)
    advise_retry(p, size, MADV_HUGEPAGE);
  else if (r->sys_page != 4096 && st->thp_mode != 2)
    advise_retry(p, size, MADV_NOHUGEPAGE);
}

void account_huge(MemState* st, AllocRegion* r, uint64_t addr, uint64_t size) {
  // The huge pages leave the budget and count as in use; addr - base is a whole number of huge
  // pages because every length this file sets or cuts is a multiple of kHugePage.
  const uint64_t pages = size / kHugePage;
  st->huge_page_budget -= pages;
  st->huge_pages_in_use += pages;
  const uint64_t first = (addr - r->base) / kHugePage;
  for (uint64_t i = 0; i < pages; i++) huge_bit_set(r, first + i);
}

// Whole units in length, never above capacity.
uint32_t units_of(const AllocRegion* r, uint64_t length) {
  const uint64_t t = length / r->unit_size;
  return t > r->capacity ? r->capacity : (uint32_t)t;
}

}  // namespace

// Mixes cpu and k into a spread value and reduces it modulo the units in 16 MiB: with kRunUnit
// (32896) that is 510, so the offset falls in 0 to 509.
uint32_t start_offset_for(unsigned cpu, unsigned k, uint32_t unit_size) {
  const uint64_t v = (uint64_t)cpu * 0x1833B263ull + 0x295C1941ull + (uint64_t)k * 0x231B9921ull;
  return (uint32_t)(v % ((16 * kMiB) / unit_size));
}

bool region_grow(MemState* st, AllocRegion* r, uint32_t n) {
  if (!r->may_grow) return false;
  // The other three regions give back their unused tails before this one maps more, so total
  // mapped memory is trimmed first; the loop treats indexes 0 to 3 as region ids.
  for (unsigned k = 0; k < 4; k++)
    if (k != r->id) region_shrink(st, &st->regions[k]);

  const uint64_t unit = r->unit_size;
  const uint64_t peak = r->peak_high_water, hw = r->high_water;
  // The share of the peak added as headroom shrinks as the high water nears the peak: peak >= 2 *
  // hw gives peak / 16, peak >= 4/3 * hw gives peak / 64, anything closer gives peak / 128. With
  // peak 1000 and hw 400, s is 4.
  const unsigned s = peak >= 2 * hw ? 4 : (3 * peak >= 4 * hw ? 6 : 7);
  // The growth size is the largest of 8 units, the n units requested and that share of the peak,
  // each rounded up to huge pages.
  uint64_t size = round_huge(8 * unit);
  if (round_huge(n * unit) > size) size = round_huge(n * unit);
  if (round_huge((unit * peak) >> s) > size) size = round_huge((unit * peak) >> s);

  bool huge = false;
  if (r->length != 0) {
    // An extension may never take the mapping past capacity units.
    if ((uint64_t)r->capacity * unit < r->length + size) return false;
    const uint64_t addr = r->base + r->length;
    void* p = map_for_region(st, r, addr, size, &huge);
    if (!p) return false;
    // The kernel treats addr only as a hint; a mapping placed elsewhere cannot extend the region,
    // so it is dropped, growth stops and a warning is printed.
    if ((uint64_t)p != addr) {
      drop_misplaced(st, p, size);
      r->may_grow = 0;
      map_warning(addr, size);
      return false;
    }
    count_mapped(st, size);
    if (huge) account_huge(st, r, addr, size);
    advise_new_mapping(st, r, p, size);
    const uint32_t old_total = r->total;
    r->length += size;
    r->grow_count++;
    // New whole units join both total and free.
    r->total = units_of(r, r->length);
    r->free += r->total - old_total;
    if (st->publish_bounds) st->publish_bounds(st, r);
    return true;
  }

  if (r->capacity < n) return false;
  // The first mapping also covers the start_offset units that are taken at once below.
  size = round_huge(size + (uint64_t)r->start_offset * unit);
  uint64_t addr = 0;
  void* p = nullptr;
  // Candidate addresses are slot_base plus m windows for m = 1 to kCandidates; the first exact
  // placement wins.
  for (unsigned m = 1; m <= kCandidates; m++) {
    addr = r->slot_base + ((uint64_t)m << kWindowShift);
    p = map_for_region(st, r, addr, size, &huge);
    if ((uint64_t)p == addr) break;
    if (p) drop_misplaced(st, p, size);
    p = nullptr;
  }
  // No candidate was placed exactly: growth is switched off and one warning line is written per
  // candidate.
  if (!p) {
    r->may_grow = 0;
    for (unsigned m = 1; m <= kCandidates; m++)
      map_warning(r->slot_base + ((uint64_t)m << kWindowShift), size);
    return false;
  }
  count_mapped(st, size);
  r->base = addr;
  r->length = size;
  r->total = r->free = units_of(r, size);
  // Regions with 4 KiB system pages, other than the page region, release memory in huge-page
  // steps; the rest release in system pages.
  r->release_page = (r->sys_page == 4096 && r->id != kPageRegion) ? (uint32_t)kHugePage : r->sys_page;
  if (huge) account_huge(st, r, addr, size);
  advise_new_mapping(st, r, p, size);
  if (st->publish_bounds) st->publish_bounds(st, r);
  uint32_t left = r->start_offset;
  uint32_t unit_out;
  // The start offset is taken in runs of at most 56 units, stopping early if one fails: an offset
  // of 130 takes 56, 56, then 18.
  while (left > 55) {
    if (region_alloc_runs(st, r, 56, &unit_out, 1, false) != 1) break;
    left -= 56;
  }
  if (left > 0) region_alloc_runs(st, r, left, &unit_out, 1, false);
  return true;
}

bool region_shrink(MemState* st, AllocRegion* r) {
  bool cut_any = false;
  const uint64_t unit = r->unit_size;
  for (;;) {
    // Regions of 10 MiB or less are never cut.
    if (r->length <= 10 * kMiB) break;
    const uint64_t used = round_huge(r->high_water * unit);
    if (used >= r->length) break;
    // The slack kept past the used part is peak / 32 when the high water is above half the peak,
    // else peak / 16, and never less than 8 units.
    const unsigned s = r->peak_high_water < 2ull * r->high_water ? 5 : 4;
    uint64_t slack = round_huge(8 * unit);
    const uint64_t step = round_huge((unit * r->peak_high_water) >> s);
    if (step > slack) slack = step;
    // A cut needs an unused tail of at least twice the slack and leaves exactly the slack: length
    // 64 MiB, used 20 MiB and slack 4 MiB cut 40 MiB, and the next pass finds only 4 MiB of tail
    // and stops.
    if (r->length - used < 2 * slack) break;
    const uint64_t cut = r->length - used - slack;
    const uint32_t old_total = r->total;
    r->length -= cut;
    r->shrink_count++;
    r->total = units_of(r, r->length);
    r->free -= old_total - r->total;
    unmap_pages((void*)(r->base + r->length), cut);
    // Marked huge pages inside the cut go back to the budget and their bits are cleared.
    if (r->huge_bitmap && st->huge_pages_in_use != 0) {
      const uint64_t first = r->length / kHugePage, last = (r->length + cut) / kHugePage;
      for (uint64_t pg = first; pg < last; pg++) {
        const uint8_t bit = (uint8_t)(1u << (pg & 7));
        if (r->huge_bitmap[pg >> 3] & bit) {
          r->huge_bitmap[pg >> 3] &= (uint8_t)~bit;
          st->huge_page_budget++;
          st->huge_pages_in_use--;
        }
      }
    }
    count_unmapped(st, cut);
    cut_any = true;
  }
  if (!cut_any) return false;
  // A cut switches growth back on, even in a region where a misplaced mapping had switched it off.
  r->may_grow = 1;
  if (st->publish_bounds) st->publish_bounds(st, r);
  return true;
}

#else  // WUQ_MT

namespace {

// Rounds up for any nonzero g, not only powers of two.
inline uint64_t round_to(uint64_t x, uint64_t g) { return (x + g - 1) / g * g; }

// Base is stored before length with release order, so a reader that loads length with acquire
// order also sees the matching base.
void publish(MemState* st, AllocRegion* r) {
  __atomic_store_n(&st->region_bounds[r->id].base, r->base, __ATOMIC_RELAXED);
  __atomic_store_n(&st->region_bounds[r->id].length, r->length, __ATOMIC_RELEASE);
}

// release_page is set only on the first mapping; extensions change only the advice.
void advise_new_mapping(AllocRegion* r, void* p, uint64_t size, bool first) {
  if (r->id == kPageRegionMt) {
    advise_retry(p, size, MADV_NOHUGEPAGE);
    if (first) r->release_page = r->sys_page;
    return;
  }
  if (r->sys_page == 4096) {
    advise_retry(p, size, MADV_HUGEPAGE);
    if (first) r->release_page = (uint32_t)kHugePage;
  } else {
    advise_retry(p, size, MADV_NOHUGEPAGE);
    if (first) r->release_page = r->sys_page;
  }
}

// Units kept unused at the start of a region so that first objects of
// different processes and processors fall on different cache sets.
void take_start_offset(MemState* st, AllocRegion* r) {
  (void)st;
  // Only regions with id 18 or lower that hold at least 8 units per granule get an offset.
  const uint32_t per_granule = r->granule / r->unit_size;
  if (r->id > 18 || per_granule < 8) return;
  unsigned cpu = 0, node = 0;
  if (g_os.getcpu(&cpu, &node) != 0) cpu = node = 0;
  const uint64_t v = (uint64_t)cpu * 0x1B6B0F22406AF82Bull + (uint64_t)node * 0x17B1E0CEE25DD821ull +
                     cycle_counter() * 0x6E11C48B235C0819ull + (uint64_t)r->id * 0x5977D8509E07C06Bull;
  // The high 32 bits of the mixed value, modulo the smaller of per_granule and 1024: 4096 units
  // per granule gives an offset of 0 to 1023 units.
  const uint32_t bound = per_granule < 1024 ? per_granule : 1024;
  const uint32_t w = (uint32_t)((v >> 32) % bound);
  // The offset units are marked taken in the bitmap, and hint, high water and free are moved past
  // them as if they had been allocated.
  for (uint32_t u = 0; u < w; u++) bm_set_byte(r->bitmap, u >> 3, (uint8_t)(r->bitmap[u >> 3] | (1u << (u & 7))));
  st_shared(r->hint, w);
  r->high_water = r->peak_high_water = r->start_offset = w;
  st_shared(r->free, r->free - w);
}

}  // namespace

bool region_grow(MemState* st, AllocRegion* r, uint32_t n) {
  if (!__atomic_load_n(&r->may_grow, __ATOMIC_RELAXED)) return false;
  const uint64_t l0 = __atomic_load_n(&r->length, __ATOMIC_RELAXED);
  // While another thread holds grow_lock, a longer region means its growth already serves this
  // request, and a cleared may_grow means its failure applies here too.
  while (__atomic_exchange_n(&r->grow_lock.word, (uint64_t)1, __ATOMIC_ACQ_REL) != 0) {
    spin_backoff();
    if (__atomic_load_n(&r->length, __ATOMIC_RELAXED) > l0) return true;
    if (!__atomic_load_n(&r->may_grow, __ATOMIC_RELAXED)) return false;
  }
  // The holder before us may have finished between those tests and the
  // exchange, or before our first look at `may_grow`: its growth serves this
  // request too, and its failure stands (no second round of mappings and
  // warning lines).
  if (r->length > l0 || !r->may_grow) {
    const bool grown = r->length > l0;
    r->grow_lock.unlock();
    return grown;
  }
  const uint64_t unit = r->unit_size;
  // The growth is exactly n units rounded up to the granule, with no share of the peak added.
  const uint64_t size = round_to((uint64_t)n * unit, r->granule);
  if (r->length != 0) {
    if ((uint64_t)r->capacity * unit < r->length + size) {
      r->grow_lock.unlock();
      return false;
    }
    const uint64_t addr = r->base + r->length;
    void* p = map_pages((void*)addr, size);
    if ((uint64_t)p != addr) {
      if (p) {
        count_mapped(st, size);
        unmap_pages(p, size);
        count_unmapped(st, size);
      }
      st_shared(r->may_grow, (uint8_t)0);
      r->grow_lock.unlock();
      map_warning(addr, size);
      return false;
    }
    count_mapped(st, size);
    advise_new_mapping(r, p, size, false);
    // The extension and its publication happen under bitmap_lock, so no search sees the new length
    // without the bitmap to match.
    r->bitmap_lock.lock();
    region_extend(st, r, r->length + size);
    publish(st, r);
    r->bitmap_lock.unlock();
    r->grow_lock.unlock();
    return true;
  }
  if (r->capacity < n) {
    r->grow_lock.unlock();
    return false;
  }
  uint64_t addr = 0;
  void* p = nullptr;
  // Candidates are tried window by window until the address passes kAddressTop.
  for (uint64_t m = 1; (addr = r->slot_base + (m << kWindowShift)) <= kAddressTop; m++) {
    p = map_pages((void*)addr, size);
    if ((uint64_t)p == addr) break;
    if (p) {
      count_mapped(st, size);
      unmap_pages(p, size);
      count_unmapped(st, size);
    }
    p = nullptr;
  }
  if (!p) {
    st_shared(r->may_grow, (uint8_t)0);
    r->grow_lock.unlock();
    for (uint64_t m = 1; r->slot_base + (m << kWindowShift) <= kAddressTop; m++)
      map_warning(r->slot_base + (m << kWindowShift), size);
    return false;
  }
  count_mapped(st, size);
  advise_new_mapping(r, p, size, true);
  r->bitmap_lock.lock();
  r->base = addr;
  region_extend(st, r, size);
  publish(st, r);
  // The start offset is taken after the bounds are published and before bitmap_lock is released.
  take_start_offset(st, r);
  r->bitmap_lock.unlock();
  r->grow_lock.unlock();
  return true;
}

// Caller holds bitmap_lock and grow_lock.
bool region_shrink(MemState* st, AllocRegion* r) {
  // Cuts every whole granule past the high water rounded up to a granule, but only when at least
  // one such granule exists: granule 2 MiB, used 10 MiB and length 18 MiB cut 8 MiB.
  const uint64_t g = r->granule;
  const uint64_t used = round_to((uint64_t)r->high_water * r->unit_size, g);
  if (r->length < used + g) return false;
  const uint64_t cut = (r->length - used) / g * g;
  const uint32_t old_total = r->total;
  st_shared(r->length, r->length - cut);
  st_shared(r->total, (uint32_t)(r->length / r->unit_size));
  st_shared(r->free, r->free - (old_total - r->total));
  unmap_pages((void*)(r->base + r->length), cut);
  count_unmapped(st, cut);
  st_shared(r->may_grow, (uint8_t)1);
  // Each shrink raises min_slack by one granule, so later shrink checks demand a larger unused
  // tail.
  r->min_slack += g;
  publish(st, r);
  return true;
}

namespace {
// Holds when length reaches the rounded high water plus the larger of a quarter of the rounded
// peak and min_slack; region_shrink still cuts down to the high water itself.
bool shrink_rule_holds(const AllocRegion* r) {
  const uint64_t g = r->granule, unit = r->unit_size;
  const uint64_t quarter = round_to(round_to((uint64_t)r->peak_high_water * unit, g) / 4, g);
  const uint64_t keep = round_to((uint64_t)r->high_water * unit, g) + (quarter > r->min_slack ? quarter : r->min_slack);
  return r->length >= keep;
}
}  // namespace

// The rule is checked before try_lock to avoid the lock, then again under it because another
// thread may have grown or shrunk the region; try_lock means a release never waits on a growth.
void region_try_shrink(MemState* st, AllocRegion* r) {
  if (!shrink_rule_holds(r) || !r->grow_lock.try_lock()) return;
  if (ld_shared(r->shrink_enabled) && shrink_rule_holds(r)) region_shrink(st, r);
  r->grow_lock.unlock();
}

#endif  // WUQ_MT

}  // namespace wuq
