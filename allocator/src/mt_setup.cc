// Set-up of the multi-thread build: the shared state on the first slow path
// of the process, each thread's cache record on the thread's first slow path,
// the bootstrap area that serves requests made while a thread sets itself
// up, the next allocator, the thread-exit destructor and fork safety.
#include <dlfcn.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "copyfill.h"
#include "growth.h"
#include "mapping.h"
#include "mt_state.h"

#if WUQ_MT

extern "C" WUQ_EXPORT void* WUQ_API(__wrap_dlsym)(void* handle, const char* name);

namespace wuq {

MtShared g_mt;
// Written whole at set-up: aligned so that it can be faulted in as one huge
// page rather than 512 small ones.
alignas(2 << 20) uint8_t g_mt_class_index[kMtClassTableMask + 1];
__thread ThreadCache* t_cache __attribute__((tls_model("initial-exec")));
__thread uint8_t t_state __attribute__((tls_model("initial-exec")));

void sched_yield_now() { sched_yield(); }

namespace {

__thread uint32_t t_gate_depth __attribute__((tls_model("initial-exec")));
__thread uint32_t t_stripe __attribute__((tls_model("initial-exec")));

// Per-region tables in static storage: bitmaps, page states, a class or run
// length byte per unit (16 bits in the large-run region) and the span-record
// pointers of the span regions.
constexpr bool has_spans(unsigned id) { return id <= 6 || id == 16; }
constexpr uint64_t page_state_bytes(unsigned id) {
  return (uint64_t)kRegionSpecs[id].capacity * kRegionSpecs[id].unit_size / kRegionSpecs[id].granule + 2;
}
constexpr uint64_t round8(uint64_t x) { return (x + 7) & ~7ull; }
constexpr uint64_t region_meta_bytes(unsigned id) {
  return round8(bitmap_bytes(kRegionSpecs[id].capacity)) + round8(page_state_bytes(id)) +
         round8((uint64_t)kRegionSpecs[id].capacity * (id == kLargeRunRegion ? 2 : 1)) +
         (has_spans(id) ? 8ull * kRegionSpecs[id].capacity : 0);
}
constexpr uint64_t all_meta_bytes() {
  uint64_t t = 0;
  for (unsigned id = 0; id < kRegionCount; id++) t += region_meta_bytes(id);
  return t;
}
alignas(4096) uint8_t g_region_meta[all_meta_bytes()];

// The bootstrap area: 65,536 units of 128 bytes with its own bitmap, run
// lengths, page states and run searches.
struct Bootstrap {
  MemState mem;
  SpinLock64 lock;
  uint8_t ready;
  uint8_t bitmap[bitmap_bytes(65536)];
  uint8_t page_state[8];
  uint16_t lengths[65536];
};
Bootstrap g_boot;
alignas(4096) uint8_t g_boot_area[kBootstrapBytes];

void region_tables_init(MtShared* g, uint32_t page) {
  uint8_t* at = g_region_meta;
  for (unsigned id = 0; id < kRegionCount; id++) {
    const uint32_t cap = kRegionSpecs[id].capacity;
    uint8_t* bitmap = at;
    at += round8(bitmap_bytes(cap));
    uint8_t* states = at;
    at += round8(page_state_bytes(id));
    uint8_t* unit_bytes = at;
    at += round8((uint64_t)cap * (id == kLargeRunRegion ? 2 : 1));
    region_init(&g->mem, id, bitmap, states, unit_bytes, cap, page);
    if (has_spans(id)) {
      if (id == 0)
        g->mem.regions[id].small_span_records = (void**)at;
      else
        g->mem.regions[id].span_records = (void**)at;
      at += 8ull * cap;
    }
  }
  fill_run_dispatch(g->mem.run_dispatch);
  g->mem.meta_cursor = kMetaCursorStart;
}

void lock_for_fork() {
  for (unsigned i = 0; i < kGateStripes; i++) g_mt.gates[i].lock.lock();
}
void unlock_after_fork() {
  for (unsigned i = kGateStripes; i-- > 0;) g_mt.gates[i].lock.unlock();
}

// Fork handlers are registered when the library is loaded, before any thread
// can hold one of the allocator's locks.
__attribute__((constructor)) void register_fork_handlers() {
  if (__atomic_exchange_n(&g_mt.atfork_done, 1, __ATOMIC_ACQ_REL) == 0)
    pthread_atfork(lock_for_fork, unlock_after_fork, unlock_after_fork);
}

void thread_record_init(ThreadCache* tc, uint16_t number) {
  int32_t base = 0;
  for (unsigned c = 0; c < kMtCachedClasses; c++) {
    ClassCache& cc = tc->caches[c];
    cc.stack_base = base;
    cc.capacity = mt_class_capacity(c);
    cc.count = 0;
    cc.limit = (int16_t)(c < kMtSmallClasses ? cc.capacity / 4 : 0);
    cc.class_index = (uint8_t)c;
    cc.region = g_mt.classes[c].span_region;
    base += cc.capacity;
  }
  if (base != (int32_t)kStackSlots) abort();
  uint32_t rbase = 0;
  for (unsigned k = 1; k <= 56; k++) {
    RunCacheEntry& e = tc->run_cache[k];
    e.stack_base = rbase;
    const uint32_t cap = 688127 / (384 * k) + 1;
    e.capacity = (uint16_t)(cap < 96 ? cap : 96);
    e.count = 0;
    rbase += e.capacity;
  }
  if (rbase != kRunSlots) abort();
  tc->thread_number = number;
  tc->allocator = &g_mt;
}

ThreadCache* thread_record_get() {
  lock_yielding(g_mt.pool_lock);
  ThreadCache* tc = g_mt.pool;
  if (tc) g_mt.pool = tc->next_free;
  g_mt.pool_lock.unlock();
  if (tc) {
    // The object stacks and run slots are read only below their counts.
    zero_fill(tc->caches, sizeof tc->caches);
    zero_fill(tc->run_cache, sizeof tc->run_cache);
    zero_fill(tc->calloc_counts, sizeof tc->calloc_counts);
    tc->state = 0;
    tc->next_free = nullptr;
    return tc;
  }
  const size_t len = (sizeof(ThreadCache) + 4095) & ~(size_t)4095;
  tc = (ThreadCache*)map_pages(nullptr, len);
  if (tc) count_mapped(&g_mt.mem, len);
  return tc;
}

template <typename F>
F look_up(F* slot, const char* name) {
  const F f = (F)WUQ_API(__wrap_dlsym)(RTLD_NEXT, name);
  if (f) __atomic_store_n(slot, f, __ATOMIC_RELEASE);
  return f;
}

// Fills the next allocator's slots. Every caller finds the same functions, so
// threads that run it at the same time only store equal values.
void next_look_up() {
  NextAllocator& n = g_mt.next;
  const bool m = look_up(&n.malloc, "malloc");
  if (!look_up(&n.aligned_alloc, "aligned_alloc")) abort();
  const bool c = look_up(&n.calloc, "calloc");
  const bool r = look_up(&n.realloc, "realloc");
  const bool f = look_up(&n.free, "free");
  if (!look_up(&n.usable_size, "malloc_usable_size")) look_up(&n.usable_size, "__malloc_usable_size");
  if (!m || !c || !r || !f) abort();
  __atomic_store_n(&g_mt.next_found, 1, __ATOMIC_RELEASE);
}

}  // namespace

void gate_enter() {
  if (t_gate_depth++ != 0) return;
  if (t_stripe == 0) t_stripe = __atomic_add_fetch(&g_mt.gate_counter, 1, __ATOMIC_RELAXED) % kGateStripes + 1;
  lock_yielding(g_mt.gates[t_stripe - 1].lock);
}
void gate_leave() {
  if (--t_gate_depth == 0) g_mt.gates[t_stripe - 1].lock.unlock();
}

NextAllocator* next_allocator() {
  if (t_state == 0) allocator_setup();
  return &g_mt.next;
}

void allocator_setup() {
  if (t_state != 0) return;
  t_state = 1;
  lock_yielding(g_mt.setup_lock);
  bool built = false;
  if (__atomic_load_n(&g_mt.setup_state, __ATOMIC_RELAXED) == 0) {
    __atomic_store_n(&g_mt.setup_state, 1, __ATOMIC_RELAXED);
    if (pthread_key_create(&g_mt.key, thread_cache_release) != 0) abort();
    mt_init_large(&g_mt);
    if (sysconf(_SC_PAGESIZE) == 4096) advise_retry(g_mt_class_index, sizeof g_mt_class_index, MADV_HUGEPAGE);
    mt_build_class_index(g_mt_class_index);
    mt_init_class_records(&g_mt);
    long page = sysconf(_SC_PAGESIZE);
    region_tables_init(&g_mt, page > 0 ? (uint32_t)page : 4096);
    arch_setup();
    __atomic_store_n(&g_mt.setup_state, 2, __ATOMIC_RELEASE);
    built = true;
  }
  const uint16_t number = ++g_mt.thread_counter;
  g_mt.setup_lock.unlock();
  // The next allocator is looked up outside the set-up lock (dlsym takes the
  // dynamic linker's lock, under which other threads may be allocating), and
  // while this thread is still being set up, so that what dlsym allocates
  // comes from the bootstrap area. The first thread always looks it up; a
  // thread that comes before that look-up has finished does it as well rather
  // than meet empty slots: it could otherwise get null from malloc while
  // memory is there, or drop a block of the next allocator on free.
  if (built || !__atomic_load_n(&g_mt.next_found, __ATOMIC_ACQUIRE)) next_look_up();
  ThreadCache* tc = thread_record_get();
  if (!tc) {
    // No record: this thread stays in set-up and is served from the
    // bootstrap area and the shared lists.
    t_state = 0;
    return;
  }
  thread_record_init(tc, number);
  tc->state = 2;
  t_cache = tc;
  t_state = 2;
  pthread_setspecific(g_mt.key, tc);
}

void* bootstrap_alloc(size_t n) {
  AllocRegion* r = &g_boot.mem.regions[0];
  if (!__atomic_load_n(&g_boot.ready, __ATOMIC_ACQUIRE)) {
    lock_yielding(g_boot.lock);
    if (!g_boot.ready) {
      region_init(&g_boot.mem, 0, g_boot.bitmap, g_boot.page_state, nullptr, 65536, 4096);
      r->unit_size = 128;
      r->reciprocal = unit_reciprocal(128);
      r->granule = 2u << 20;
      r->release_page = 2u << 20;
      r->base = (uint64_t)g_boot_area;
      r->length = kBootstrapBytes;
      r->total = r->free = 65536;
      r->may_grow = 0;
      fill_run_dispatch(g_boot.mem.run_dispatch);
      __atomic_store_n(&g_boot.ready, 1, __ATOMIC_RELEASE);
    }
    g_boot.lock.unlock();
  }
  if (n > kBootstrapBytes) abort();
  uint32_t k = (uint32_t)((n + 127) / 128);
  if (k == 0) k = 1;
  if (k > 56) k = (k + 7) & ~7u;
  uint32_t u = 0;
  if (region_alloc_runs(&g_boot.mem, r, k, &u, 1, false) != 1) abort();
  __atomic_store_n(&g_boot.lengths[u], (uint16_t)k, __ATOMIC_RELAXED);
  return g_boot_area + (uint64_t)u * 128;
}

bool bootstrap_owns(const void* p) { return (uint64_t)p - (uint64_t)g_boot_area < kBootstrapBytes; }

size_t bootstrap_usable(const void* p) {
  const uint32_t u = (uint32_t)(((uint64_t)p - (uint64_t)g_boot_area) >> 7);
  return (size_t)__atomic_load_n(&g_boot.lengths[u], __ATOMIC_RELAXED) * 128;
}

void bootstrap_free(void* p) {
  const uint32_t u = (uint32_t)(((uint64_t)p - (uint64_t)g_boot_area) >> 7);
  const uint16_t k = __atomic_load_n(&g_boot.lengths[u], __ATOMIC_RELAXED);
  if (k == 0) return;
  region_free_run(&g_boot.mem, &g_boot.mem.regions[0], u, k, false, false);
}

// Thread-key destructor: the exiting thread's objects go back to their spans
// and central lists, its spans to the shared lists, its record-pool runs to
// the pool and its record to the record list for the next thread.
void thread_cache_release(void* v) {
  ThreadCache* tc = (ThreadCache*)v;
  if (!tc || tc != t_cache) return;
  {
    Gate gate;
    small_thread_release(tc);
    for (unsigned c = kMtSmallClasses; c < kMtCachedClasses; c++) {
      ClassCache& cc = tc->caches[c];
      if (cc.count > 0) central_push_many(tc, c, &tc->stacks[cc.stack_base], cc.count);
      cc.count = 0;
      cc.limit = 0;
    }
    region_free_all_batches(tc->run_cache, tc->run_slots, &g_mt.mem);
  }
  t_cache = nullptr;
  t_state = 0;
  lock_yielding(g_mt.pool_lock);
  tc->next_free = g_mt.pool;
  g_mt.pool = tc;
  g_mt.pool_lock.unlock();
}

}  // namespace wuq

extern "C" WUQ_EXPORT void* WUQ_API(__wrap_dlsym)(void* handle, const char* name) {
  return dlsym(handle, name);
}

#endif
