/*
 * Checks the JSON writer's text against exact expected strings and against the nlohmann library.
 * Integer cases sit on the 19-digit chunk boundaries and at the 128-bit extremes. Double cases
 * check shortest forms, null for non-finite values and that random bit patterns read back
 * unchanged. random_tree builds a Value and an nlohmann ordered_json from the same random draws,
 * so both describe one tree, and their dumps are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tessar-json/value.h"

namespace tessar::json {
namespace {

// Shifting all 128 bits right by one gives the largest signed value; the minimum is derived as
// -max-1 so that no literal overflows.
constexpr Int kMax128 = static_cast<Int>((~static_cast<unsigned __int128>(0)) >> 1);
constexpr Int kMin128 = -kMax128 - 1;

// 10^19 - 1 stays below the chunk loop, 10^19 enters it once, and 10^38 runs it twice with an
// all-zero low chunk each time.
TEST(JsonWriter, IntegersDigitForDigit) {
  struct Case {
    Int v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-4, "-4"},
      {9999999999999999999ull, "9999999999999999999"},
      {static_cast<Int>(10000000000000000000ull), "10000000000000000000"},
      {(static_cast<Int>(1) << 64) - 1, "18446744073709551615"},
      {static_cast<Int>(1) << 64, "18446744073709551616"},
      {-(static_cast<Int>(1) << 63), "-9223372036854775808"},
      {kMax128, "170141183460469231731687303715884105727"},
      {kMin128, "-170141183460469231731687303715884105728"},
      {static_cast<Int>(10000000000000000000ull) * static_cast<Int>(10000000000000000000ull),
       "100000000000000000000000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_compact(Value(c.v)), c.text);
}

TEST(JsonWriter, DoublesShortestAndNonFiniteAsNull) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1.0, "1"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_pretty(Value(c.v)), c.text) << c.text;
  // Shortest form must read back to the very same double.
  std::mt19937_64 rng(7);
  // NaN and infinity patterns are skipped because they write as null, which strtod cannot read
  // back. The fixed seed keeps the run repeatable.
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    std::string s = to_compact(Value(d));
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), d) << s;
  }
}

TEST(JsonWriter, StringEscapes) {
  // The NUL is appended as a separate char because a string literal would end there. 0x7F, the
  // slash and the multi-byte letters must come out unescaped.
  std::string raw = std::string("q\"b\\\b\t\n\f\r") + '\0' + "\x01\x1f\x7f/é€";
  EXPECT_EQ(to_compact(Value(raw)),
            "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0000\\u0001\\u001f\x7f/é€\"");
}

TEST(JsonWriter, PrettyLayout) {
  Value v = Array{
      Object{{"info", Object{{"Vint", -4}}}, {"empty_a", Array{}}, {"empty_o", Object{}},
             {"list", Array{1, nullptr, true}}},
      Array{},
  };
  EXPECT_EQ(to_pretty(v),
            "[\n"
            "  {\n"
            "    \"info\": {\n"
            "      \"Vint\": -4\n"
            "    },\n"
            "    \"empty_a\": [],\n"
            "    \"empty_o\": {},\n"
            "    \"list\": [\n"
            "      1,\n"
            "      null,\n"
            "      true\n"
            "    ]\n"
            "  },\n"
            "  []\n"
            "]");
  EXPECT_EQ(to_pretty(Array{}), "[]");
  EXPECT_EQ(to_compact(v),
            "[{\"info\":{\"Vint\":-4},\"empty_a\":[],\"empty_o\":{},\"list\":[1,null,true]},[]]");
}

// Random trees of integers, strings, booleans, nulls and containers: our
// pretty and compact text must match nlohmann-json's dump of the same tree
// (its two-space layout and escapes agree with ours for these kinds).
nlohmann::ordered_json random_tree(std::mt19937& rng, int depth, Value& out) {
  // From depth 4 on, only the scalar kinds 0 to 3 are drawn, so containers appear only at depths 0
  // to 3.
  std::uniform_int_distribution<int> kind(0, depth > 3 ? 3 : 5);
  switch (kind(rng)) {
    case 0: out = nullptr; return nullptr;
    case 1: {
      bool b = rng() & 1;
      out = b;
      return b;
    }
    case 2: {
      // rng() gives 32 bits. Subtracting 2^31 centres it on zero, and a factor below a million
      // keeps the product within long long.
      long long n = static_cast<long long>(rng()) - (1ll << 31);
      n *= static_cast<long long>(rng() % 1000000);
      out = n;
      return n;
    }
    case 3: {
      std::string s;
      // Characters below 0x80 include control bytes, so escapes get exercised. The trailing é
      // checks that multi-byte text passes through both writers alike.
      for (unsigned i = rng() % 6; i > 0; --i) s += static_cast<char>(rng() % 0x80);
      s += "é";
      out = s;
      return s;
    }
    case 4: {
      Array a;
      nlohmann::ordered_json j = nlohmann::ordered_json::array();
      for (unsigned i = rng() % 4; i > 0; --i) {
        Value e;
        j.push_back(random_tree(rng, depth + 1, e));
        a.push_back(std::move(e));
      }
      out = std::move(a);
      return j;
    }
    default: {
      Object o;
      nlohmann::ordered_json j = nlohmann::ordered_json::object();
      for (unsigned i = rng() % 12; i > 0; --i) {
        std::string key = "k" + std::to_string(rng() % 20);
        // A key drawn twice is skipped, so each key is set once in both trees and their member
        // lists match in order.
        if (o.contains(key)) continue;
        Value e;
        j[key] = random_tree(rng, depth + 1, e);
        o.set(key, std::move(e));
      }
      out = std::move(o);
      return j;
    }
  }
}

TEST(JsonWriter, MatchesNlohmannOnRandomTrees) {
  std::mt19937 rng(42);
  for (int i = 0; i < 300; ++i) {
    Value v;
    nlohmann::ordered_json j = random_tree(rng, 0, v);
    // dump(2) is the two-space indented form matching to_pretty, and dump() with no indent matches
    // to_compact.
    ASSERT_EQ(to_pretty(v), j.dump(2));
    ASSERT_EQ(to_compact(v), j.dump());
  }
}

}  // namespace
}  // namespace tessar::json
