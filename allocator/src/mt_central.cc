// Classes 48 .. 128 of the multi-thread build: the central list of each
// class between the thread caches and the class's sources (spans of regions
// 1 .. 6 and 16 on the class's partial-span list, and single objects taken as
// runs of the run regions), with the pending stack of the class record.
#include "copyfill.h"
#include "growth.h"
#include "mapping.h"
#include "mt_state.h"
#include "sort.h"

#if WUQ_MT

namespace wuq {
namespace {

// Reads total minus free under the region's bitmap lock so both fields come from one moment. The
// count can be stale once the lock is dropped, so callers use it only as a threshold.
uint32_t units_in_use(AllocRegion* r) {
  r->bitmap_lock.lock();
  const uint32_t used = r->total - r->free;
  r->bitmap_lock.unlock();
  return used;
}

// Removes s from the class's doubly linked partial-span list and moves head or tail when s sits at
// an end. The caller holds the class record's lock. Clearing the links and on_list lets
// central_drain's on_list test push the span back later.
void partial_unlink(ClassRecord& cr, BigSpan* s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    cr.partial_head = s->next;
  if (s->next)
    s->next->prev = s->prev;
  else
    cr.partial_tail = s->prev;
  s->prev = s->next = nullptr;
  s->on_list = 0;
}

// Inserts s at the head of the partial list. When the list was empty, s also becomes the tail.
// Setting on_list stops central_drain from inserting it twice.
void partial_push_head(ClassRecord& cr, BigSpan* s) {
  s->prev = nullptr;
  s->next = (BigSpan*)cr.partial_head;
  if (s->next)
    s->next->prev = s;
  else
    cr.partial_tail = s;
  cr.partial_head = s;
  s->on_list = 1;
}

// A new span of class c (ClassRecord locked); null when the region is full.
BigSpan* make_big_span(ThreadCache* tc, unsigned c) {
  ClassRecord& cr = g_mt.classes[c];
  AllocRegion* r = &g_mt.mem.regions[cr.span_region];
  uint32_t u = 0;
  // Takes a single unit of the span region and may grow the region. Any count other than one means
  // the region is full.
  if (region_alloc_runs(&g_mt.mem, r, 1, &u, 1, true) != 1) return nullptr;
  // Records the class of the unit so that kind_of and free can map any object in it back to its
  // class.
  __atomic_store_n(&r->unit_class[u], (uint8_t)c, __ATOMIC_RELAXED);
  // A unit keeps its span record across lives, so a record is allocated only the first time the
  // unit serves as a span.
  BigSpan* s = (BigSpan*)__atomic_load_n(&r->span_records[u], __ATOMIC_ACQUIRE);
  if (!s) {
    s = (BigSpan*)record_alloc(tc, sizeof(BigSpan));
    if (!s) {
      // Without a record the unit cannot be used, so it goes straight back, with neither shrink
      // nor area release.
      region_free_run(&g_mt.mem, r, u, 1, false, false);
      return nullptr;
    }
    __atomic_store_n(&r->span_records[u], (void*)s, __ATOMIC_RELEASE);
  }
  // Clears the bitmap, links, search_word and on_list left by an earlier life of the record.
  zero_fill(s, sizeof *s);
  // Objects per span. For example, a 40960-byte unit and 4480-byte objects give 9 objects, and the
  // tail bytes stay unused.
  const uint32_t total = r->unit_size / cr.size;
  s->size = cr.size;
  s->base = (uint8_t*)(r->base + (uint64_t)u * r->unit_size);
  s->free = s->total = (uint16_t)total;
  const uint32_t words = (total + 63) / 64;
  // Marks the bits past total as used so they never look free. With total 9, words is 1 and
  // bitmap[0] becomes ~0 << 9, so bits 9 to 63 are set.
  if (total % 64) s->bitmap[words - 1] = ~0ull << (total % 64);
  return s;
}

void pending_push(ClassRecord& cr, void* p) {
  // pending_count is published with st_shared because central_set_limit reads it with an atomic
  // load under only the central lock.
  cr.pending[cr.pending_count] = p;
  st_shared(cr.pending_count, (int16_t)(cr.pending_count + 1));
}

// Takes up to n objects of a span onto pending, lowest address on top.
void span_take(ClassRecord& cr, BigSpan* s, int n) {
  // got holds at most 8 objects, so n must not exceed 8. Every caller passes 8 or less.
  void* got[8];
  int k = 0;
  const uint32_t words = (s->total + 63u) / 64u;
  uint32_t w = s->search_word;
  while (k < n && w < words) {
    // Zero bits mark free objects, so the inversion leaves one set bit per free object, and the
    // lowest is taken first.
    uint64_t x = ~s->bitmap[w];
    while (x && k < n) {
      const unsigned b = (unsigned)__builtin_ctzll(x);
      x &= x - 1;
      s->bitmap[w] |= 1ull << b;
      got[k++] = s->base + (uint64_t)s->size * (64u * w + b);
    }
    // The scan moves to the next word only once this one is full. Stopping at n mid-word keeps
    // search_word on the word that still has room.
    if (~s->bitmap[w] == 0) w++;
  }
  s->search_word = (uint16_t)w;
  s->free = (uint16_t)(s->free - k);
  while (k > 0) pending_push(cr, got[--k]);
}

}  // namespace

// Sources are tried in this order: the central list under its lock, then the class record's
// pending stack, then runs or a span. New objects go through pending into the central list, and
// one object is returned. The central lock is dropped before the record lock is taken. Where both
// locks are held, the order is record then central, which matches central_drain.
void* class_alloc_shared(ThreadCache* tc, unsigned c) {
  ClassRecord& cr = g_mt.classes[c];
  CentralList& l = g_mt.central[c];
  lock_yielding(l.lock);
  if (l.count > 0) {
    // Decrements first and then reads at the new count, which pops the top element.
    st_shared(l.count, (int16_t)(l.count - 1));
    void* p = l.objects[l.count];
    central_set_limit(&g_mt, c);
    l.lock.unlock();
    return p;
  }
  l.lock.unlock();
  lock_yielding(cr.lock);
  if (cr.pending_count > 0) {
    st_shared(cr.pending_count, (int16_t)(cr.pending_count - 1));
    void* p = cr.pending[cr.pending_count];
    cr.lock.unlock();
    return p;
  }
  // Only the head is checked. Full spans at the head are dropped so the code below works on a span
  // with free objects.
  while (cr.partial_head && ((BigSpan*)cr.partial_head)->free == 0)
    partial_unlink(cr, (BigSpan*)cr.partial_head);
  bool from_spans = true;
  // run_allowance is 0 for classes up to 3968 bytes and once run use has been switched off at 226.
  if (cr.run_allowance != 0) {
    AllocRegion* rr = &g_mt.mem.regions[cr.run_region];
    // Runs are used while fewer run objects are out than the allowance, or while the run region
    // has at most 2559 units in use.
    if (cr.run_allowance >= cr.run_objects || units_in_use(rr) <= 2559) {
      const int64_t x = (int64_t)cr.span_objects + cr.run_objects - cr.pending_count - ld_shared(l.count);
      // x estimates the objects of the class held outside pending and the central list. The batch
      // is 1 below 4 and 8 above 695, otherwise (x/4+1)/2. For example, x=40 gives (10+1)/2 = 5
      // runs.
      int b = x < 4 ? 1 : x > 695 ? 8 : (int)((x / 4 + 1) / 2);
      if (b > 8) b = 8;
      if (b < 1) b = 1;
      uint32_t units[8];
      // Each run of run_units units is one object of the class.
      const int got = region_alloc_runs(&g_mt.mem, rr, cr.run_units, units, b, true);
      for (int i = 0; i < got; i++) {
        __atomic_store_n(&rr->unit_class[units[i]], (uint8_t)c, __ATOMIC_RELAXED);
        pending_push(cr, (void*)(rr->base + (uint64_t)units[i] * cr.unit_size));
      }
      st_shared(cr.run_objects, cr.run_objects + (uint32_t)got);
      // Once the allowance is exceeded, the run region holds more than 2560 units and it is under
      // an eighth of the span region's length, runs are switched off for the class for good.
      if (cr.run_allowance < cr.run_objects && units_in_use(rr) > 2560 &&
          8 * ld_shared(g_mt.mem.region_bounds[cr.run_region].length) <
              ld_shared(g_mt.mem.region_bounds[cr.span_region].length))
        cr.run_allowance = 0;
      // The code falls back to spans only when no run was obtained.
      from_spans = got == 0;
    }
  }
  if (from_spans) {
    BigSpan* s = (BigSpan*)cr.partial_head;
    if (!s || s->free == 0) {
      s = make_big_span(tc, c);
      // With the span region full, the record lock is dropped and the request goes to the next
      // allocator for the class size. The result is null when that allocator is absent.
      if (!s) {
        cr.lock.unlock();
        NextAllocator* next = next_allocator();
        void* (*m)(size_t) = __atomic_load_n(&next->malloc, __ATOMIC_ACQUIRE);
        return m ? m(cr.size) : nullptr;
      }
      partial_push_head(cr, s);
    }
    const int n = s->free < 8 ? s->free : 8;
    span_take(cr, s, n);
    st_shared(cr.span_objects, cr.span_objects + (uint32_t)n);
  }
  lock_yielding(l.lock);
  // Moves pending objects onto the central list until the list reaches kCentralMax. Anything left
  // stays on pending.
  while (cr.pending_count > 0 && l.count < (int16_t)kCentralMax) {
    st_shared(cr.pending_count, (int16_t)(cr.pending_count - 1));
    l.objects[l.count] = cr.pending[cr.pending_count];
    st_shared(l.count, (int16_t)(l.count + 1));
  }
  // p stays null only when no source produced an object and the central list was empty.
  void* p = nullptr;
  if (l.count > 0) {
    st_shared(l.count, (int16_t)(l.count - 1));
    p = l.objects[l.count];
  }
  central_set_limit(&g_mt, c);
  l.lock.unlock();
  // Locks are released in the reverse of their order of taking.
  cr.lock.unlock();
  return p;
}

// Moves up to half the thread's limit, rounded up, from the top of the central list into the
// thread's stack. One object is returned and the rest stay cached. For example, limit 24 moves 12,
// leaves count 11 and returns stack[11].
void* central_refill(ThreadCache* tc, unsigned c) {
  ClassCache* cc = &tc->caches[c];
  CentralList& l = g_mt.central[c];
  // An unlocked peek skips the lock when the list looks empty. The count is checked again under
  // the lock at 270.
  if (ld_shared(l.count) > 0) {
    lock_yielding(l.lock);
    int n = (cc->limit + 1) / 2;
    if (n > l.count) n = l.count;
    if (n > 0) {
      void** stack = tc->stacks + cc->stack_base;
      WUQ_API(memcpy)(stack, &l.objects[l.count - n], (size_t)n * sizeof(void*));
      st_shared(l.count, (int16_t)(l.count - n));
      central_set_limit(&g_mt, c);
      l.lock.unlock();
      cc->count = (int16_t)(n - 1);
      return stack[n - 1];
    }
    l.lock.unlock();
  }
  return class_alloc_shared(tc, c);
}

// On entry and on exit the central lock is not held. central_drain releases that lock itself, so
// it is taken again after each mid-loop drain.
void central_push_many(ThreadCache* tc, unsigned c, void* const* objs, int n) {
  CentralList& l = g_mt.central[c];
  lock_yielding(l.lock);
  for (int i = 0; i < n; i++) {
    if (l.count >= (int16_t)kCentralMax) {
      central_drain(tc, c);
      lock_yielding(l.lock);
    }
    l.objects[l.count] = objs[i];
    st_shared(l.count, (int16_t)(l.count + 1));
  }
  // Once the count reaches the recomputed limit, the drain runs and releases the lock itself.
  central_set_limit(&g_mt, c);
  if (l.count < l.limit)
    l.lock.unlock();
  else
    central_drain(tc, c);
}

// Called with the central lock held, and it releases that lock. Sorting puts the highest addresses
// first, and those go back to their regions. For example, count 100 and limit 30 keep min(50, 30)
// = 30 of the lowest addresses and release 70. The whole pending stack is released too.
void central_drain(ThreadCache* tc, unsigned c) {
  (void)tc;
  CentralList& l = g_mt.central[c];
  ClassRecord& cr = g_mt.classes[c];
  uint64_t objs[kCentralMax + 8];
  int n = 0;
  if (l.count > 0) {
    uint64_t* all = (uint64_t*)l.objects;
    sort_u64_desc(all, 0, l.count - 1);
    central_set_limit(&g_mt, c);
    int keep = l.count / 2;
    if (keep > l.limit) keep = l.limit;
    n = l.count - keep;
    for (int i = 0; i < n; i++) objs[i] = all[i];
    for (int i = 0; i < keep; i++) all[i] = all[n + i];
    st_shared(l.count, (int16_t)keep);
  }
  l.lock.unlock();
  lock_yielding(cr.lock);
  for (int i = 0; i < cr.pending_count; i++) objs[n++] = (uint64_t)cr.pending[i];
  st_shared(cr.pending_count, (int16_t)0);
  // A second sort merges the pending objects into the descending order.
  if (n > 1) sort_u64_desc(objs, 0, n - 1);
  AllocRegion* sr = &g_mt.mem.regions[cr.span_region];
  AllocRegion* rr = &g_mt.mem.regions[cr.run_region];
  uint32_t span_units[kCentralMax + 8], run_units[kCentralMax + 8];
  int spans_out = 0, runs_out = 0;
  for (int i = 0; i < n; i++) {
    const uint64_t p = objs[i];
    if (region_of(&g_mt.mem, p) == sr) {
      const uint32_t u = region_unit(sr, p);
      BigSpan* s = (BigSpan*)__atomic_load_n(&sr->span_records[u], __ATOMIC_ACQUIRE);
      st_shared(cr.span_objects, cr.span_objects - 1);
      // reciprocal is about 2^44/size, so the multiply and shift divide by the size. For example,
      // size 4480 and offset 8960 give idx 2.
      const uint64_t idx = ((p - (uint64_t)s->base) * cr.reciprocal) >> 44;
      const uint32_t w = (uint32_t)(idx >> 6);
      s->bitmap[w] &= ~(1ull << (idx & 63));
      if (w < s->search_word) s->search_word = (uint16_t)w;
      s->free++;
      // A wholly free span is unlinked, and total 0 marks it dead. Its unit is queued for release
      // after the record lock is dropped.
      if (s->free == s->total) {
        if (s->on_list) partial_unlink(cr, s);
        s->total = 0;
        span_units[spans_out++] = u;
      } else if (!s->on_list) {
        partial_push_head(cr, s);
      }
    } else if (cr.run_region != 0) {
      run_units[runs_out++] = region_unit(rr, p);
      st_shared(cr.run_objects, cr.run_objects - 1);
    }
  }
  // Region releases happen under each region's bitmap lock only, after the class lock is released.
  // Each region may then try to shrink.
  cr.lock.unlock();
  if (spans_out) {
    sr->bitmap_lock.lock();
    for (int i = 0; i < spans_out; i++) region_release_run(&g_mt.mem, sr, span_units[i], 1, kReleaseArea);
    if (ld_shared(sr->shrink_enabled)) region_try_shrink(&g_mt.mem, sr);
    sr->bitmap_lock.unlock();
  }
  if (runs_out) {
    rr->bitmap_lock.lock();
    for (int i = 0; i < runs_out; i++) region_release_run(&g_mt.mem, rr, run_units[i], cr.run_units, kReleaseArea);
    if (ld_shared(rr->shrink_enabled)) region_try_shrink(&g_mt.mem, rr);
    rr->bitmap_lock.unlock();
  }
}

}  // namespace wuq

#endif
