// Class sizes in bands of constant steps.
#include "classes.h"

namespace wuq {
namespace {

struct Band {
  unsigned first, last;
  uint32_t size0, step;
};
constexpr Band kBands[] = {
    {1, 11, 8, 4},           {12, 21, 64, 16},          {22, 30, 256, 32},
    {31, 38, 576, 64},       {39, 47, 1152, 128},       {48, 55, 2432, 256},
    {56, 65, 4736, 512},     {66, 69, 10112, 1024},     {70, 71, 14720, 2048},
    {72, 73, 19072, 3072},   {74, 75, 26752, 6656},     {76, 77, 44672, 22272},
    {78, 131, 98688, 32896}, {132, 140, 2105344, 263168}, {141, 148, 4737024, 526336},
    {149, 156, 9474048, 1052672}, {157, 163, 18948096, 2105344},
};

}  // namespace

uint32_t class_size(unsigned c) {
  for (const Band& b : kBands)
    if (c >= b.first && c <= b.last) return b.size0 + (c - b.first) * b.step;
  return 0;
}

void build_class_index(uint8_t* table, uint32_t from, uint32_t to) {
  // Entries lo .. size / 4 of each class whose size is a multiple of 8 name
  // that class: one store loop per class instead of a class search per entry.
  if (to > kClassTableFilled) to = kClassTableFilled;
  if (from == 0 && to > 0) table[0] = 1;
  uint32_t lo = 1;
  for (unsigned c = 1; c < kClassCount && lo < to; c++) {
    const uint32_t size = class_size(c);
    if (size % 8 != 0) continue;
    uint32_t hi = size / 4 + 1;
    if (hi > to) hi = to;
    for (uint32_t i = lo > from ? lo : from; i < hi; i++) table[i] = (uint8_t)c;
    lo = hi;
  }
}

}  // namespace wuq
