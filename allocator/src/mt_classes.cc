// Size classes of the multi-thread build, the class index table, the
// thread-cache capacities and the shared class records.
#include "mt_state.h"

#if WUQ_MT

namespace wuq {
namespace {

// Classes first to last of a band have sizes size0 + (c - first) * step. For example, class 5 is
// 32 + 2 * 16 = 64 bytes.
struct Band {
  unsigned first, last;
  uint32_t size0, step;
};
constexpr Band kMtBands[] = {
    {1, 2, 8, 8},           {3, 14, 32, 16},          {15, 23, 256, 32},
    {24, 31, 576, 64},      {32, 40, 1152, 128},      {41, 47, 2432, 256},
    {48, 56, 4480, 640},    {57, 63, 10368, 1152},    {64, 71, 17408, 2176},
    {72, 80, 33792, 4224},  {81, 88, 74880, 8320},    {89, 96, 148608, 16512},
    {97, 104, 296064, 32896}, {105, 112, 590976, 65664}, {113, 120, 1180800, 131200},
    {121, 128, 2360448, 262272},
};

// Span region, run region and run unit by class size.
struct Placement {
  uint32_t up_to;
  uint8_t span_region, run_region;
  uint32_t unit_size;
};
// The first entry whose up_to is at least the class size applies. Sizes up to 3968 have run region
// 0, so they have no runs.
constexpr Placement kPlacements[] = {
    {3968, 0, 0, 70016},      {9600, 1, 7, 640},          {17280, 1, 8, 1152},
    {32640, 1, 9, 2176},      {67584, 1, 10, 4224},       {133120, 2, 11, 8320},
    {264192, 3, 12, 16512},   {526336, 4, 13, 32896},     {1050624, 5, 14, 65664},
    {2099200, 6, 15, 131200}, {4196352, 16, 17, 262272},
};

}  // namespace

// Returns 0 for class 0 and for any class outside the bands.
uint32_t mt_class_size(unsigned c) {
  for (const Band& b : kMtBands)
    if (c >= b.first && c <= b.last) return b.size0 + (c - b.first) * b.step;
  return 0;
}

// The cap comes from the first entry at or above the class size. For example, class 20 is 416
// bytes and gets 368. Sizes above 2099200 get 0.
int16_t mt_class_capacity(unsigned c) {
  if (c == 0) return 16;
  const uint32_t s = mt_class_size(c);
  static constexpr struct {
    uint32_t up_to;
    int16_t cap;
  } kCaps[] = {{8, 752},      {16, 688},     {32, 656},     {64, 592},     {128, 496},
               {256, 464},    {512, 368},    {1024, 304},   {2048, 272},   {3968, 208},
               {9600, 24},    {17280, 16},   {32640, 12},   {67584, 8},    {133120, 7},
               {526336, 6},   {1050624, 5},  {2099200, 4}};
  for (const auto& k : kCaps)
    if (s <= k.up_to) return k.cap;
  return 0;
}

// Entry i is the smallest class whose size is at least 4*i. c only advances. For example, i=9 (36
// bytes) skips class 3 (32) and picks class 4 (48).
void mt_build_class_index(uint8_t* table) {
  table[0] = 1;
  unsigned c = 1;
  uint32_t size = mt_class_size(c);
  for (uint32_t i = 1; i < kMtClassTableFilled; i++) {
    while (size < 4 * i) size = mt_class_size(++c);
    table[i] = (uint8_t)c;
  }
}

void mt_init_class_records(MtShared* g) {
  for (unsigned c = 0; c < kMtClassCount; c++) {
    ClassRecord& r = g->classes[c];
    const uint32_t s = mt_class_size(c);
    g->class_sizes[c] = s;
    r.size = s;
    // This is about 2^44/s, used by central_drain to divide by s with a multiply and shift. Class
    // 0 has size 0 and gets 0.
    r.reciprocal = c == 0 ? 0 : 0xFFFFFFFFFFFull / s + 1;
    const Placement* p = nullptr;
    for (const Placement& q : kPlacements)
      if (s <= q.up_to) {
        p = &q;
        break;
      }
    // A size above the last placement's up_to is a fatal set-up error.
    if (!p) __builtin_trap();
    r.span_region = p->span_region;
    r.run_region = p->run_region;
    r.unit_size = p->unit_size;
    // The number of units per run object. For example, 4480 bytes in 640-byte units is 7 units.
    r.run_units = s <= 3968 ? 1 : (uint8_t)((s + p->unit_size - 1) / p->unit_size);
    // For example, 640 * 1280 / 4480 gives an allowance of 182 run objects.
    r.run_allowance = s <= 3968 ? 0 : (uint32_t)((uint64_t)p->unit_size * 1280 / s);
  }
}

void central_set_limit(MtShared* g, unsigned c) {
  ClassRecord& r = g->classes[c];
  CentralList& l = g->central[c];
  const int64_t t = (int64_t)__atomic_load_n(&r.span_objects, __ATOMIC_RELAXED) +
                    __atomic_load_n(&r.run_objects, __ATOMIC_RELAXED) -
                    __atomic_load_n(&r.pending_count, __ATOMIC_RELAXED) - l.count;
  // The limit is a quarter of the objects held outside pending and the central list, fixed at 173
  // from 696 upward. For example, t=400 gives 100, and t below 1 gives 0.
  l.limit = (int16_t)(t < 1 ? 0 : t < 696 ? t >> 2 : 173);
}

}  // namespace wuq

#endif
