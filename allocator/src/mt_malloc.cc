// Entry points of the multi-thread build: malloc, calloc, realloc, free,
// aligned_alloc and malloc_usable_size.
//
// Small blocks (up to kMtLargest bytes) come from slabs carved out of one
// reserved address range; each thread keeps per-class free lists reached
// through one thread-local pointer, refilled from and flushed to per-class
// central lists under spin locks. Larger blocks are own mappings recorded in
// a hash. Locks are always taken in the order: set-up, slab cursor, central
// lists (ascending class), large hash, cache-record pool.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "config.h"
#include "copyfill.h"
#include "spinlock.h"

#if WUQ_MT

namespace wuq {
namespace {

constexpr size_t kMaxRequest = (size_t)PTRDIFF_MAX;
constexpr unsigned kMtClasses = 45;        // class 0 unused; 1..16 by 16 B, then 4 per doubling
constexpr uint32_t kMtLargest = 32768;     // size of the last class
constexpr uint64_t kSlabUnit = 65536;
constexpr uint64_t kArenaBytes = 32ull << 30;
constexpr uint64_t kArenaUnits = kArenaBytes / kSlabUnit;
constexpr unsigned kLargeBuckets = 4093;
// Freed own mappings of exactly k * kLargeStep bytes (k = 1 .. kLargeClasses)
// are kept for reuse, up to kLargeKeep per length.
constexpr uint64_t kLargeStep = 16384;
constexpr unsigned kLargeClasses = 64;
constexpr unsigned kLargeKeep = 16;

// Spin lock that gives up the processor after a few rounds of back-off: on a
// machine with more runnable threads than cores the holder may be preempted.
struct MtLock {
  SpinLock32 l;
  void lock() {
    for (unsigned i = 0; !l.try_lock(); i++) {
      if (i < 8) {
        spin_backoff();
      } else {
        sched_yield();
      }
    }
  }
  void unlock() { l.unlock(); }
};

struct ThreadCache {
  void* head[kMtClasses];
  uint32_t count[kMtClasses];
  ThreadCache* next_free;
};

struct alignas(64) Central {  // one cache line each
  MtLock lock;
  uint32_t count;
  void* head;
};

struct LargeRec {
  LargeRec* next;
  uint8_t* mapping;
  uint8_t* block;
  uint64_t length;  // of the mapping
};

struct MtState {
  MtLock setup_lock;
  uint32_t state;  // 0 not set up, 2 ready
  uint32_t atfork_done;
  pthread_key_t key;
  uint8_t* arena;
  MtLock arena_lock;
  uint64_t arena_cursor;  // bytes handed out to slabs
  uint32_t size_of[kMtClasses];
  uint32_t cache_limit[kMtClasses];
  Central central[kMtClasses];
  MtLock large_lock;
  LargeRec* large_hash[kLargeBuckets];
  LargeRec* large_free;
  uint32_t large_cached[kLargeClasses + 1];
  uint8_t* large_cache[kLargeClasses + 1][kLargeKeep];
  MtLock pool_lock;
  ThreadCache* pool_free;
  uint8_t slab_class[kArenaUnits];  // class of each 64 KiB unit handed out
};

MtState g;

// Dead marks a thread whose cache went back at exit: its later calls use the
// central lists directly.
ThreadCache* const kDead = (ThreadCache*)1;
__thread ThreadCache* t_cache __attribute__((tls_model("initial-exec")));

struct Next {
  void (*free)(void*);
  void* (*realloc)(void*, size_t);
  size_t (*usable_size)(void*);
};
Next g_next;

void* oom() {
  errno = ENOMEM;
  return nullptr;
}

inline unsigned class_of(size_t n) {
  if (n <= 256) return n == 0 ? 1 : (unsigned)((n + 15) >> 4);
  const unsigned b = 63 - (unsigned)__builtin_clzll(n - 1);  // 8 .. 14
  const unsigned k = (unsigned)(((n - 1) - ((size_t)1 << b)) >> (b - 2));
  return 16 + (b - 8) * 4 + k + 1;
}

void* raw_map(size_t n) {
  void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void lock_all() {
  g.setup_lock.lock();
  g.arena_lock.lock();
  for (unsigned c = 1; c < kMtClasses; c++) g.central[c].lock.lock();
  g.large_lock.lock();
  g.pool_lock.lock();
}
void unlock_all() {
  g.pool_lock.unlock();
  g.large_lock.unlock();
  for (unsigned c = kMtClasses - 1; c >= 1; c--) g.central[c].lock.unlock();
  g.arena_lock.unlock();
  g.setup_lock.unlock();
}

void cache_release(void* v);

void setup() {
  g.setup_lock.lock();
  if (__atomic_load_n(&g.state, __ATOMIC_ACQUIRE) == 2) {
    g.setup_lock.unlock();
    return;
  }
  for (unsigned c = 1; c < kMtClasses; c++) {
    uint32_t s;
    if (c <= 16) {
      s = c * 16;
    } else {
      const unsigned b = 8 + (c - 17) / 4, k = (c - 17) % 4;
      s = (1u << b) + (k + 1) * (1u << (b - 2));
    }
    g.size_of[c] = s;
    uint32_t lim = 65536 / s;
    g.cache_limit[c] = lim < 8 ? 8 : lim > 512 ? 512 : lim;
  }
  void* a = mmap(nullptr, kArenaBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  __atomic_store_n(&g.arena, a == MAP_FAILED ? nullptr : (uint8_t*)a, __ATOMIC_RELEASE);
  pthread_key_create(&g.key, cache_release);
  __atomic_store_n(&g.state, 2u, __ATOMIC_RELEASE);
  g.setup_lock.unlock();
  // Registration may allocate: done after the state is ready.
  if (__atomic_exchange_n(&g.atfork_done, 1u, __ATOMIC_ACQ_REL) == 0)
    pthread_atfork(lock_all, unlock_all, unlock_all);
}

inline void ensure_setup() {
  if (WUQ_UNLIKELY(__atomic_load_n(&g.state, __ATOMIC_ACQUIRE) != 2)) setup();
}

// Carves a new slab for class c; returns its blocks as a list of `*count`.
void* slab_carve(unsigned c, uint32_t* count) {
  const uint32_t s = g.size_of[c];
  uint64_t len = (uint64_t)s * 16;
  len = (len + kSlabUnit - 1) / kSlabUnit * kSlabUnit;
  if (!g.arena) return nullptr;
  g.arena_lock.lock();
  if (g.arena_cursor + len > kArenaBytes) {
    g.arena_lock.unlock();
    return nullptr;
  }
  uint8_t* base = g.arena + g.arena_cursor;
  if (mprotect(base, len, PROT_READ | PROT_WRITE) != 0) {
    g.arena_lock.unlock();
    return nullptr;
  }
  const uint64_t unit = g.arena_cursor / kSlabUnit;
  for (uint64_t u = 0; u < len / kSlabUnit; u++)
    __atomic_store_n(&g.slab_class[unit + u], (uint8_t)c, __ATOMIC_RELEASE);
  g.arena_cursor += len;
  g.arena_lock.unlock();
  const uint32_t n = (uint32_t)(len / s);
  for (uint32_t i = 0; i + 1 < n; i++) *(void**)(base + (uint64_t)i * s) = base + (uint64_t)(i + 1) * s;
  *(void**)(base + (uint64_t)(n - 1) * s) = nullptr;
  *count = n;
  return base;
}

// Class of a block inside the slab range, or 0.
inline unsigned slab_class_of(const void* p) {
  uint8_t* const arena = __atomic_load_n(&g.arena, __ATOMIC_ACQUIRE);
  const uint64_t off = (uint64_t)p - (uint64_t)arena;
  if (!arena || off >= kArenaBytes) return 0;
  return __atomic_load_n(&g.slab_class[off / kSlabUnit], __ATOMIC_ACQUIRE);
}

// Takes up to `want` blocks from the central list of c (refilling it from a
// new slab when empty); returns the list head and its length in *got.
void* central_take(unsigned c, uint32_t want, uint32_t* got) {
  Central& ce = g.central[c];
  ce.lock.lock();
  if (!ce.head) {
    ce.lock.unlock();
    uint32_t n = 0;
    void* list = slab_carve(c, &n);
    if (!list) return nullptr;
    *got = n;
    return list;
  }
  void* head = ce.head;
  void* last = head;
  uint32_t n = 1;
  while (n < want && *(void**)last) {
    last = *(void**)last;
    n++;
  }
  ce.head = *(void**)last;
  ce.count -= n;
  *(void**)last = nullptr;
  ce.lock.unlock();
  *got = n;
  return head;
}

void central_put(unsigned c, void* head, void* last, uint32_t n) {
  Central& ce = g.central[c];
  ce.lock.lock();
  *(void**)last = ce.head;
  ce.head = head;
  ce.count += n;
  ce.lock.unlock();
}

ThreadCache* cache_new() {
  g.pool_lock.lock();
  ThreadCache* tc = g.pool_free;
  if (tc) g.pool_free = tc->next_free;
  g.pool_lock.unlock();
  if (!tc) {
    tc = (ThreadCache*)raw_map(sizeof(ThreadCache));
    if (!tc) return nullptr;
  }
  memset(tc, 0, sizeof *tc);
  return tc;
}

void cache_flush_class(ThreadCache* tc, unsigned c) {
  if (!tc->count[c]) return;
  void* last = tc->head[c];
  while (*(void**)last) last = *(void**)last;
  central_put(c, tc->head[c], last, tc->count[c]);
  tc->head[c] = nullptr;
  tc->count[c] = 0;
}

// Thread-key destructor: the exiting thread's blocks go back to the central
// lists and its record to the pool.
void cache_release(void* v) {
  ThreadCache* tc = (ThreadCache*)v;
  if (!tc || tc == kDead) return;
  for (unsigned c = 1; c < kMtClasses; c++) cache_flush_class(tc, c);
  t_cache = kDead;
  g.pool_lock.lock();
  tc->next_free = g.pool_free;
  g.pool_free = tc;
  g.pool_lock.unlock();
}

// The calling thread's cache, created on first use; null when the thread has
// already returned its cache (or no record can be had).
ThreadCache* my_cache() {
  ThreadCache* tc = t_cache;
  if (WUQ_LIKELY(tc != nullptr)) return tc == kDead ? nullptr : tc;
  ensure_setup();
  tc = cache_new();
  if (!tc) return nullptr;
  t_cache = tc;
  pthread_setspecific(g.key, tc);
  return tc;
}

void* small_alloc(unsigned c) {
  ThreadCache* tc = my_cache();
  if (WUQ_LIKELY(tc && tc->head[c])) {
    void* p = tc->head[c];
    tc->head[c] = *(void**)p;
    tc->count[c]--;
    return p;
  }
  ensure_setup();
  uint32_t got = 0;
  void* list = central_take(c, tc ? g.cache_limit[c] / 2 + 1 : 1, &got);
  if (!list) return nullptr;
  void* p = list;
  void* rest = *(void**)p;
  if (tc) {
    tc->head[c] = rest;
    tc->count[c] = got - 1;
  } else if (rest) {
    void* last = rest;
    while (*(void**)last) last = *(void**)last;
    central_put(c, rest, last, got - 1);
  }
  return p;
}

void small_free(void* p, unsigned c) {
  ThreadCache* tc = my_cache();
  if (WUQ_UNLIKELY(!tc)) {
    *(void**)p = nullptr;
    central_put(c, p, p, 1);
    return;
  }
  *(void**)p = tc->head[c];
  tc->head[c] = p;
  if (WUQ_UNLIKELY(++tc->count[c] > g.cache_limit[c])) {
    // Hand back the older half.
    const uint32_t keep = g.cache_limit[c] / 2;
    void* cut = tc->head[c];
    for (uint32_t i = 1; i < keep; i++) cut = *(void**)cut;
    void* head = *(void**)cut;
    *(void**)cut = nullptr;
    void* last = head;
    while (*(void**)last) last = *(void**)last;
    central_put(c, head, last, tc->count[c] - keep);
    tc->count[c] = keep;
  }
}

inline unsigned large_bucket(const void* p) { return (unsigned)(((uint64_t)p >> 12) % kLargeBuckets); }

LargeRec* large_find_locked(const void* p) {
  for (LargeRec* r = g.large_hash[large_bucket(p)]; r; r = r->next)
    if (r->block == p) return r;
  return nullptr;
}

LargeRec* rec_alloc_locked() {
  if (!g.large_free) {
    auto* batch = (LargeRec*)raw_map(65536);
    if (!batch) return nullptr;
    const size_t n = 65536 / sizeof(LargeRec);
    for (size_t i = 0; i < n; i++) batch[i].next = i + 1 < n ? &batch[i + 1] : nullptr;
    g.large_free = batch;
  }
  LargeRec* r = g.large_free;
  g.large_free = r->next;
  return r;
}

void* large_alloc(size_t n, size_t align, bool zero = false) {
  const size_t page = 4096;
  if (n > kMaxRequest - align - page) return oom();
  size_t body = (n + page - 1) & ~(page - 1);
  ensure_setup();
  uint8_t* m = nullptr;
  if (align <= page && body <= kLargeStep * kLargeClasses) {
    body = (body + kLargeStep - 1) / kLargeStep * kLargeStep;
    const unsigned k = (unsigned)(body / kLargeStep);
    g.large_lock.lock();
    if (g.large_cached[k]) m = g.large_cache[k][--g.large_cached[k]];
    g.large_lock.unlock();
    if (m && zero) WUQ_API(memset)(m, 0, body);
  }
  const size_t len = align > page ? body + align : body;
  if (!m) m = (uint8_t*)raw_map(len);
  if (!m) return oom();
  uint8_t* block = m;
  size_t keep = len;
  if (align > page) {
    block = (uint8_t*)(((uint64_t)m + align - 1) & ~(uint64_t)(align - 1));
    if (block > m) munmap(m, block - m);
    if (block + body < m + len) munmap(block + body, m + len - (block + body));
    m = block;
    keep = body;
  }
  g.large_lock.lock();
  LargeRec* r = rec_alloc_locked();
  if (!r) {
    g.large_lock.unlock();
    munmap(m, keep);
    return oom();
  }
  r->mapping = m;
  r->block = block;
  r->length = keep;
  const unsigned b = large_bucket(block);
  r->next = g.large_hash[b];
  g.large_hash[b] = r;
  g.large_lock.unlock();
  return block;
}

// Unlinks the record of p; false when p is not a large block.
bool large_take(void* p, uint8_t** mapping, uint64_t* length) {
  g.large_lock.lock();
  LargeRec** link = &g.large_hash[large_bucket(p)];
  while (*link && (*link)->block != p) link = &(*link)->next;
  LargeRec* r = *link;
  if (r) {
    *link = r->next;
    *mapping = r->mapping;
    *length = r->length;
    r->next = g.large_free;
    g.large_free = r;
  }
  g.large_lock.unlock();
  return r != nullptr;
}

size_t large_size(const void* p) {
  g.large_lock.lock();
  LargeRec* r = large_find_locked(p);
  const size_t n = r ? r->length - (size_t)(r->block - r->mapping) : 0;
  g.large_lock.unlock();
  return n;
}

// The next allocator's functions, looked up when the first foreign pointer
// arrives. Two threads may look them up at once and store the same values.
void resolve_next() {
  if (__atomic_load_n(&g_next.free, __ATOMIC_ACQUIRE)) return;
  ensure_setup();
  __atomic_store_n(&g_next.realloc, (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc"), __ATOMIC_RELAXED);
  __atomic_store_n(&g_next.usable_size, (size_t(*)(void*))dlsym(RTLD_NEXT, "malloc_usable_size"),
                   __ATOMIC_RELAXED);
  __atomic_store_n(&g_next.free, (void (*)(void*))dlsym(RTLD_NEXT, "free"), __ATOMIC_RELEASE);
}
inline void (*next_free())(void*) { return __atomic_load_n(&g_next.free, __ATOMIC_ACQUIRE); }
inline void* (*next_realloc())(void*, size_t) { return __atomic_load_n(&g_next.realloc, __ATOMIC_RELAXED); }
inline size_t (*next_usable())(void*) { return __atomic_load_n(&g_next.usable_size, __ATOMIC_RELAXED); }

void release(void* p) {
  if (const unsigned c = slab_class_of(p)) return small_free(p, c);
  uint8_t* m;
  uint64_t len;
  if (large_take(p, &m, &len)) {
    // Filed by the mapping's own length: one grown or moved by realloc is
    // kept only when that length is exactly a cached one.
    if (len % kLargeStep == 0 && len / kLargeStep <= kLargeClasses) {
      const unsigned k = (unsigned)(len / kLargeStep);
      g.large_lock.lock();
      if (g.large_cached[k] < kLargeKeep) {
        g.large_cache[k][g.large_cached[k]++] = m;
        m = nullptr;
      }
      g.large_lock.unlock();
    }
    if (m) munmap(m, len);
    return;
  }
  resolve_next();
  if (auto f = next_free()) f(p);
}

size_t usable(const void* p) {
  if (const unsigned c = slab_class_of(p)) return g.size_of[c];
  return large_size(p);
}

void* alloc(size_t n) {
  if (WUQ_LIKELY(n <= kMtLargest)) {
    ensure_setup();
    void* p = small_alloc(class_of(n));
    return p ? p : oom();
  }
  if (n > kMaxRequest) return oom();
  return large_alloc(n, 0);
}

}  // namespace
}  // namespace wuq

using namespace wuq;

extern "C" {

WUQ_EXPORT void* WUQ_API(__wrap_dlsym)(void* handle, const char* name) { return dlsym(handle, name); }

WUQ_EXPORT void* WUQ_API(malloc)(size_t size) { return alloc(size); }

WUQ_EXPORT void WUQ_API(free)(void* ptr) {
  if (!ptr) return;
  const int saved = errno;
  release(ptr);
  errno = saved;
}

WUQ_EXPORT void* WUQ_API(calloc)(size_t count, size_t size) {
  size_t n;
  if (__builtin_mul_overflow(count, size, &n) || n > kMaxRequest) return oom();
  if (n > kMtLargest) return large_alloc(n, 0, true);
  void* p = alloc(n);
  if (p) WUQ_API(memset)(p, 0, n);
  return p;
}

WUQ_EXPORT size_t WUQ_API(malloc_usable_size)(void* ptr) {
  if (!ptr) return 0;
  if (const size_t n = usable(ptr)) return n;
  resolve_next();
  auto f = next_usable();
  return f ? f(ptr) : 0;
}

WUQ_EXPORT void* WUQ_API(realloc)(void* ptr, size_t size) {
  if (!ptr) return alloc(size);
  if (size == 0) {
    WUQ_API(free)(ptr);
    return nullptr;
  }
  if (size > kMaxRequest) return oom();
  const size_t old = usable(ptr);
  if (old == 0) {
    resolve_next();
    auto f = next_realloc();
    return f ? f(ptr, size) : oom();
  }
  if (old >= size && (old <= kMtLargest || size > old / 2)) return ptr;
  if (old > kMtLargest && size > kMtLargest) {
    // An own mapping moves with mremap; it is never cached, so its length
    // is whatever the kernel gave it.
    g.large_lock.lock();
    LargeRec** link = &g.large_hash[large_bucket(ptr)];
    while (*link && (*link)->block != ptr) link = &(*link)->next;
    LargeRec* r = *link;
    if (r && r->block == r->mapping) {
      const size_t len = (size + 4095) & ~(size_t)4095;
      void* q = mremap(r->mapping, r->length, len, MREMAP_MAYMOVE);
      if (q != MAP_FAILED) {
        *link = r->next;
        r->mapping = r->block = (uint8_t*)q;
        r->length = len;
        const unsigned b = large_bucket(q);
        r->next = g.large_hash[b];
        g.large_hash[b] = r;
        g.large_lock.unlock();
        return q;
      }
    }
    g.large_lock.unlock();
  }
  void* q = alloc(size);
  if (!q) return nullptr;
  WUQ_API(memcpy)(q, ptr, old < size ? old : size);
  release(ptr);
  return q;
}

WUQ_EXPORT void* WUQ_API(aligned_alloc)(size_t align, size_t size) {
  if (align == 0 || (align & (align - 1)) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (align <= 16) return alloc(size);
  size_t rounded;
  if (__builtin_add_overflow(size, align - 1, &rounded) || (rounded & ~(align - 1)) > kMaxRequest)
    return oom();
  ensure_setup();
  if (size <= kMtLargest) {
    // A class whose size is a multiple of the alignment hands out aligned
    // blocks: slabs start at 64 KiB boundaries.
    for (unsigned c = class_of(size); c < kMtClasses; c++) {
      if (g.size_of[c] % align == 0) {
        void* p = small_alloc(c);
        return p ? p : oom();
      }
    }
  }
  return large_alloc(size, align);
}

}  // extern "C"

#endif
