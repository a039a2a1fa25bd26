// Single-thread slow paths behind the class stacks: refill from spans and
// runs, overflow back to them, record blocks of region 4 and the small area
// that feeds the secondary lists.
#include "copyfill.h"
#include "growth.h"
#include "mapping.h"
#include "sort.h"
#include "st_state.h"

#if !WUQ_MT

namespace wuq {
namespace {

inline int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }

// Number of 64-bit words in a span bitmap: 65 objects need 2.
inline uint32_t bitmap_words(uint32_t total) { return (total + 63) / 64; }

// A prev equal to WUQ_UNLISTED marks a span that is off the list, which makes a repeat call do
// nothing. cache_flush reads the marker to know when to re-append a span.
void span_unlink(ClassInfo& ci, SpanRecord* s) {
  if (s->prev == WUQ_UNLISTED) return;
  if (s->prev) s->prev->next = s->next; else ci.span_head = s->next;
  if (s->next) s->next->prev = s->prev; else ci.span_tail = s->prev;
  s->prev = WUQ_UNLISTED;
  s->next = nullptr;
}

// Appends at the tail; the caller must make sure the span is not already listed.
void span_append(ClassInfo& ci, SpanRecord* s) {
  s->next = nullptr;
  s->prev = ci.span_tail;
  if (ci.span_tail) ci.span_tail->next = s; else ci.span_head = s;
  ci.span_tail = s;
}

inline AllocRegion& region(unsigned id) { return allocator().mem.regions[id]; }

}  // namespace

// Moves up to n free objects of the span into the class stack and returns the top one. n is at
// most 512, half the capacity and (outstanding + 4) / 4, and at least 1, so outstanding 0 gives 1
// and outstanding 100 gives 26. Callers pass a span with free > 0.
void* span_refill(ClassCache* cc, SpanRecord* span) {
  Allocator& a = allocator();
  ClassInfo& ci = info_of(cc);
  // For classes above 128 bytes, the stack limit follows a quarter of the objects handed out,
  // capped at capacity.
  if (ci.size > 128) cc->limit = (int16_t)min32(ci.capacity, (int32_t)((ci.outstanding + 1) / 4));
  uint32_t n = span->free < 512 ? span->free : 512;
  if (n > (uint32_t)ci.capacity / 2) n = (uint32_t)ci.capacity / 2;
  if (n > (ci.outstanding + 4) / 4) n = (ci.outstanding + 4) / 4;
  if (n == 0) n = 1;
  void** slots = a.slots + cc->stack_base;
  // Words before search_word are fully taken, so the scan starts there.
  uint32_t w = span->search_word, taken = 0;
  const uint32_t words = bitmap_words(span->total);
  while (taken < n && w < words) {
    uint64_t bits = span->bitmap[w];
    // Bits past `total` in the last word are kept set, so ~bits names free objects only.
    while (taken < n && bits != ~0ull) {
      const unsigned b = (unsigned)__builtin_ctzll(~bits);
      bits |= 1ull << b;
      // Filling from slot n-1 downward puts the lowest address on top, so later pops hand objects
      // out in ascending address order.
      slots[n - 1 - taken] = span->base + (uint64_t)(w * 64 + b) * span->size;
      taken++;
    }
    span->bitmap[w] = bits;
    // The word index advances only when a word is full; a partly used word is scanned again on the
    // next refill.
    if (bits == ~0ull) w++;
  }
  span->search_word = w;
  span->free -= taken;
  ci.outstanding += taken;
  if (taken < n) {  // cannot happen while `free` is right; keep the stack dense
    for (uint32_t i = 0; i < taken; i++) slots[i] = slots[n - taken + i];
  }
  // One object is returned, so the stack keeps taken - 1.
  cc->count = (int16_t)(taken - 1);
  return slots[taken - 1];
}

