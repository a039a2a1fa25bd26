// Lazy set-up of the single-thread allocator: transparent-huge-page mode,
// the huge-page budget, regions, class tables, the small area and the next
// allocator found through __wrap_dlsym.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "arch.h"
#include "growth.h"
#include "mapping.h"
#include "st_state.h"

#if !WUQ_MT

extern "C" {
// The allocator object is aligned to 2 MiB, so allocator_setup can advise huge pages over it from
// its own start.
__attribute__((visibility("hidden"))) alignas(2 << 20) wuq::Allocator wuq_allocator_object;
WUQ_EXPORT extern wuq::Allocator WUQ_API(the_allocator) __attribute__((alias("wuq_allocator_object")));

WUQ_EXPORT void* WUQ_API(__wrap_dlsym)(void* handle, const char* name) { return dlsym(handle, name); }
}

namespace wuq {

const char* g_thp_path = "/sys/kernel/mm/transparent_hugepage/enabled";

// Writes the message to standard error, ignoring the result, then aborts.
void die(const char* message, size_t len) {
  (void)g_os.write(2, message, len);
  abort();
}

namespace {

// Region callback: copies base and length of regions 0 to 2 into region_range, which region_class
// tests.
void publish_bounds(MemState* st, AllocRegion* r) {
  Allocator& a = *(Allocator*)st->owner;
  if (r->id < 3) a.region_range[r->id] = AddressRange{r->base, r->length};
}

}  // namespace

// Gives 0 for "[always]", 1 for "[madvise]", and 2 otherwise or when the file cannot be read.
uint8_t read_thp_mode() {
  const int fd = open(g_thp_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;
  char buf[257];
  const ssize_t got = read(fd, buf, 256);
  close(fd);
  if (got <= 0) return 2;
  // At most 255 bytes are searched, whatever read returned.
  buf[got < 255 ? got : 255] = '\0';
  if (strstr(buf, "[always]")) return 0;
  if (strstr(buf, "[madvise]")) return 1;
  return 2;
}

uint64_t parse_huge_budget(const char* text) {
  if (!text) return 0;
  // Non-numeric text and values below 1 give a budget of 0.
  const int32_t v = (int32_t)strtol(text, nullptr, 10);
  return v >= 1 ? (uint64_t)v : 0;
}

namespace {

// tables_built is 1 during the build and 2 after it. Stacks are laid out one after another in
// `slots`; the total must lie between 65537 and 131072 and fit kSlotCount, or the process aborts.
void build_tables(Allocator& a) {
  a.tables_built = 1;
  build_class_index(a.class_index, 0, kClassTableEager);
  uint32_t base = 0;
  for (unsigned c = 0; c < kClassCount; c++) {
    ClassCache& cc = a.caches[c];
    ClassInfo& ci = a.classes[c];
    const uint32_t size = class_size(c);
    ci.size = size;
    ci.class_index = (uint8_t)c;
    ci.capacity = class_capacity(c);
    cc.stack_base = base;
    base += (uint32_t)ci.capacity;
    cc.count = 0;
    // Classes above 128 bytes start with limit 0, so their first free flushes and cache_flush sets
    // a real limit.
    cc.limit = (c == 0 || size <= 128) ? ci.capacity : 0;
    ci.kind = c == 0 ? -1 : size <= 128 ? 0 : size <= 66944 ? 1 : 2;
    ci.units = size <= 66944 ? 1 : (uint16_t)(size / kRunUnit);
    if (ci.kind == 2 && size % kRunUnit != 0) abort();
  }
  if (base < 65537 || base > 131072 || base > kSlotCount) abort();
  for (unsigned c = 0; c < 64; c++) {
    SecondaryList& sl = a.secondary[c];
    const uint32_t size = class_size(c);
    const uint32_t mult = size < 64 ? 32 : size < 128 ? 16 : size < 256 ? 8 : size < 512 ? 4 : size < 1024 ? 2 : 1;
    sl.size = (int16_t)size;
    // Refill bytes are size times mult, rounded up to 128: size 100 gives 1600, rounded to 1664.
    sl.refill_bytes = (int16_t)((size * mult + 127) / 128 * 128);
  }
  unsigned cpu = a.cpu;
  if (a.state != 2) {
    unsigned node;
    if (g_os.getcpu(&cpu, &node) != 0) cpu = 0;
  }
  const uint64_t s = cycle_counter() * 0x12C81F71ull + (uint64_t)cpu * 0x1833B263ull + 0x25B893CBull;
  // The small area starts at a random multiple of 128 below 8191 granules.
  a.small_start = a.small_cursor = (s % 8191) * 128;
  a.tables_built = 2;
}

}  // namespace

// Builds the class tables if the set-up has not (the small area can run first).
void ensure_tables() {
  Allocator& a = allocator();
  if (a.tables_built == 0) build_tables(a);
}

void complete_class_table() {
  Allocator& a = allocator();
  ensure_tables();
  if (a.class_table_full) return;
  build_class_index(a.class_index, kClassTableEager, kClassTableFilled);
  a.class_table_full = 1;
}

// Moves state from 0 to 1 to 2. In state 1 the next allocator points at the small area, so
// allocations made during dlsym are served there.
void allocator_setup() {
  Allocator& a = allocator();
  if (a.state != 0) return;
  const uint8_t thp = read_thp_mode();
  const long page = sysconf(_SC_PAGESIZE);
  unsigned cpu = 0, node = 0;
  if (g_os.getcpu(&cpu, &node) != 0) cpu = node = 0;
  if (thp <= 1 && page == 4096) {
    // Rounded up to a huge-page boundary before advising.
    const uint64_t start = ((uint64_t)&a + kHugePage - 1) & ~(kHugePage - 1);
    advise_retry((void*)start, kAllocatorBytes, MADV_HUGEPAGE);
  }
  a.state = 1;
  a.thp_mode = thp;
  a.page_size = (uint32_t)page;
  a.cpu = cpu;
  a.node = node;
  MemState& m = a.mem;
  m.thp_mode = thp;
  m.huge_page_budget = parse_huge_budget(getenv("WUQMALLOC_HUGE_PAGE_NUM"));
  uint8_t* bitmaps[6] = {a.bitmap0, a.bitmap1, a.bitmap2, a.bitmap3, a.bitmap4, a.bitmap5};
  uint8_t* huge[6] = {a.huge0, a.huge1, a.huge2, a.huge3, nullptr, nullptr};
  for (unsigned id = 0; id < kRegionCount; id++) {
    region_init(&m, id, bitmaps[id], huge[id], id == 2 ? a.run_class : nullptr,
                kRegionSpecs[id].capacity, (uint32_t)page);
    m.regions[id].start_offset = id < 4 ? start_offset_for(cpu, id, kRegionSpecs[id].unit_size) : 0;
  }
  m.owner = &a;
  m.publish_bounds = &publish_bounds;
  // First address hint for large mappings.
  a.large_cursor = 0x70000B600000ull;
  a.next.malloc = &small_alloc_forced;
  a.next.calloc = &small_calloc_forced;
  a.next.realloc = &small_realloc;
  a.next.free = &small_free;
  fill_run_dispatch(m.run_dispatch);
  if (a.tables_built == 0) build_tables(a);

  NextAllocator found{};
  found.malloc = (void* (*)(size_t))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "malloc");
  found.calloc = (void* (*)(size_t, size_t))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "calloc");
  found.realloc = (void* (*)(void*, size_t))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "realloc");
  found.free = (void (*)(void*))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "free");
  a.next.usable_size = (size_t(*)(void*))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "malloc_usable_size");
  if (!a.next.usable_size)
    a.next.usable_size = (size_t(*)(void*))WUQ_API(__wrap_dlsym)(RTLD_NEXT, "__malloc_usable_size");
  // Set-up aborts unless all four functions of the next allocator are found.
  if (!found.malloc || !found.calloc || !found.realloc || !found.free) abort();
  a.state = 2;
  a.next.malloc = found.malloc;
  a.next.calloc = found.calloc;
  a.next.realloc = found.realloc;
  a.next.free = found.free;
}

}  // namespace wuq

#endif
