// Thread caches of the multi-thread build: refill of an empty class stack and
// overflow of a full one, with the limit growth that follows both.
#include <stdlib.h>

#include "copyfill.h"
#include "mt_state.h"
#include "sort.h"

#if WUQ_MT

namespace wuq {

void* cache_refill(ThreadCache* tc, unsigned c) {
  ClassCache* cc = &tc->caches[c];
  if (cc->count > 0) return tc->stacks[cc->stack_base + --cc->count];
  limit_growth(cc);
  return c >= kMtSmallClasses ? central_refill(tc, c) : small_refill(tc, c);
}

void cache_overflow(ThreadCache* tc, unsigned c, void* p) {
  if (tc->state != 2) abort();
  ClassCache* cc = &tc->caches[c];
  uint64_t* stack = (uint64_t*)(tc->stacks + cc->stack_base);
  stack[cc->count++] = (uint64_t)p;
  limit_growth(cc);
  const int n = cc->count;
  sort_u64_desc(stack, 0, n - 1);
  int keep = n / 2;
  if (keep > cc->limit) keep = cc->limit;
  const int out = n - keep;
  uint64_t released[768];
  WUQ_API(memcpy)(released, stack, (size_t)out * 8);
  for (int i = 0; i < keep; i++) stack[i] = stack[out + i];
  cc->count = (int16_t)keep;
  if (c < kMtSmallClasses)
    small_overflow_release(tc, c, released, out);
  else
    central_push_many(tc, c, (void* const*)released, out);
}

}  // namespace wuq

#endif