// Run classes (kind 2) take whole runs of region 2 in a batch. Other classes take objects from
// their span list, then the small area, then a new span.
void* class_refill(ClassCache* cc, size_t size) {
  Allocator& a = allocator();
  ClassInfo& ci = info_of(cc);
  if (ci.kind == 2) {
    AllocRegion& r = region(2);
    // Once region 2 is large, sizes above 1842176 bytes go to large blocks instead.
    if (r.total > 16383 && size > 1842176) return large_alloc(size, false);
    const int32_t limit = min32(ci.capacity, (int32_t)((ci.outstanding + 1) / 4));
    // Batch size follows the limit: below 2 it is 1, below 130 it is half the limit, otherwise 64,
    // which matches `units`. Outstanding 40 gives a limit of 10 and a batch of 5.
    const int batch = limit < 2 ? 1 : limit < 130 ? limit / 2 : 64;
    uint32_t units[64];
    const int got = region_alloc_runs(&a.mem, &r, ci.units, units, batch, true);
    if (got <= 0) return a.next.malloc ? a.next.malloc(size) : nullptr;
    void** slots = a.slots + cc->stack_base;
    for (int i = 0; i < got; i++) {
      // unit_class lets region_class map the run's address back to this class.
      r.unit_class[units[i]] = ci.class_index;
      slots[i] = (void*)(r.base + (uint64_t)units[i] * kRunUnit);
    }
    cc->count = (int16_t)(got - 1);
    ci.outstanding += (uint32_t)got;
    return slots[got - 1];
  }
  while (ci.span_head && ci.span_head->free == 0) span_unlink(ci, ci.span_head);
  if (ci.span_head) return span_refill(cc, ci.span_head);
  // While nothing of the class is outstanding, its first small requests come from the small area.
  if (size <= kSecondaryLimit && ci.outstanding == 0) {
    if (void* p = small_alloc(size, false)) return p;
  }
  const unsigned id = (unsigned)ci.kind;
  AllocRegion& r = region(id);
  uint32_t unit;
  if (region_alloc_runs(&a.mem, &r, 1, &unit, 1, true) != 1) return a.next.malloc ? a.next.malloc(size) : nullptr;
  SpanRecord* s = &a.spans[id][unit];
  a.span_class[id][unit] = ci.class_index;
  s->base = (uint8_t*)(r.base + (uint64_t)unit * kSpanUnit);
  s->size = ci.size;
  // A span holds kSpanUnit / size objects; the remainder at its end goes unused.
  s->total = s->free = kSpanUnit / ci.size;
  s->search_word = 0;
  const uint32_t words = bitmap_words(s->total);
  // Up to 640 objects fit the inline bits; larger spans take a bitmap from the record region.
  if (s->total <= 640) {
    s->bitmap = s->inline_bits;
  } else {
    s->bitmap = (uint64_t*)record_alloc(words * 8);
    if (!s->bitmap) {
      region_release_run(&a.mem, &r, unit, 1, 0);
      return a.next.malloc ? a.next.malloc(size) : nullptr;
    }
  }
  zero_fill(s->bitmap, words * 8);
  // Sets the bits past the last object so span_refill never hands them out. With total 100, bits
  // 36 to 63 of word 1 are set.
  if (s->total % 64) s->bitmap[words - 1] = ~0ull << (s->total % 64);  // past the last object
  s->prev = nullptr;
  s->next = nullptr;
  // The span list is empty here, so the new span becomes its only entry.
  ci.span_head = ci.span_tail = s;
  return span_refill(cc, s);
}

// Called when a stack reaches its limit. It keeps min(limit, count / 2) objects and returns the
// rest to their runs or spans: with count 100 and limit 30, 30 are kept and 70 released.
void cache_flush(ClassCache* cc) {
  Allocator& a = allocator();
  ClassInfo& ci = info_of(cc);
  const int32_t c = cc->count;
  int32_t limit = cc->limit;
  // For class 0 and classes above 128 bytes, the limit is reset to a quarter of the objects still
  // in use.
  if (ci.size > 128 || ci.kind < 0) {
    const int64_t in_use = (int64_t)ci.outstanding - c;
    limit = (int32_t)(in_use > 0 ? in_use / 4 : 0);
    if (limit > ci.capacity) limit = ci.capacity;
    cc->limit = (int16_t)limit;
  }
  const int32_t keep = min32(limit, c / 2);
  const int32_t release = c - keep;
  if (release < 1) return;
  void** slots = a.slots + cc->stack_base;
  if (ci.kind == 2) {
    AllocRegion& r = region(2);
    // Sorting by descending address releases the highest runs and keeps the lowest.
    sort_u64_desc((uint64_t*)slots, 0, c - 1);
    for (int32_t i = 0; i < release; i++) {
      const uint32_t unit = (uint32_t)(((uint64_t)slots[i] & kRegionOffsetMask) / kRunUnit);
      region_release_run(&a.mem, &r, unit, ci.units, 0);
    }
  } else if (ci.kind >= 0) {
    const unsigned id = (unsigned)ci.kind;
    AllocRegion& r = region(id);
    for (int32_t i = 0; i < release; i++) {
      const uint64_t off = (uint64_t)slots[i] & kRegionOffsetMask;
      const uint32_t unit = (uint32_t)(off / kSpanUnit);
      SpanRecord* s = &a.spans[id][unit];
      const uint32_t obj = (uint32_t)(((uint8_t*)slots[i] - s->base) / s->size);
      s->bitmap[obj / 64] &= ~(1ull << (obj % 64));
      // Pulling search_word back lets span_refill find the freed object again.
      if (obj / 64 < s->search_word) s->search_word = obj / 64;
      s->free += 1;
      // A span with no objects in use gives its unit back to the region, after dropping an
      // out-of-line bitmap.
      if (s->free == s->total) {
        span_unlink(ci, s);
        if (s->bitmap != s->inline_bits) record_free(s->bitmap);
        s->bitmap = s->inline_bits;
        s->total = 0;
        region_release_run(&a.mem, &r, unit, 1, 0);
      } else if (s->prev == WUQ_UNLISTED) {
        span_append(ci, s);
      }
    }
  }
  if (ci.kind >= 0 && a.mem.current_bytes > 0x60000000) region_shrink(&a.mem, &region((unsigned)ci.kind));
  // Kept objects move to the bottom of the stack, which stays dense.
  for (int32_t i = 0; i < keep; i++) slots[i] = slots[release + i];
  cc->count = (int16_t)keep;
  ci.outstanding -= (uint32_t)release;
}

