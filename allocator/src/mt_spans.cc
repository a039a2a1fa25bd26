// Small classes (0 .. 47) of the multi-thread build: spans of region 0 on
// per-thread lists of span-list blocks, refilled into the thread's stack,
// released object by object back into their spans, handed to the class's
// shared lists (lower and upper half of the region) when a non-owner frees
// into a full span or when the thread ends.
#include "copyfill.h"
#include "growth.h"
#include "mapping.h"
#include "mt_state.h"
#include "sort.h"

#if WUQ_MT

namespace wuq {
namespace {

AllocRegion* region0() { return &g_mt.mem.regions[0]; }

// Maps an object to its span record: the masked address is divided by the 70,016-byte span unit,
// so an offset of 140,100 gives unit 2. The acquire load pairs with the release store in
// make_span, so the record's zeroed fields are seen before the pointer.
SmallSpan* span_of(uint64_t obj) {
  const uint32_t u = (uint32_t)((obj & kSlotMask) / kSmallSpanUnit);
  return (SmallSpan*)__atomic_load_n(&region0()->small_span_records[u], __ATOMIC_ACQUIRE);
}

// Removes s from blk (s locked, blk's lock taken here).
void block_remove(SpanListBlock* blk, SmallSpan* s) {
  // Later entries shift down one place so that the spans stay packed below count. The freed last
  // slot is nulled, so a walker reading without the lock stops at it. If s is not in blk, nothing
  // changes.
  lock_yielding(blk->lock);
  const int32_t n = blk->count;
  for (int32_t i = 0; i < n; i++) {
    if (blk->spans[i] == s) {
      for (int32_t j = i; j + 1 < n; j++) st_shared(blk->spans[j], blk->spans[j + 1]);
      st_shared(blk->spans[n - 1], (SmallSpan*)nullptr);
      st_shared(blk->count, n - 1);
      break;
    }
  }
  blk->lock.unlock();
}

void block_add(SpanListBlock* blk, SmallSpan* s) {
  lock_yielding(blk->lock);
  // The caller must ensure the block has room (count below kBlockSpans). share_span and finish
  // skip full blocks, and thread_block_new gives an empty one. s->list is set after the unlock,
  // while the caller still holds the span's lock.
  st_shared(blk->spans[blk->count], s);
  st_shared(blk->count, blk->count + 1);
  blk->lock.unlock();
  s->list = blk;
}

bool block_empty(SpanListBlock* blk) {
  lock_yielding(blk->lock);
  const bool e = blk->count == 0;
  blk->lock.unlock();
  return e;
}

SpanListBlock* new_block(ThreadCache* tc) {
  // The zero fill gives an unlocked lock, a count of 0 and null links.
  auto* b = (SpanListBlock*)record_alloc(tc, sizeof(SpanListBlock));
  if (!b) return nullptr;
  zero_fill(b, sizeof *b);
  return b;
}

// Appends a new block to the thread's list of class c.
SpanListBlock* thread_block_new(ThreadCache* tc, ClassCache* cc) {
  SpanListBlock* b = new_block(tc);
  if (!b) return nullptr;
  b->prev = cc->list_tail;
  if (cc->list_tail)
    cc->list_tail->next = b;
  else
    cc->list_head = b;
  cc->list_tail = b;
  return b;
}

void thread_block_unlink(ThreadCache* tc, ClassCache* cc, SpanListBlock* b) {
  if (b->prev)
    b->prev->next = b->next;
  else
    cc->list_head = b->next;
  if (b->next)
    b->next->prev = b->prev;
  else
    cc->list_tail = b->prev;
  // The block goes back to the record pool only after it has been unlinked, so the thread's list
  // never points at a freed block.
  record_free(tc, b);
}

bool upper_half(const SmallSpan* s) {
  const RegionBounds& b = g_mt.mem.region_bounds[0];
  // Compares the span's offset with half the region's length. In a region of 1 GiB, a span at
  // offset 600 MiB counts as upper.
  return (uint64_t)s->base - ld_shared(b.base) >= ld_shared(b.length) / 2;
}

// Puts an unlisted span with free objects on the shared list of its half
// (ClassRecord and span locked).
void share_span(ThreadCache* tc, ClassRecord& cr, SmallSpan* s) {
  const uint8_t half = upper_half(s) ? 1 : 0;
  void*& head = half ? cr.partial_tail : cr.partial_head;
  SpanListBlock* b = (SpanListBlock*)head;
  while (b && ld_shared(b->count) >= (int32_t)kBlockSpans) b = b->next;
  if (!b) {
    b = new_block(tc);
    if (!b) return;  // stays unlisted until its next release
    b->next = (SpanListBlock*)head;
    if (b->next) b->next->prev = b;
    __atomic_store_n(&head, (void*)b, __ATOMIC_RELAXED);
  }
  block_add(b, s);
  // An owner of 0 marks the span as shared.
  __atomic_store_n(&s->owner, (int16_t)(0), __ATOMIC_RELAXED);
}

// Takes objects of a locked span with free objects into the thread's stack
// and returns one.
void* take_objects(ThreadCache* tc, ClassCache* cc, SmallSpan* s) {
  // Takes half the limit, rounded up, or 1 when the limit is 0. A limit of 7 takes 4, never more
  // than the span has free.
  int n = cc->limit > 0 ? (cc->limit + 1) >> 1 : 1;
  if (n > s->free) n = s->free;
  void** stack = tc->stacks + cc->stack_base;
  const uint32_t words = (s->total + 63u) / 64u;
  uint32_t w = s->search_word;
  int got = 0;
  while (got < n && w < words) {
    // A set bit means the object is in use, so the inverted word shows the free objects, lowest
    // address first. The tail bits set in make_span never look free.
    uint64_t x = ~s->bitmap[w];
    while (x && got < n) {
      const unsigned b = (unsigned)__builtin_ctzll(x);
      x &= x - 1;
      s->bitmap[w] |= 1ull << b;
      // The objects fill the stack from the top down. The lowest address found lands at
      // stack[got-1] and is returned, and the rest stay below the new count. This needs s->free >
      // 0, so that got is at least 1.
      stack[n - 1 - got] = s->base + (uint64_t)s->size * (64u * w + b);
      got++;
    }
    // search_word moves on only past a word that is fully used.
    if (~s->bitmap[w] == 0) w++;
  }
  s->search_word = (uint16_t)w;
  s->free = (uint16_t)(s->free - got);
  __atomic_store_n(&s->owner, (int16_t)((int16_t)tc->thread_number), __ATOMIC_RELAXED);
  cc->count = (int16_t)(got - 1);
  return stack[got - 1];
}

// A new span of class c in region 0, listed in blk; returned locked.
SmallSpan* make_span(ThreadCache* tc, unsigned c, SpanListBlock* blk) {
  AllocRegion* r = region0();
  uint32_t u = 0;
  if (region_alloc_runs(&g_mt.mem, r, 1, &u, 1, true) != 1) return nullptr;
  __atomic_store_n(&r->unit_class[u], (uint8_t)c, __ATOMIC_RELAXED);
  // A unit keeps its span record after release, so the record is reused here and only zeroed when
  // first made.
  SmallSpan* s = (SmallSpan*)__atomic_load_n(&r->small_span_records[u], __ATOMIC_ACQUIRE);
  if (!s) {
    s = (SmallSpan*)record_alloc(tc, sizeof(SmallSpan));
    if (!s) {
      region_free_run(&g_mt.mem, r, u, 1, false, false);
      return nullptr;
    }
    zero_fill(s, sizeof *s);
    __atomic_store_n(&r->small_span_records[u], (void*)s, __ATOMIC_RELEASE);
  }
  lock_yielding(s->lock);
  const uint32_t size = g_mt.class_sizes[c];
  // A size of 16 gives 4,376 objects, or 69 words. That is over the 704 inline bits, so the bitmap
  // is a separate record of 552 bytes.
  const uint32_t total = kSmallSpanUnit / size;
  const uint32_t words = (total + 63) / 64;
  uint64_t* bitmap = s->inline_bitmap;
  if (total > kInlineBits) {
    bitmap = (uint64_t*)record_alloc(tc, words * 8);
    if (!bitmap) {
      s->lock.unlock();
      region_free_run(&g_mt.mem, r, u, 1, false, false);
      return nullptr;
    }
  }
  zero_fill(bitmap, words * 8);
  // Bits past the last object are set, so they look used. For 4,376 objects, bits 24 to 63 of word
  // 68 are set.
  if (total % 64) bitmap[words - 1] = ~0ull << (total % 64);
  s->bitmap = bitmap;
  s->search_word = 0;
  s->size = size;
  s->base = (uint8_t*)(r->base + (uint64_t)u * kSmallSpanUnit);
  s->free = s->total = (uint16_t)total;
  s->class_index = (uint16_t)c;
  __atomic_store_n(&s->owner, (int16_t)((int16_t)tc->thread_number), __ATOMIC_RELAXED);
  block_add(blk, s);
  return s;
}

// Moves a span with free objects from the class's shared lists into blk;
// returned locked.
SmallSpan* shared_take(unsigned c, SpanListBlock* blk, ThreadCache* tc) {
  ClassRecord& cr = g_mt.classes[c];
  // This is a check without the lock, so both lists are skipped cheaply when they are empty.
  if (!ld_shared(cr.partial_head) && !ld_shared(cr.partial_tail)) return nullptr;
  lock_yielding(cr.lock);
  AllocRegion* r = region0();
  r->bitmap_lock.lock();
  // The lower half is always searched. The upper half is searched only when fewer than 1/16 of
  // region 0's units are free, for example fewer than 100 of 1,600.
  const bool use_upper = r->free < r->total / 16;
  r->bitmap_lock.unlock();
  SmallSpan* found = nullptr;
  for (int half = 0; half < (use_upper ? 2 : 1) && !found; half++) {
    void*& head = half ? cr.partial_tail : cr.partial_head;
    for (SpanListBlock* sb = (SpanListBlock*)head; sb && !found;) {
      SpanListBlock* next = sb->next;
      for (int32_t i = 0; i < ld_shared(sb->count);) {
        SmallSpan* s = ld_shared(sb->spans[i]);
        if (!s) break;
        lock_yielding(s->lock);
        // The pointer was read without the lock, so membership is checked again under the span's
        // lock. The span is returned still locked.
        if (s->list == sb && s->free > 0) {
          block_remove(sb, s);
          block_add(blk, s);
          __atomic_store_n(&s->owner, (int16_t)((int16_t)tc->thread_number), __ATOMIC_RELAXED);
          found = s;
          break;
        }
        s->lock.unlock();
        i++;
      }
      // Blocks found empty on the way are unlinked and freed under cr.lock.
      if (!found && block_empty(sb)) {
        if (sb->prev)
          sb->prev->next = next;
        else
          __atomic_store_n(&head, (void*)next, __ATOMIC_RELAXED);
        if (next) next->prev = sb->prev;
        record_free(tc, sb);
      }
      sb = next;
    }
  }
  cr.lock.unlock();
  return found;
}

// Hands every span of the thread's lists of class c to the shared lists.
void share_thread_spans(ThreadCache* tc, unsigned c) {
  ClassCache* cc = &tc->caches[c];
  if (!cc->list_head) return;
  ClassRecord& cr = g_mt.classes[c];
  lock_yielding(cr.lock);
  for (SpanListBlock* b = cc->list_head; b;) {
    SpanListBlock* next = b->next;
    for (int32_t i = 0; i < ld_shared(b->count);) {
      SmallSpan* s = ld_shared(b->spans[i]);
      if (!s) break;
      lock_yielding(s->lock);
      // After block_remove, the next span has shifted into slot i, so i is not advanced. Full
      // spans are left unlisted, and released ones (total 0) are not shared.
      if (s->list == b) {
        block_remove(b, s);
        s->list = nullptr;
        if (s->free > 0 && s->total != 0) share_span(tc, cr, s);
        s->lock.unlock();
        continue;
      }
      s->lock.unlock();
      i++;
    }
    b = next;
  }
  cr.lock.unlock();
  // The spans were moved out under the locks, so the blocks now found empty go back to the record
  // pool.
  for (SpanListBlock* b = cc->list_head; b;) {
    SpanListBlock* next = b->next;
    if (block_empty(b)) thread_block_unlink(tc, cc, b);
    b = next;
  }
}

}  // namespace

void* small_refill(ThreadCache* tc, unsigned c) {
  ClassCache* cc = &tc->caches[c];
  for (SpanListBlock* blk = cc->list_head; blk;) {
    SpanListBlock* next = blk->next;
    for (int32_t i = 0; i < ld_shared(blk->count);) {
      SmallSpan* s = ld_shared(blk->spans[i]);
      if (!s) break;
      lock_yielding(s->lock);
      // A span that has moved to another block since it was read is skipped.
      if (s->list != blk) {
        s->lock.unlock();
        i++;
        continue;
      }
      if (s->free > 0) {
        void* p = take_objects(tc, cc, s);
        s->lock.unlock();
        return p;
      }
      // A full span leaves the list and stays unlisted until small_overflow_release lists it again
      // once an object comes back.
      block_remove(blk, s);
      s->list = nullptr;
      s->lock.unlock();
    }
    // The count is read first without the lock, so the locked check runs only on blocks that look
    // empty.
    if (ld_shared(blk->count) == 0 && block_empty(blk)) thread_block_unlink(tc, cc, blk);
    blk = next;
  }
  SpanListBlock* blk = thread_block_new(tc, cc);
  if (!blk) return nullptr;
  SmallSpan* s = shared_take(c, blk, tc);
  // A shared span is preferred; a new span of region 0 is made only when none is found.
  if (!s) s = make_span(tc, c, blk);
  if (!s) return nullptr;
  void* p = take_objects(tc, cc, s);
  s->lock.unlock();
  return p;
}

// Returns objects (sorted descending) of class c to their spans.
void small_overflow_release(ThreadCache* tc, unsigned c, uint64_t* objs, int n) {
  ClassRecord& cr = g_mt.classes[c];
  SmallSpan* to_share[768];
  int shares = 0;
  SmallSpan* held = nullptr;
  SpanListBlock* last = nullptr;
  // A span that has free objects again and is on no list is listed again. It goes on this thread's
  // tail block if this thread last took from it. Otherwise it is queued for the shared lists,
  // which are filled after the loop, because the order ClassRecord then span forbids taking
  // cr.lock while a span is held.
  auto finish = [&](SmallSpan* s) {
    if (!s->list && s->total != 0 && s->free > 0) {
      if (s->owner == (int16_t)tc->thread_number) {
        ClassCache* cc = &tc->caches[c];
        last = cc->list_tail;
        if (!last || ld_shared(last->count) >= (int32_t)kBlockSpans) last = thread_block_new(tc, cc);
        if (last) block_add(last, s);
      } else if (shares < 768) {
        to_share[shares++] = s;
      }
    }
    s->lock.unlock();
  };
  for (int i = 0; i < n; i++) {
    const uint64_t obj = objs[i];
    SmallSpan* s = span_of(obj);
    // The objects arrive sorted, so each span's objects are next to each other and its lock is
    // taken once per run.
    if (s != held) {
      if (held) finish(held);
      held = s;
      lock_yielding(s->lock);
    }
    // The multiply and shift divide the offset by the class size, giving the object's index.
    const uint64_t idx = ((obj - (uint64_t)s->base) * cr.reciprocal) >> 44;
    const uint32_t w = (uint32_t)(idx >> 6);
    s->bitmap[w] &= ~(1ull << (idx & 63));
    if (w < s->search_word) s->search_word = (uint16_t)w;
    s->free++;
    // Once every object is free, the span is delisted and marked released (total 0). Its lock is
    // dropped before the separate bitmap and the unit are freed, as region locks come last. held
    // is cleared so that finish skips it.
    if (s->free == s->total) {
      if (s->list) block_remove(s->list, s);
      s->list = nullptr;
      uint64_t* sep = s->bitmap != s->inline_bitmap ? s->bitmap : nullptr;
      s->bitmap = s->inline_bitmap;
      s->total = 0;
      s->free = 0;
      const uint32_t u = (uint32_t)(((uint64_t)s->base & kSlotMask) / kSmallSpanUnit);
      s->lock.unlock();
      held = nullptr;
      if (sep) record_free(tc, sep);
      region_free_run(&g_mt.mem, region0(), u, 1, true, true);
    }
  }
  if (held) finish(held);
  if (shares == 0) return;
  lock_yielding(cr.lock);
  for (int i = 0; i < shares; i++) {
    SmallSpan* s = to_share[i];
    lock_yielding(s->lock);
    // The lock was dropped in between, so every condition is checked again: the span may have been
    // listed, released or reused for another class.
    if (!s->list && s->total != 0 && s->free > 0 && s->class_index == c) share_span(tc, cr, s);
    s->lock.unlock();
  }
  cr.lock.unlock();
}

void small_thread_release(ThreadCache* tc) {
  for (unsigned c = 0; c < kMtSmallClasses; c++) {
    ClassCache* cc = &tc->caches[c];
    if (cc->count > 0) {
      uint64_t* objs = (uint64_t*)(tc->stacks + cc->stack_base);
      // small_overflow_release needs the objects sorted descending. The count is cleared before
      // the objects are handed over.
      sort_u64_desc(objs, 0, cc->count - 1);
      const int n = cc->count;
      cc->count = 0;
      small_overflow_release(tc, c, objs, n);
    }
    cc->limit = 0;
    share_thread_spans(tc, c);
  }
}

}  // namespace wuq

#endif
