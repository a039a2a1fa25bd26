// Region layout: release groups, address lookup and the reciprocal unit index.
#include <gtest/gtest.h>

#include "region_fixture.h"

namespace {

TEST(Region, ReleaseGroupsOfTheSingleThreadRegions) {
  const uint64_t want[6] = {2048, 2048, 8192, 1024, 131072, 4096};
  for (unsigned id = 0; id < 6; id++) {
    EXPECT_EQ(wuq::release_group(wuq::kRegionSpecs[id].unit_size), want[id]) << id;
    TestRegions t;
    EXPECT_EQ(t.region(id)->release_group_mask, want[id] - 1);
    EXPECT_EQ(t.region(id)->slot_base, (uint64_t)id << 37);
  }
  EXPECT_EQ(wuq::release_group(4u << 20), 128u);  // 128 units already exceed 256 MiB
}

TEST(Region, AddressLookupChecksTheMappedLength) {
  TestRegions t;
  wuq::AllocRegion* r = t.mapped(3, 100);
  EXPECT_EQ(wuq::region_of(&t.st, r->base), r);
  EXPECT_EQ(wuq::region_of(&t.st, r->base + r->length - 1), r);
  EXPECT_EQ(wuq::region_of(&t.st, r->base + r->length), nullptr);
  EXPECT_EQ(wuq::region_of(&t.st, r->base - 1), nullptr);
  EXPECT_EQ(wuq::region_of(&t.st, 6ull << 37), nullptr);  // slots 6 and 7 hold no region
  EXPECT_EQ(wuq::region_of(&t.st, 0), nullptr);          // region 0 unmapped
}

// The multi-thread build's unit index must equal offset / unit_size over each
// region's whole capacity, up to the last byte of every unit; for the record
// pool (384-byte units, 8,388,608 of them) a 64-bit product would overflow.
TEST(Region, ReciprocalUnitIndexIsExactOverEveryCapacity) {
  const struct {
    uint32_t unit, capacity;
  } regions[] = {{70016, 1962900}, {541312, 200000}, {1066112, 69000}, {2114432, 64936},
                 {4212352, 24250}, {8406656, 16284}, {16793984, 4290}, {640, 16384},
                 {1152, 16384},    {2176, 16384},    {4224, 16384},    {8320, 16384},
                 {16512, 16384},   {32896, 16384},   {65664, 16384},   {131200, 16384},
                 {33574784, 2530}, {262272, 16384},  {524672, 261888}, {65536, 65536},
                 {384, 8388608}};
  for (auto& reg : regions) {
    const uint64_t rec = wuq::unit_reciprocal(reg.unit);
    for (uint64_t i = 0; i < reg.capacity; i += 1 + (i % 7)) {
      for (uint64_t off : {i * reg.unit, i * reg.unit + reg.unit - 1}) {
        ASSERT_EQ(wuq::unit_of_offset(off, rec), off / reg.unit) << reg.unit << " @" << off;
      }
    }
    const uint64_t top = (uint64_t)reg.capacity * reg.unit - 1;
    ASSERT_EQ(wuq::unit_of_offset(top, rec), reg.capacity - 1) << reg.unit;
  }
}

}  // namespace