// Allocates record memory from 2176-byte units of the record region, with long runs rounded to
// multiples of 8 units. The largest size, 0x83C00 bytes, needs 248 units, which still fits the
// byte in run_len4. Larger sizes, or a region failure, go to the next allocator.
void* record_alloc(size_t n) {
  Allocator& a = allocator();
  if (n <= 0x83C00) {
    uint32_t k = (uint32_t)((n + 2175) / 2176);
    if (k > 56) k = (k + 7) & ~7u;
    AllocRegion& r = region(kRecordRegion);
    uint32_t unit;
    if (region_alloc_runs(&a.mem, &r, k, &unit, 1, true) == 1) {
      a.run_len4[unit] = (uint8_t)k;
      return (void*)(r.base + (uint64_t)unit * 2176);
    }
  }
  return a.next.malloc ? a.next.malloc(n) : nullptr;
}

void record_free(void* p) {
  Allocator& a = allocator();
  AllocRegion& r = region(kRecordRegion);
  const uint64_t off = (uint64_t)p - r.base;
  if (off < r.length) {
    const uint32_t unit = (uint32_t)(off / 2176);
    region_release_run(&a.mem, &r, unit, a.run_len4[unit], 0);
    return;
  }
  if (a.next.free) a.next.free(p);
}

// ---- small area ----

bool in_small_area(const void* p) {
  Allocator& a = allocator();
  // The unsigned difference makes any address below the area huge, so one compare covers both
  // bounds.
  return (uint64_t)((const uint8_t*)p - a.small_area) < a.small_cursor;
}

// Serves small sizes first from the class's list, then by bumping small_cursor through the area.
// Without force, carving stops after 1024 blocks or more than 0x40000 bytes of a class. Returns
// null when the area is full.
void* small_alloc(size_t size, bool force) {
  Allocator& a = allocator();
  ensure_tables();
  if (size > kSecondaryLimit) return nullptr;
  const uint8_t c = a.class_index[((size + 3) & 0x3FFF) >> 2];
  ClassCache& cc = a.caches[c & 63];
  SecondaryList& sl = a.secondary[c & 63];
  if (cc.list_head) {
    void* p = cc.list_head;
    cc.list_head = *(void**)p;
    return p;
  }
  const uint32_t bsize = (uint32_t)sl.size;
  if (!force && (sl.carved >= 1024 || (uint64_t)bsize * sl.carved > 0x40000)) return nullptr;
  const uint32_t r = (uint32_t)sl.refill_bytes;
  if (a.small_cursor + r > kSmallAreaBytes) return nullptr;
  uint8_t* q = a.small_area + a.small_cursor;
  a.small_cursor += r;
  // Each 128-byte granule carved records its class, which small_free and usable_size read back.
  for (uint64_t g = (uint64_t)(q - a.small_area) / 128; g < a.small_cursor / 128; g++) a.small_owner[g] = c;
  if (r == bsize) {
    sl.carved += 1;
    return q;
  }
  // The list is empty here, so the chain ends in null. The last block chained, at the highest
  // address, is returned, and the rest become the list.
  const uint32_t blocks = r / bsize;
  void* head = cc.list_head;
  for (uint32_t i = 0; i < blocks; i++) {
    void* b = q + (uint64_t)i * bsize;
    *(void**)b = head;
    head = b;
  }
  sl.carved += blocks;
  cc.list_head = *(void**)head;
  return head;
}

void* small_alloc_forced(size_t size) { return small_alloc(size, true); }

void* small_calloc_forced(size_t count, size_t size) {
  size_t n;
  if (__builtin_mul_overflow(count, size, &n)) return nullptr;
  void* p = small_alloc(n, true);
  if (p) zero_fill(p, n);
  return p;
}

void small_free(void* p) {
  Allocator& a = allocator();
  const uint64_t g = (uint64_t)((uint8_t*)p - a.small_area);
  // Pointers outside the carved part of the area are ignored.
  if (g >= a.small_cursor) return;
  ClassCache& sl = a.caches[a.small_owner[g / 128] & 63];
  *(void**)p = sl.list_head;
  sl.list_head = p;
}

// Never shrinks a block and never moves one it cannot size; an unknown pointer gives null.
void* small_realloc(void* p, size_t size) {
  if (!p) return small_alloc_forced(size);
  const size_t d = usable_size(p);
  if (d == 0) return nullptr;
  if (d >= size) return p;
  void* q = small_alloc_forced(size);
  if (!q) return nullptr;
  WUQ_API(memcpy)(q, p, d);
  small_free(p);
  return q;
}

}  // namespace wuq

#endif
