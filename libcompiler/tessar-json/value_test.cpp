#include <gtest/gtest.h>

#include <string>

#include "tessar-json/value.h"

namespace tessar::json {
namespace {

TEST(JsonObject, KeepsInsertionOrderAndReplacesInPlace) {
  Object o;
  o.set("zeta", 1);
  o.set("alpha", 2);
  o.set("mid", 3);
  o.set("alpha", "again");
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o.members()[0].first, "zeta");
  EXPECT_EQ(o.members()[1].first, "alpha");
  EXPECT_EQ(o.members()[1].second, Value("again"));
  EXPECT_EQ(o.members()[2].first, "mid");
}

// Objects grow past the linear-scan limit into the hashed index; every key
// must stay reachable through growth, copies, moves and erasure.
TEST(JsonObject, LookupAcrossIndexGrowthCopyAndErase) {
  Object o;
  for (int i = 0; i < 100; ++i) {
    o.set("key" + std::to_string(i), i);
    for (int j = 0; j <= i; ++j) {
      const Value* v = o.find("key" + std::to_string(j));
      ASSERT_NE(v, nullptr) << i << " " << j;
      ASSERT_EQ(v->as_int(), j);
    }
    ASSERT_EQ(o.find("key" + std::to_string(i + 1)), nullptr);
  }
  Object copy = o;
  Object moved = std::move(copy);
  EXPECT_EQ(copy.find("key1"), nullptr);   // a moved-from object is empty and usable
  copy.set("again", 1);
  EXPECT_EQ(copy.find("again")->as_int(), 1);
  EXPECT_TRUE(moved.erase("key50"));
  EXPECT_FALSE(moved.erase("key50"));
  EXPECT_EQ(moved.find("key50"), nullptr);
  EXPECT_EQ(moved.find("key51")->as_int(), 51);
  EXPECT_EQ(moved.members()[50].first, "key51");
  for (int i = 0; i < 100; ++i) {
    const Value* v = o.find("key" + std::to_string(i));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->as_int(), i);
  }
  while (moved.size() > 3) ASSERT_TRUE(moved.erase(moved.members().back().first));
  EXPECT_EQ(moved.find("key2")->as_int(), 2);
  moved["fresh"] = true;
  EXPECT_EQ(moved.members().back().first, "fresh");
}

TEST(JsonValue, StaysCompact) {
  // Every object member and array element is a Value; keeping it at 48
  // bytes keeps big models in cache.
  EXPECT_LE(sizeof(Value), 48u);
}

TEST(JsonValue, KindsAndCheckedAccess) {
  Value big(static_cast<unsigned long long>(18446744073709551615ull));
  ASSERT_TRUE(big.is_int());
  EXPECT_EQ(big.as_int(), (static_cast<Int>(1) << 64) - 1);
  EXPECT_TRUE(Value().is_null());
  EXPECT_TRUE(Value(false).is_bool());
  EXPECT_TRUE(Value(0.5).is_double());
  EXPECT_TRUE(Value("x").is_string());
  EXPECT_EQ(Value(3).if_string(), nullptr);
  Value obj(Object{{"a", 1}, {"b", Array{1, "two"}}});
  ASSERT_NE(obj.find("b"), nullptr);
  EXPECT_EQ(obj.find("b")->as_array()[1], Value("two"));
  EXPECT_EQ(Value(1).find("a"), nullptr);
  EXPECT_NE(Value(1), Value(1.0));   // integer and double stay distinct kinds
}

}  // namespace
}  // namespace tessar::json
