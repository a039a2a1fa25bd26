// Growth of run blocks by realloc in the single-thread build. A run of
// region 2 or 3 grows in place when the units behind it are free; a block
// that has to move into a run class goes to a run with free units on both
// sides, so that its own later growth (and that of the block placed after
// it) can stay in place instead of copying the block again.
#include "mapping.h"
#include "st_state.h"

#if !WUQ_MT

namespace wuq {
namespace {

constexpr uint64_t kLargeUnit = 264064;
constexpr uint32_t kLargestRegion2Class = 1842176;
constexpr uint32_t kMostSpacing = 256;  // units of free room kept on each side

ClassCache* run_class_for(size_t want) {
  Allocator& a = allocator();
  if (want > kLargestClass) return nullptr;
  if (want > kEagerRequestLimit && !a.class_table_full) complete_class_table();
  const uint8_t c = a.class_index[((want + 3) >> 2) & kClassTableMask];
  return a.classes[c].kind == 2 ? &a.caches[c] : nullptr;
}

// The run (u, n) of region r becomes (u, to) when the units behind are free.
// The old run is given back and the longer one taken as a search would take
// it, so that long runs keep their whole-byte form; on failure the old run
// is taken again (its units were just freed).
bool extend_run(AllocRegion& r, uint32_t u, uint32_t n, uint32_t to) {
  Allocator& a = allocator();
  const uint32_t hint = r.hint;
  region_release_run(&a.mem, &r, u, n, 0);
  const bool grown = region_take_units(&r, u, to);
  if (!grown) region_take_units(&r, u, n);
  r.hint = hint;
  return grown;
}

}  // namespace

bool run_grow_in_place(ClassCache* cc, void* p, size_t want) {
  Allocator& a = allocator();
  ClassCache* to = run_class_for(want);
  if (!to) return false;
  ClassInfo& ci = info_of(cc);
  ClassInfo& ti = info_of(to);
  if (ti.units <= ci.units) return false;
  AllocRegion& r = a.mem.regions[2];
  const uint32_t u = (uint32_t)(((uint64_t)p - r.base) / kRunUnit);
  if (!extend_run(r, u, ci.units, ti.units)) return false;
  r.unit_class[u] = ti.class_index;
  if (ci.outstanding) ci.outstanding--;
  ti.outstanding++;
  return true;
}

bool large_run_grow_in_place(void* p, size_t want) {
  Allocator& a = allocator();
  AllocRegion& r = a.mem.regions[3];
  if (want > 0x8600000) return false;
  uint32_t k = (uint32_t)((want + kLargeUnit - 1) / kLargeUnit);
  if (k > 56) k = (k + 7) & ~7u;
  const uint32_t u = (uint32_t)(((uint64_t)p - r.base) / kLargeUnit);
  const uint32_t have = a.run_len3[u];
  if (k <= have || !extend_run(r, u, have, k)) return false;
  a.run_len3[u] = (uint16_t)k;
  return true;
}

void* run_alloc_spaced(size_t want) {
  Allocator& a = allocator();
  ClassCache* cc = run_class_for(want);
  if (!cc) return nullptr;
  ClassInfo& ci = info_of(cc);
  AllocRegion& r = a.mem.regions[2];
  if (r.total > 16383 && want > kLargestRegion2Class) return nullptr;  // large runs serve it
  const uint32_t n = ci.units;
  uint32_t h = n < kMostSpacing ? n : kMostSpacing;
  if (n > 56) h = (h + 7) & ~7u;  // a long run starts on a whole byte
  // Find a free stretch of n + 2h units (taken and given back at once), then
  // take the block in its middle.
  const uint32_t hint = r.hint;
  uint32_t u;
  if (region_alloc_runs(&a.mem, &r, n + 2 * h, &u, 1, true) != 1) return nullptr;
  region_release_run(&a.mem, &r, u, n + 2 * h, 0);
  r.hint = hint;
  if (!region_take_units(&r, u + h, n)) return nullptr;
  r.unit_class[u + h] = ci.class_index;
  ci.outstanding++;
  return (void*)(r.base + (uint64_t)(u + h) * kRunUnit);
}

}  // namespace wuq

#endif
