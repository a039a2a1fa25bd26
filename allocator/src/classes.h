// Size classes of the single-thread build and the byte table that maps a
// request size to its class.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace wuq {

constexpr unsigned kClassCount = 164;
constexpr uint32_t kLargestClass = 31580160;   // class 163
constexpr uint32_t kSecondaryLimit = 8320;      // classes 0 to 63
constexpr uint32_t kClassTableMask = 0x7FFFFF;  // 8 MiB of table
constexpr uint32_t kClassTableFilled = kLargestClass / 4 + 1;
constexpr uint32_t kRunUnit = 32896;   // region 2 unit
constexpr uint32_t kSpanUnit = 134272; // regions 0 and 1 unit

// Size of class c (0 .. 163).
uint32_t class_size(unsigned c);

// Entries of the class index table that the set-up fills: requests up to
// 512 KiB. The rest (8 MiB in all) is filled on the first larger request, so
// that a process that never makes one does not write, and fault in, the
// whole table.
constexpr uint32_t kClassTableEager = (0x80000 >> 2) + 1;
constexpr size_t kEagerRequestLimit = 0x80000;

// Fills entries [from, to) of the class index table (kClassTableMask + 1
// bytes; entries past kClassTableFilled stay 0). Entry i names the smallest
// class whose size is at least 4 * i and a multiple of 8, so that every block
// keeps 8-byte alignment; entry 0 names class 1.
void build_class_index(uint8_t* table, uint32_t from, uint32_t to);

// Object stack capacity of class c.
inline int16_t class_capacity(unsigned c) {
  if (c == 0) return 16;
  const uint32_t s = class_size(c);
  uint32_t cap = (8388608 + s - 1) / s;
  if (cap < 16) cap = 16;
  if (cap > 1072) cap = 1072;
  return (int16_t)cap;
}

}  // namespace wuq
